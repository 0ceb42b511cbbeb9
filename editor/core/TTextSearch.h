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
#include <bit>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

class TSearchOptions;
class TRegExCode;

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
  // The same pattern for another thread: it shares the library's compiled code, which each
  // thread matches with data of its own, and holds expressions of its own for the rest.
  TSearchPattern Clone() const;
  bool IsEmpty() const { return text_.isEmpty(); }
  bool RegEx() const { return regEx_; }
  bool CaseSensitive() const { return caseSensitive_; }
  const QString &Text() const { return text_; }
  // The first match in the line starting at or after from. Expressions see the text before from
  // (look-behind, \b). validUtf16: the line is known to hold no unpaired surrogate, so the
  // expression need not check it again.
  bool Find(QStringView line, qsizetype from, TTextMatch &m, bool validUtf16 = false) const;
  // The same match's place alone, without its groups: for the search in files, which needs no
  // match object, so that a match costs no allocation.
  bool FindSpan(QStringView line, qsizetype from, qsizetype &pos, qsizetype &len, bool validUtf16) const;
  // Where in a whole text the next line that may hold a match is: a position in that line at
  // or after from, or -1 when no line after from can match.
  qsizetype NextCandidate(QStringView text, qsizetype from, bool validUtf16 = false) const;
  // ASCII text that every match contains, for looking at a file's bytes before decoding it:
  // the search text itself, or for an expression a run of plain characters outside groups,
  // classes and alternatives that no quantifier makes optional. Lower case when the pattern
  // ignores case. Empty when there is none.
  QByteArray RequiredAscii() const;
  // ASCII texts one of which every match contains: RequiredAscii() where there is such a text,
  // else for an expression a text from each of its alternatives, as "begin" and "end" for
  // "(begin|end)\b" (at least two characters each, a few of them). Lower case when the pattern
  // ignores case. Empty when there are none.
  QList<QByteArray> RequiredAsciiSet() const;
  // Without case, the Kelvin sign matches "k" and the long s matches "s" (no other character
  // beyond ASCII matches an ASCII letter): true when a required text holds either, so a
  // match may hold the text with them in its place.
  bool RequiredAsciiFolds() const;
  // What replaces the match: the substituted template for expressions, else the text itself.
  QString Replacement(const QString &replaceText, const TTextMatch &m) const;

private:
  QString text_;
  bool regEx_ = false;
  bool caseSensitive_ = true;
  QRegularExpression re_, prefilter_;
  bool prefiltered_ = false; // prefilter_ stands
  // The same two expressions, compiled and matched as QRegularExpression does, for FindSpan
  // and NextCandidate; null where they cannot stand in (then the expressions above match).
  std::shared_ptr<const TRegExCode> code_, prefilterCode_;
  QString required_; // RequiredAscii() of an expression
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

// A hit of a search in files: where it stands. The list that holds it keeps its line's text.
struct TSearchHit {
  int Line = 0;  // 1-based
  int SPos = 0;  // 1-based column where the hit starts
  int EPos = 0;  // the column after the hit, or after its replacement
  TSearchHit() = default;
  TSearchHit(int line, int sPos, int ePos) : Line(line), SPos(sPos), EPos(ePos) {}

private:
  friend class TSearchHits;
  quint32 TextSize = 0;       // bytes
  const char *TextAt = nullptr; // in the list's blocks of text
};

// The hits of a text or a file, in their order, with the texts of their lines. The hits of one
// line share its text, and a text read from a file stays in the file's bytes (UTF-8 or ANSI)
// until it is asked for, so that many hits cost no string each. Hits and texts are kept in
// blocks that are never moved: a list with many hits grows without copying what it holds.
class TSearchHits {
public:
  // How the list's texts are held. ASCII bytes read the same in each; a list whose texts
  // would mix the others holds them all in UTF-16.
  enum class TEncoding : quint8 { Ascii, Utf8, Ansi, Utf16 };

  TSearchHits() = default;
  TSearchHits(const TSearchHits &other) : TSearchHits(Merged(other, TSearchHits())) {}
  TSearchHits &operator=(const TSearchHits &other);
  TSearchHits(TSearchHits &&other) noexcept { swap(other); }
  TSearchHits &operator=(TSearchHits &&other) noexcept;
  void swap(TSearchHits &other) noexcept;

