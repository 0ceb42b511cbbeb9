#pragma once
// The search engine without widgets: the search of one text for search in files, whole-word
// tests, and the step-wise search and replace in an editor behind ISearchEditor. Its parts:
// the pattern (TSearchPattern, with the prefilter's required texts), the hits (TSearchHits)
// and the walk over the lines that may hold a match (TCandidateLines).
#include "editor/core/TSearchHits.h"
#include "editor/core/TSearchPattern.h"

#include <QString>
#include <QStringView>
#include <functional>

class TSearchOptions;

// The occurrence stands between word breaks or the line's ends.
bool IsWordBounded(QStringView line, qsizetype pos, qsizetype len);
// The match is exactly the word around its first character.
bool IsWholeWord(QStringView line, qsizetype pos, qsizetype len);

// --- search of one text, for search in files ---

struct TGrepParams {
  bool Replace = false;
  bool WholeWords = false;
  QString ReplaceText;
};

// Searches every line of text. A plain search gives one hit per line (at the first occurrence,
// or the first whole-word occurrence); an expression gives a hit for every match. With Replace,
// *replaced receives the changed text, its line breaks as they were; the result says whether
// anything changed. Hits' Text is the line after the replacement, except for a plain whole-word
// search, which shows it before.
// validUtf16: the text is known to hold no unpaired surrogate (it was decoded from a file).
bool SearchText(const QString &text, const TSearchPattern &pattern, const TGrepParams &params, TSearchHits &hits,
                QString *replaced = nullptr, bool validUtf16 = false);
// The hits of the lines of text as SearchText finds them without replacing, the first line
// numbered firstLine: setText(first, start, length) gives the hits from first on the text of
// their line, which stands at start in text. Returns the number of the text's last line (the
// one after its last line break), so that a text can be searched in pieces that end after a
// line break. validUtf16 as for Find.
int SearchLines(QStringView text, int firstLine, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16,
                const std::function<void(qsizetype first, qsizetype start, qsizetype length)> &setText);
// The hits of one line as SearchText finds them without replacing, added to hits without
// their text (which is the line's). validUtf16 as for Find.
void SearchLine(QStringView line, int lineNo, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16);

// --- step-wise search and replace in an editor ---

enum class TReplaceAnswer { Replace, Skip, ReplaceAll, Cancel };

// The editor as the step-wise search sees it; lines and columns 1-based.
class ISearchEditor {
public:
  virtual ~ISearchEditor() = default;
  virtual int LineCount() const = 0;
  virtual QString Line(int line) const = 0;
  virtual void GetCaret(int &line, int &column) const = 0;
  // The selection's start and end; false without a selection.
  virtual bool GetSelection(int &line1, int &column1, int &line2, int &column2) const = 0;
  virtual void Select(int line, int column, int length) = 0;
  // Replaces the selected text; the text may hold line breaks.
  virtual void ReplaceSelection(const QString &text) = 0;
  // Collapses the selection to its start, or its end.
  virtual void CollapseSelection(bool toStart) = 0;
  // Asked before a replacement of the selected match.
  virtual TReplaceAnswer ConfirmReplace(const QString &found, int line, int column) = 0;
  // Nothing (more) was found.
  virtual void NotFound(bool backwards) = 0;
  // Brackets around a run of replacements (one undo step).
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// The plain search and replace in an editor: from the caret (fFromCursor) or over the whole
// text, in the selection only, forwards or backwards, whole words, with case. Searching selects
// the next occurrence; replacing replaces every occurrence after asking. Returns the number
// of occurrences found; NotFound runs when it is 0.
int PlainSearchReplace(ISearchEditor &editor, const TSearchOptions &options, bool replace);

// The regular-expression search in an editor. Prepared once from a dialog, it keeps its place,
// so repeating the search goes on after the last match. Within a line matches are taken from
// left to right, also backwards, which only reverses the order of the lines; a match never
// spans a line break.
class TRegExSearch {
public:
  // Raises ERegExError for an invalid expression.
  void PrepareRegSearch(ISearchEditor *editor, const TSearchOptions &options);
  // Selects the next match, or with replace, replaces the matches after asking. Nothing
  // before a preparation or with an empty expression.
  void DoRegSearchReplace(bool replace);
  ISearchEditor *Editor() const { return AEditor; }
  // The editor goes away.
  void Forget(ISearchEditor *editor);

private:
  bool NextLine();
  bool InRange() const;
  ISearchEditor *AEditor = nullptr;
  TSearchPattern pattern_;
  QString ReplaceText;
  bool WholeWords = false, Backwards = false;
  int StartLine = 0, CurrentLine = 0, EndLine = 0, PosLine = 1;
  int LogicalLine = 0; // the line where the current line began before replacements split it
  int Shift = 0;       // the change of length that replacements caused in the current line
  QString Input;       // the current line as it was before any replacement in it
};
