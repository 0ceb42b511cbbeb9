#pragma once
// The search engine without widgets: plain and regular-expression patterns, our substitution of
// replacement templates, whole-word tests, the search of one text for search in files, and the
// step-wise search and replace in an editor behind ISearchEditor.
//
// Columns are counted in UTF-16 units of the line. Case-insensitive search compares by case
// folding per character, so positions in the text never move (upper-casing would change the
// length of texts like "ß").
#include "platform/Exception.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringMatcher>

class TSearchOptions;

// An invalid regular expression; the message names the error and its place.
class ERegExError : public Exception {
public:
  using Exception::Exception;
};

struct TTextMatch {
  qsizetype Pos = -1;
  qsizetype Len = 0;
  QRegularExpressionMatch Match; // regular expressions only
};

class TSearchPattern {
public:
  TSearchPattern() = default;
  // Raises ERegExError for an invalid expression. Expressions use Unicode properties, so \w,
  // \b and \d know umlauts and other letters.
  TSearchPattern(const QString &text, bool regEx, bool caseSensitive);
  // The same pattern compiled anew, sharing nothing with this one (for another thread).
  TSearchPattern Clone() const { return TSearchPattern(text_, regEx_, caseSensitive_); }
  bool IsEmpty() const { return text_.isEmpty(); }
  bool RegEx() const { return regEx_; }
  bool CaseSensitive() const { return caseSensitive_; }
  const QString &Text() const { return text_; }
  // The first match in the line starting at or after from. Expressions see the text before from
  // (look-behind, \b).
  bool Find(QStringView line, qsizetype from, TTextMatch &m) const;
  // Where in a whole text the next line that may hold a match is: a position in that line at
  // or after from, or -1 when no line after from can match.
  qsizetype NextCandidate(const QString &text, qsizetype from) const;
  // ASCII text that every match contains, for looking at a file's bytes before decoding it:
  // the search text itself, or for an expression a run of plain characters outside groups,
  // classes and alternatives that no quantifier makes optional. Lower case when the pattern
  // ignores case. Empty when there is none (or none that is safe, as with "k" and "s", whose
  // case folding reaches beyond ASCII).
  QByteArray RequiredAscii() const;
  // What replaces the match: the substituted template for expressions, else the text itself.
  QString Replacement(const QString &replaceText, const TTextMatch &m) const;

private:
  QString text_;
  bool regEx_ = false;
  bool caseSensitive_ = true;
  QRegularExpression re_, prefilter_;
  QStringMatcher matcher_;
};

// The replacement for an expression's match: "$n" (one digit) and "${n}" insert group n, 0 the
// whole match, a group that did not take part nothing; "\n", "\r" and "\t" stand for line feed,
// carriage return and tab; a backslash takes any other next character literally; a "$" without
// a group number stays as it is.
QString Substitute(const QString &replaceText, const QRegularExpressionMatch &m);

// The occurrence stands between word breaks or the line's ends.
bool IsWordBounded(QStringView line, qsizetype pos, qsizetype len);
// The match is exactly the word around its first character.
bool IsWholeWord(QStringView line, qsizetype pos, qsizetype len);

// --- search of one text, for search in files ---

struct TSearchHit {
  int Line = 0;  // 1-based
  int SPos = 0;  // 1-based column where the hit starts
  int EPos = 0;  // the column after the hit, or after its replacement
  QString Text;  // the line's text
};
// A list of many hits grows by moving its bytes, not by copying each hit.
Q_DECLARE_TYPEINFO(TSearchHit, Q_RELOCATABLE_TYPE);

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
bool SearchText(const QString &text, const TSearchPattern &pattern, const TGrepParams &params,
                QList<TSearchHit> &hits, QString *replaced = nullptr);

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