  qsizetype size() const { return size_; }
  bool isEmpty() const { return size_ == 0; }
  const TSearchHit &operator[](qsizetype i) const { return At(i); }

  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = TSearchHit;
    using difference_type = qsizetype;
    using pointer = const TSearchHit *;
    using reference = const TSearchHit &;
    const_iterator(const TSearchHits *list, qsizetype i) : list_(list), i_(i) {}
    const TSearchHit &operator*() const { return list_->At(i_); }
    const TSearchHit *operator->() const { return &list_->At(i_); }
    const_iterator &operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator &o) const { return i_ == o.i_; }
    bool operator!=(const const_iterator &o) const { return i_ != o.i_; }

  private:
    const TSearchHits *list_;
    qsizetype i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }
  void clear();
  TEncoding Encoding() const { return encoding_; }

  // The text of a hit's line, as the editor decodes the file.
  QString Text(const TSearchHit &hit) const;
  // The same in UTF-8; the bytes stay valid as long as the list.
  QByteArray TextUtf8(const TSearchHit &hit) const;

  // A hit whose text is given afterwards by SetText.
  void Add(int line, int sPos, int ePos) { Grow() = TSearchHit(line, sPos, ePos); }
  // The text of the hits from first on: one copy that they share.
  void SetText(qsizetype first, QStringView text);
  // The same from a file's bytes: ASCII, UTF-8 or ANSI.
  void SetText(qsizetype first, QByteArrayView bytes, TEncoding encoding);
  // The hits of two lists of one text, each in the order of its lines and with no line in
  // both, in the order of their lines.
  static TSearchHits Merged(const TSearchHits &a, const TSearchHits &b);

private:
  // The blocks of hits: the first holds eight, each next one as many as all before it, up to
  // the small ones' end; from there on each holds the same large number (so that its pages
  // can be large ones).
  static constexpr int kFirstShift = 3, kSmallBlocks = 10, kLargeShift = 16;
  static constexpr qsizetype kSmallHits = qsizetype(1) << (kFirstShift + kSmallBlocks - 1);
  // The block of hit i and where in it the hit is.
  static void Locate(qsizetype i, int &block, qsizetype &at) {
    if (i >= kSmallHits) {
      block = kSmallBlocks + int((i - kSmallHits) >> kLargeShift);
      at = (i - kSmallHits) & ((qsizetype(1) << kLargeShift) - 1);
      return;
    }
    block = int(std::bit_width(quint64(i) >> kFirstShift));
    at = block == 0 ? i : i - (qsizetype(1) << (kFirstShift + block - 1));
  }
  const TSearchHit &At(qsizetype i) const {
    int k;
    qsizetype at;
    Locate(i, k, at);
    return hits_[size_t(k)][at];
  }
  TSearchHit &Grow();
  const char *Store(QByteArrayView bytes, size_t align);
  void Assign(qsizetype first, const char *at, qsizetype size);
  void ToUtf16();
  // Blocks of hits are filled as hits come, so a large block's pages are touched only as far
  // as it is used.
  struct TFree {
    void operator()(TSearchHit *p) const { std::free(p); }
  };
  std::vector<std::unique_ptr<TSearchHit[], TFree>> hits_;
  qsizetype size_ = 0;
  // Texts: blocks that lists may share, as a copy shares what it was copied from; each list
  // writes only into its own last block.
  std::vector<std::shared_ptr<char[]>> texts_;
  char *free_ = nullptr;
  size_t room_ = 0, nextBlock_ = 0;
  TEncoding encoding_ = TEncoding::Ascii;
};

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
bool SearchText(const QString &text, const TSearchPattern &pattern, const TGrepParams &params,
                TSearchHits &hits, QString *replaced = nullptr, bool validUtf16 = false);
// The hits of the lines of text as SearchText finds them without replacing, the first line
// numbered firstLine: setText(first, start, length) gives the hits from first on the text of
// their line, which stands at start in text. Returns the number of the text's last line (the
// one after its last line break), so that a text can be searched in pieces that end after a
// line break. validUtf16 as for Find.
int SearchLines(QStringView text, int firstLine, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16, const std::function<void(qsizetype first, qsizetype start, qsizetype length)> &setText);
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
