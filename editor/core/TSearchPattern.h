#pragma once
// A search pattern: plain text or a regular expression, with or without case, and what it
// tells a prefilter (the ASCII texts every match holds).
//
// Columns are counted in UTF-16 units of the line. Case-insensitive search compares by case
// folding per character, so positions in the text never move (upper-casing would change the
// length of texts like "ß").
#include "platform/Exception.h"

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringMatcher>
#include <memory>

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
