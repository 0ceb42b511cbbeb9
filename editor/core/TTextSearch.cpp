#include "editor/core/TTextSearch.h"

#include "editor/core/TSearchOptions.h"
#include "platform/ByteScans.h"
#include "platform/Win1252.h"
#include "util/Text.h"

#include <QStringDecoder>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

// An expression as QRegularExpression compiles and matches it: the same library on UTF-16,
// the same options (UTF always, Unicode properties, caseless and multiline as asked), compiled
// by the JIT, which matches with a stack of 32 KB growing to 512 KB, and without the check of
// the subject where the caller knows it valid. A match costs no allocation: each thread keeps
// its match data. Where the library answers with an error (a limit reached, an invalid subject)
// the caller asks QRegularExpression, whose answer stands.
class TRegExCode {
public:
  static std::shared_ptr<const TRegExCode> Make(const QString &pattern, QRegularExpression::PatternOptions options) {
    uint32_t flags = PCRE2_UTF;
    if (options & QRegularExpression::UseUnicodePropertiesOption)
      flags |= PCRE2_UCP;
    if (options & QRegularExpression::CaseInsensitiveOption)
      flags |= PCRE2_CASELESS;
    if (options & QRegularExpression::MultilineOption)
      flags |= PCRE2_MULTILINE;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code_16 *code = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                                           flags, &error, &offset, nullptr);
    if (!code)
      return nullptr;
    auto made = std::make_shared<TRegExCode>(code);
    made->jit_ = pcre2_jit_compile_16(code, PCRE2_JIT_COMPLETE) == 0;
    return made;
  }
  explicit TRegExCode(pcre2_code_16 *code) : code_(code) {}
  ~TRegExCode() { pcre2_code_free_16(code_); }
  TRegExCode(const TRegExCode &) = delete;
  TRegExCode &operator=(const TRegExCode &) = delete;

  // 1 with a match, 0 without, -1 for an error.
  int Match(QStringView subject, qsizetype from, bool validUtf16, qsizetype &pos, qsizetype &len) const {
    TState &s = State();
    // an empty view may have no data, which the library takes for an error
    const PCRE2_SPTR16 text = subject.isNull() ? reinterpret_cast<PCRE2_SPTR16>(u"") : reinterpret_cast<PCRE2_SPTR16>(subject.utf16());
    const int rc = jit_ && validUtf16
                       ? pcre2_jit_match_16(code_, text, PCRE2_SIZE(subject.size()), PCRE2_SIZE(from), 0, s.Data, s.Context)
                       : pcre2_match_16(code_, text, PCRE2_SIZE(subject.size()), PCRE2_SIZE(from),
                                        validUtf16 ? PCRE2_NO_UTF_CHECK : 0, s.Data, s.Context);
    if (rc == PCRE2_ERROR_NOMATCH)
      return 0;
    if (rc < 0)
      return -1;
    // rc 0: more groups than the data holds, which keeps only the whole match
    const PCRE2_SIZE *v = pcre2_get_ovector_pointer_16(s.Data);
    pos = qsizetype(v[0]);
    len = qsizetype(v[1] - v[0]);
    return 1;
  }

private:
  struct TState {
    pcre2_match_data_16 *Data = pcre2_match_data_create_16(1, nullptr);
    pcre2_jit_stack_16 *Stack = pcre2_jit_stack_create_16(32 * 1024, 512 * 1024, nullptr);
    pcre2_match_context_16 *Context = pcre2_match_context_create_16(nullptr);
    TState() {
      if (!Data || !Context)
        throw std::bad_alloc();
      pcre2_jit_stack_assign_16(Context, nullptr, Stack);
    }
    ~TState() {
      pcre2_match_context_free_16(Context);
      pcre2_jit_stack_free_16(Stack);
      pcre2_match_data_free_16(Data);
    }
    TState(const TState &) = delete;
    TState &operator=(const TState &) = delete;
  };
  static TState &State() {
    thread_local TState state;
    return state;
  }
  pcre2_code_16 *code_;
  bool jit_ = false;
};

namespace {

bool isBreak(QStringView s, qsizetype i) { return i < 0 || i >= s.size() || IsWordBreakChar(s[i]); }

// The lines of a text with where each starts and how long its line break is.
struct LineSpan {
  qsizetype start, length, breakLength;
};

// The line breaks in d[from, to) of a text of n characters, to never between a CR and its LF:
// their number; lineStart becomes the position after the last of them, if any. crs: a CR was
// seen in the text; without one only LFs need counting.
qsizetype countBreaks(const char16_t *d, qsizetype n, qsizetype from, qsizetype to, qsizetype &lineStart, bool &crs) {
  qsizetype count = 0;
  if (!crs) {
    const Scan::TCensus census = Scan::Census(d, from, to);
    crs = census.Cr;
    count = census.Lf;
  }
  if (crs)
    count = Scan::CountBreaks(d, n, from, to);
  if (count > 0)
    lineStart = Scan::LastBreak(d, from, to) + 1;
  return count;
}

// The first CR or LF in d[from, n), or n.
qsizetype findBreak(const char16_t *d, qsizetype n, qsizetype from) { return Scan::FindBreak(d, from, n); }

// The lines of text that hold a candidate of the pattern, in order, the first numbered
// firstLine: only these are searched, so a file without a candidate costs one pass of the
// matcher. Returns the number of the text's last line (after its last line break).
template <class F>
int forEachCandidateLine(QStringView text, int firstLine, const TSearchPattern &pattern, bool validUtf16, F &&f) {
  const qsizetype n = text.size();
  const char16_t *d = text.utf16();
  qsizetype scan = 0; // start of line number `line`
  int line = firstLine;
  bool crs = false; // a CR was seen: lone CRs break lines too
  while (scan < n) {
    qsizetype c = pattern.NextCandidate(text, scan, validUtf16);
    if (c < 0) { // the rest only counted
      qsizetype unused = scan;
      line += int(countBreaks(d, n, scan, n, unused, crs));
      break;
    }
    if (c > n)
      c = n;
    if (c > 0 && c < n && d[c] == u'\n' && d[c - 1] == u'\r')
      --c;
    qsizetype ls = scan;
    line += int(countBreaks(d, n, scan, c, ls, crs));
    if (ls >= n)
      break;
    const qsizetype le = findBreak(d, n, c);
    const qsizetype br = le >= n ? 0 : (d[le] == u'\r' && le + 1 < n && d[le + 1] == u'\n') ? 2 : 1;
    f(line, LineSpan{ls, le - ls, br});
    if (br == 0)
      break;
    ++line;
    scan = le + br;
  }
  return line;
}

} // namespace

// ---------------------------------------------------------------- patterns

TSearchPattern::TSearchPattern(const QString &text, bool regEx, bool caseSensitive)
    : text_(text), regEx_(regEx), caseSensitive_(caseSensitive) {
  if (regEx_) {
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
      o |= QRegularExpression::CaseInsensitiveOption;
    re_ = QRegularExpression(text, o);
    if (!text.isEmpty() && !re_.isValid())
      throw ERegExError(re_.errorString() + QStringLiteral(" (") +
                        QString::number(re_.patternErrorOffset()) + u')');
    re_.optimize();
    code_ = TRegExCode::Make(text, o);
    required_ = QString::fromLatin1(RequiredAscii());
    // The whole text is searched first for a candidate line. Newlines of every kind end a line
    // there, and a line's match is one of the whole text at the same place as long as nothing
    // in the expression can fail on the line break that follows the line where the line alone
    // ends, nor look before the line: so no text anchors, \K, look-behind, negative look-ahead,
    // atomic groups, possessive quantifiers, conditions, verbs, recursion or subroutine calls,
    // nor a look-ahead whose groups a back reference takes up. Such expressions are matched on
    // every line.
    static const QRegularExpression risky(QStringLiteral(
        R"(\\[AzZGK]|\\g[<']|\(\?(?:<[=!]|[!>(R&+\-0-9C]|P>)|\(\*|[*+?}]\+)"));
    static const QRegularExpression lookAhead(QStringLiteral(R"(\(\?=)")),
        backReference(QStringLiteral(R"(\\[1-9gk]|\(\?P=)"));
    const bool prefilterSafe = !risky.match(text).hasMatch() &&
                               !(lookAhead.match(text).hasMatch() && backReference.match(text).hasMatch());
    if (!text.isEmpty() && prefilterSafe) {
      const QString pattern = QStringLiteral("(*ANYCRLF)") + text;
      const QRegularExpression::PatternOptions options = o | QRegularExpression::MultilineOption;
      prefilter_ = QRegularExpression(pattern, options);
      if (prefilter_.isValid()) {
        prefilter_.optimize();
        prefiltered_ = true;
        prefilterCode_ = TRegExCode::Make(pattern, options);
      } else {
        prefilter_ = QRegularExpression();
      }
    }
  } else {
    matcher_ = QStringMatcher(text, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
  }
}

TSearchPattern TSearchPattern::Clone() const {
  TSearchPattern copy(*this);
  // Qt's expressions share their compiled state among copies; these are compiled anew, when
  // first asked (seldom: the library's code above serves most matches).
  if (regEx_) {
    copy.re_ = QRegularExpression(re_.pattern(), re_.patternOptions());
    if (prefiltered_)
      copy.prefilter_ = QRegularExpression(prefilter_.pattern(), prefilter_.patternOptions());
  }
  return copy;
}

namespace {
// Without the check, each match would look at the whole subject again: searching a text
// from one match to the next would cost the square of its length.
QRegularExpression::MatchOptions subjectCheck(bool validUtf16) {
  return validUtf16 ? QRegularExpression::DontCheckSubjectStringMatchOption : QRegularExpression::NoMatchOption;
}
} // namespace

bool TSearchPattern::Find(QStringView line, qsizetype from, TTextMatch &m, bool validUtf16) const {
  if (text_.isEmpty() || from > line.size())
    return false;
  if (regEx_) {
    // A match that starts at or after from holds the required text there.
    if (!required_.isEmpty() &&
        line.indexOf(required_, from, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) < 0)
      return false;
    m.Match = re_.match(line, from, QRegularExpression::NormalMatch, subjectCheck(validUtf16));
    if (!m.Match.hasMatch())
      return false;
    m.Pos = m.Match.capturedStart();
    m.Len = m.Match.capturedLength();
    return true;
  }
  m.Pos = matcher_.indexIn(line, from);
  m.Len = text_.size();
  return m.Pos >= 0;
}

bool TSearchPattern::FindSpan(QStringView line, qsizetype from, qsizetype &pos, qsizetype &len, bool validUtf16) const {
  if (regEx_ && code_ && !text_.isEmpty() && from <= line.size()) {
    if (!required_.isEmpty() &&
        line.indexOf(required_, from, caseSensitive_ ? Qt::CaseSensitive : Qt::CaseInsensitive) < 0)
      return false;
    if (const int found = code_->Match(line, from, validUtf16, pos, len); found >= 0)
      return found > 0;
  }
  TTextMatch m;
  if (!Find(line, from, m, validUtf16))
    return false;
  pos = m.Pos;
  len = m.Len;
  return true;
}

qsizetype TSearchPattern::NextCandidate(QStringView text, qsizetype from, bool validUtf16) const {
  if (!regEx_)
    return matcher_.indexIn(text, from);
  // Asked on every line: the pattern's copy would count its references on every thread at once.
  if (!prefiltered_)
    return from;
  qsizetype pos = 0, len = 0;
  if (prefilterCode_ && from <= text.size())
    if (const int found = prefilterCode_->Match(text, from, validUtf16, pos, len); found >= 0)
      return found > 0 ? pos : -1;
  const QRegularExpressionMatch m = prefilter_.match(text, from, QRegularExpression::NormalMatch, subjectCheck(validUtf16));
  return m.hasMatch() ? m.capturedStart() : -1;
}

namespace {
bool plainAscii(QChar c) { return c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u' '); }

// The longest run of plain characters at depth 0 of an expression that every match holds.
QString requiredRun(const QString &re) {
  if (re.contains(u'|') || re.contains(QStringLiteral("(?")))
    return QString();
  QString best, run;
  int depth = 0;
  const auto close = [&](qsizetype next) {
    // A quantifier after the run makes its last character optional.
    if (next < re.size() && (re[next] == u'?' || re[next] == u'*' || re[next] == u'{'))
      run.chop(1);
    if (run.size() > best.size())
      best = run;
    run.clear();
  };
  for (qsizetype i = 0; i < re.size(); ++i) {
    const QChar c = re[i];
    if (depth == 0 && plainAscii(c)) {
      run += c;
      continue;
    }
    // an escaped sign stands for itself ("\." a point)
    if (depth == 0 && c == u'\\' && i + 1 < re.size() && re[i + 1].unicode() >= 32 && re[i + 1].unicode() < 127 &&
        !re[i + 1].isLetterOrNumber()) {
      run += re[++i];
      continue;
    }
    close(i);
    if (c == u'\\') {
      // An escape stands for a class, an anchor or a character we do not take. Those that
      // take more than their letter (\x41, \p{Lu}, \k<name>, \Q...\E, back references) are
      // not followed: what comes after them may be no literal text.
      ++i;
      if (i < re.size() && re[i].unicode() < 128 && re[i].isLetterOrNumber() &&
          !QStringView(u"dDwWsShHvVRbBAzZGKXnrtfea").contains(re[i]))
        return QString();
    } else if (c == u'[') {
      // a class, to its closing bracket ("]" right after "[" or "[^" belongs to it, and so do
      // the brackets of "[:alpha:]")
      qsizetype j = i + 1;
      if (j < re.size() && re[j] == u'^')
        ++j;
      if (j < re.size() && re[j] == u']')
        ++j;
      while (j < re.size() && re[j] != u']') {
        if (re[j] == u'[' && j + 1 < re.size() && QStringView(u":.=").contains(re[j + 1])) {
          const qsizetype end = re.indexOf(QString(re[j + 1]) + u']', j + 2);
          if (end < 0)
            return QString();
          j = end + 2;
          continue;
        }
        j += re[j] == u'\\' ? 2 : 1;
      }
      i = j;
    } else if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      depth = qMax(0, depth - 1);
    }
  }
  close(re.size());
  return best;
}
} // namespace

namespace {
// The texts one of which every match of a part of an expression holds; unknown: none is known.
struct TNeed {
  bool known = false;
  QStringList texts;
  qsizetype shortest() const {
    qsizetype n = std::numeric_limits<qsizetype>::max();
    for (const QString &t : texts)
      n = std::min(n, t.size());
    return n;
  }
  // Fewer candidates: longer texts first, then fewer of them.
  bool betterThan(const TNeed &o) const {
    if (!o.known)
      return known;
    if (!known)
      return false;
    const qsizetype a = shortest(), b = o.shortest();
    return a != b ? a > b : texts.size() < o.texts.size();
  }
};

// Reads an expression for the texts one of which every match holds: in a sequence the best of
// its runs of plain characters and its groups that no quantifier makes optional; an alternation
// needs one text from each alternative, so one without any leaves it unknown. Look-arounds hold
// nothing of the match, but stay on its line. Whatever this reading cannot follow safely
// (options inside the expression, quoting, conditions, recursion, verbs, comments, long numbered
// escapes) leaves the whole expression unknown.
class TNeedReader {
public:
  explicit TNeedReader(const QString &re) : re_(re) {}
  TNeed Read() {
    TNeed need = alternation();
    if (!ok_ || i_ != re_.size())
      return TNeed();
    return need;
  }

private:
  QChar at(qsizetype k) const { return k < re_.size() ? re_[k] : QChar(); }

  TNeed alternation() {
    TNeed all;
    all.known = true;
    for (;;) {
      const TNeed one = sequence();
      all.known = all.known && one.known;
      all.texts += one.texts;
      if (!ok_ || at(i_) != u'|')
        break;
      ++i_;
    }
    if (!all.known)
      all.texts.clear();
    return all;
  }

  // A quantifier at i_, passed over: how often at least its item stands (1 without one);
  // quantified: there is one. A brace that is no quantifier stays.
  int quantifier(bool &quantified) {
    quantified = true;
    int least = 1;
    const QChar c = at(i_);
    if (c == u'?' || c == u'*') {
      least = 0;
      ++i_;
    } else if (c == u'+') {
      ++i_;
    } else if (c == u'{') {
      qsizetype j = i_ + 1;
      const qsizetype first = j;
      while (at(j).isDigit() && at(j).unicode() < 128)
        ++j;
      least = j > first ? QStringView(re_).mid(first, j - first).toInt() : 0;
      if (at(j) == u',')
        for (++j; at(j).isDigit() && at(j).unicode() < 128;)
          ++j;
      if (at(j) != u'}') {
        quantified = false;
        return 1;
      }
      i_ = j + 1;
    } else {
      quantified = false;
      return 1;
    }
    if (at(i_) == u'?' || at(i_) == u'+') // lazy or possessive
      ++i_;
    return least;
  }

  TNeed sequence() {
    TNeed best;
    QString run;
    const auto offer = [&](const TNeed &n) {
      if (n.betterThan(best))
        best = n;
    };
    const auto closeRun = [&] {
      if (!run.isEmpty())
        offer(TNeed{true, {run}});
      run.clear();
    };
    while (ok_ && i_ < re_.size() && re_[i_] != u'|' && re_[i_] != u')') {
      const QChar c = re_[i_];
      QChar literal;
      TNeed inner;
      if (c == u'\\') {
        const QChar e = at(i_ + 1);
        if (e.unicode() >= 32 && e.unicode() < 127 && !e.isLetterOrNumber()) {
          literal = e; // an escaped sign stands for itself
          i_ += 2;
        } else {
          ok_ = escape();
        }
      } else if (c == u'[') {
        ok_ = skipClass();
      } else if (c == u'(') {
        ok_ = group(inner);
      } else {
        // Printable ASCII that is no sign of the syntax stands for itself; anything else
        // (".", anchors, stray braces, letters beyond ASCII) holds no text of ours.
        if (c.unicode() >= 32 && c.unicode() < 127 && !QStringView(u"^$.|?*+()[]{}\\").contains(c))
          literal = c;
        ++i_;
      }
      if (!ok_)
        break;
      bool quantified = false;
      const int least = quantifier(quantified);
      if (!literal.isNull()) {
        if (least > 0)
          run += literal;
        // a repeated or optional character: what follows need not stand next to it
        if (quantified)
          closeRun();
      } else {
        closeRun();
        if (least > 0)
          offer(inner);
      }
    }
    closeRun();
    return best;
  }

  // An escape at i_ that stands for no text of ours, passed over; false for one this reading
  // does not follow.
  bool escape() {
    const QChar e = at(i_ + 1);
    i_ += 2;
    const auto to = [&](QChar close) {
      const qsizetype end = re_.indexOf(close, i_);
      if (end < 0)
        return false;
      i_ = end + 1;
      return true;
    };
    if (e.isNull() || e.unicode() >= 128)
      return !e.isNull(); // a letter beyond ASCII, quoted
    const char k = char(e.unicode());
    if (std::strchr("dDwWsShHvVRbBAzZGKXCnrtfeaE", k))
      return true;
    switch (k) {
    case 'N':
      return at(i_) == u'{' ? to(u'}') : true;
    case 'x':
      if (at(i_) == u'{')
        return to(u'}');
      for (int n = 0; n < 2 && QStringView(u"0123456789abcdefABCDEF").contains(at(i_)); ++n)
        ++i_;
      return true;
    case 'o':
      return at(i_) == u'{' && to(u'}');
    case 'p':
    case 'P':
      if (at(i_) == u'{')
        return to(u'}');
      ++i_;
      return i_ <= re_.size();
    case 'c':
      ++i_;
      return i_ <= re_.size();
    case '0':
      for (int n = 0; n < 2 && at(i_) >= u'0' && at(i_) <= u'7'; ++n)
        ++i_;
      return true;
    case 'k':
      return at(i_) == u'<' ? to(u'>') : at(i_) == u'\'' ? (++i_, to(u'\'')) : at(i_) == u'{' && to(u'}');
    case 'g':
      if (at(i_) == u'{')
        return to(u'}');
      if (at(i_) == u'<')
        return to(u'>');
      if (at(i_) == u'\'')
        return ++i_, to(u'\'');
      if (at(i_) == u'+' || at(i_) == u'-')
        ++i_;
      if (!at(i_).isDigit())
        return false;
      while (at(i_).isDigit())
        ++i_;
      return true;
    default:
      // one digit: a back reference; more would be a reference or an octal character
      return k >= '1' && k <= '9' && !at(i_).isDigit();
    }
  }

  // A class at i_, to its closing bracket ("]" right after "[" or "[^" belongs to it, and so do
  // the brackets of "[:alpha:]").
  bool skipClass() {
    qsizetype j = i_ + 1;
    if (at(j) == u'^')
      ++j;
    if (at(j) == u']')
      ++j;
    while (j < re_.size() && re_[j] != u']') {
      if (re_[j] == u'[' && QStringView(u":.=").contains(at(j + 1))) {
        const qsizetype end = re_.indexOf(QString(re_[j + 1]) + u']', j + 2);
        if (end < 0)
          return false;
        j = end + 2;
        continue;
      }
      if (re_[j] == u'\\' && at(j + 1) == u'Q')
        return false;
      j += re_[j] == u'\\' ? 2 : 1;
    }
    if (j >= re_.size())
      return false;
    i_ = j + 1;
    return true;
  }

  // A group at i_, passed over; inner: what every match of it holds, when it is part of the
  // match.
  bool group(TNeed &inner) {
    qsizetype j = i_ + 1;
    bool ofMatch = true;
    if (at(j) == u'*')
      return false;
    if (at(j) == u'?') {
      const QChar k = at(j + 1);
      if (k == u':' || k == u'|' || k == u'>') {
        j += 2;
      } else if (k == u'=' || k == u'!') {
        j += 2;
        ofMatch = false;
      } else if (k == u'<' && (at(j + 2) == u'=' || at(j + 2) == u'!')) {
        j += 3;
        ofMatch = false;
      } else if (k == u'<' || k == u'\'' || (k == u'P' && at(j + 2) == u'<')) {
        const qsizetype end = re_.indexOf(k == u'\'' ? u'\'' : u'>', j + 3);
        if (end < 0)
          return false;
        j = end + 1;
      } else {
        return false;
      }
    }
    i_ = j;
    const TNeed n = alternation();
    if (!ok_ || at(i_) != u')')
      return false;
    ++i_;
    if (ofMatch)
      inner = n;
    return true;
  }

  const QString &re_;
  qsizetype i_ = 0;
  bool ok_ = true;
};
} // namespace

QList<QByteArray> TSearchPattern::RequiredAsciiSet() const {
  if (const QByteArray one = RequiredAscii(); !one.isEmpty() || !regEx_)
    return one.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{one};
  TNeed need = TNeedReader(text_).Read();
  // Short texts stand almost everywhere, and each text is looked for by itself.
  if (!need.known || need.shortest() < 2 || need.texts.size() > 8)
    return {};
  QList<QByteArray> set;
  for (const QString &t : std::as_const(need.texts)) {
    const QByteArray bytes = caseSensitive_ ? t.toLatin1() : t.toLatin1().toLower();
    if (!set.contains(bytes))
      set.append(bytes);
  }
  // A text that holds another is found where that one is.
  QList<QByteArray> kept;
  for (const QByteArray &t : std::as_const(set))
    if (std::none_of(set.cbegin(), set.cend(), [&](const QByteArray &o) { return o != t && t.contains(o); }))
      kept.append(t);
  return kept;
}

QByteArray TSearchPattern::RequiredAscii() const {
  QString need = regEx_ ? requiredRun(text_) : text_;
  if (need.isEmpty())
    return QByteArray();
  for (QChar c : need)
    if (c.unicode() >= 128)
      return QByteArray();
  QByteArray bytes = need.toLatin1();
  return caseSensitive_ ? bytes : bytes.toLower();
}

bool TSearchPattern::RequiredAsciiFolds() const {
  if (caseSensitive_)
    return false;
  const QList<QByteArray> set = RequiredAsciiSet();
  return std::any_of(set.cbegin(), set.cend(), [](const QByteArray &t) { return t.contains('k') || t.contains('s'); });
}

QString TSearchPattern::Replacement(const QString &replaceText, const TTextMatch &m) const {
  return regEx_ ? Substitute(replaceText, m.Match) : replaceText;
}

QString Substitute(const QString &t, const QRegularExpressionMatch &m) {
  QString out;
  out.reserve(t.size());
  const auto group = [&](int n) {
    if (n <= m.lastCapturedIndex())
      out += m.captured(n);
  };
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c == u'\\' && i + 1 < t.size()) {
      const QChar e = t[++i];
      out += e == u'n' ? QChar(u'\n') : e == u'r' ? QChar(u'\r') : e == u't' ? QChar(u'\t') : e;
    } else if (c == u'$' && i + 1 < t.size() && t[i + 1].isDigit() && t[i + 1].unicode() < 128) {
      group(t[++i].unicode() - u'0');
    } else if (c == u'$' && i + 2 < t.size() && t[i + 1] == u'{') {
      const qsizetype close = t.indexOf(u'}', i + 2);
      bool ok = false;
      const int n = close > 0 ? QStringView(t).mid(i + 2, close - i - 2).toInt(&ok) : -1;
      if (ok && n >= 0) {
        group(n);
        i = close;
      } else {
        out += c;
      }
    } else {
      out += c;
    }
  }
  return out;
}

bool IsWordBounded(QStringView line, qsizetype pos, qsizetype len) {
  return isBreak(line, pos - 1) && isBreak(line, pos + len);
}

bool IsWholeWord(QStringView line, qsizetype pos, qsizetype len) {
  if (len <= 0 || isBreak(line, pos))
    return false;
  qsizetype start = pos, end = pos;
  while (!isBreak(line, start - 1))
    --start;
  while (!isBreak(line, end))
    ++end;
  return start == pos && end == pos + len;
}

// ---------------------------------------------------------------- hits and their texts

namespace {
using TEncoding = TSearchHits::TEncoding;

// UTF-8 as the editor decodes a file: a mark at the start of the bytes stays a character.
QString decodeUtf8(QByteArrayView bytes) {
  if (!bytes.startsWith("\xEF\xBB\xBF"))
    return QString::fromUtf8(bytes);
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                     QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

QString decodeBytes(QByteArrayView bytes, TEncoding encoding) {
  switch (encoding) {
  case TEncoding::Utf8:
    return decodeUtf8(bytes);
  case TEncoding::Ansi:
    return Win1252::Decode(bytes.data(), bytes.size());
  case TEncoding::Ascii:
    return QString::fromLatin1(bytes);
  case TEncoding::Utf16:
    break;
  }
  QString text(bytes.size() / 2, Qt::Uninitialized);
  std::memcpy(text.data(), bytes.data(), size_t(text.size()) * 2);
  return text;
}

QByteArrayView utf16Bytes(QStringView text) {
  return QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Text blocks grow from small, for the many files with few hits, to large ones.
constexpr size_t kFirstTextBlock = 256, kLastSmallTextBlock = 64 << 10, kLargeTextBlock = 2 << 20;

// Room for a block of hits or texts. From a megabyte on it is made of two-megabyte pages where
// the system offers them: a fault for each page of four kilobytes costs more than filling it.
// Freed with std::free.
void *allocateBlock(size_t bytes) {
#ifdef MADV_HUGEPAGE
  constexpr size_t huge = size_t(2) << 20;
  if (bytes >= huge / 2) {
    const size_t size = (bytes + huge - 1) / huge * huge;
    if (void *p = std::aligned_alloc(huge, size)) {
      ::madvise(p, size, MADV_HUGEPAGE);
      return p;
    }
  }
#endif
  void *p = std::malloc(bytes);
  if (!p)
    throw std::bad_alloc();
  return p;
}

struct TFreeText {
  void operator()(char *p) const { std::free(p); }
};
} // namespace

TSearchHits &TSearchHits::operator=(const TSearchHits &other) {
  if (this != &other) {
    TSearchHits copy(other);
    swap(copy);
  }
  return *this;
}

TSearchHits &TSearchHits::operator=(TSearchHits &&other) noexcept {
  if (this != &other) {
    clear();
    swap(other);
  }
  return *this;
}

void TSearchHits::swap(TSearchHits &o) noexcept {
  std::swap(hits_, o.hits_);
  std::swap(size_, o.size_);
  std::swap(texts_, o.texts_);
  std::swap(free_, o.free_);
  std::swap(room_, o.room_);
  std::swap(nextBlock_, o.nextBlock_);
  std::swap(encoding_, o.encoding_);
}

void TSearchHits::clear() {
  hits_.clear();
  size_ = 0;
  texts_.clear();
  free_ = nullptr;
  room_ = nextBlock_ = 0;
  encoding_ = TEncoding::Ascii;
}

TSearchHit &TSearchHits::Grow() {
  int k;
  qsizetype at;
  Locate(size_, k, at);
  if (size_t(k) == hits_.size()) {
    const size_t n = k >= kSmallBlocks ? size_t(1) << kLargeShift : size_t(1) << (kFirstShift + std::max(0, k - 1));
    hits_.emplace_back(static_cast<TSearchHit *>(allocateBlock(n * sizeof(TSearchHit))));
  }
  ++size_;
  return *new (&hits_[size_t(k)][at]) TSearchHit();
}

const char *TSearchHits::Store(QByteArrayView bytes, size_t align) {
  const size_t n = size_t(bytes.size());
  size_t pad = free_ ? (align - quintptr(free_) % align) % align : 0;
  if (!free_ || room_ < n + pad) {
    // from the small ones' end straight to large ones
    nextBlock_ = !nextBlock_ ? kFirstTextBlock : nextBlock_ < kLastSmallTextBlock ? nextBlock_ * 2 : kLargeTextBlock;
    const size_t size = std::max(nextBlock_, n);
    texts_.emplace_back(static_cast<char *>(allocateBlock(size)), TFreeText());
    free_ = texts_.back().get();
    room_ = size;
    pad = 0;
  }
  char *at = free_ + pad;
  if (n)
    std::memcpy(at, bytes.data(), n);
  free_ = at + n;
  room_ -= pad + n;
  return at;
}

void TSearchHits::Assign(qsizetype first, const char *at, qsizetype size) {
  for (qsizetype i = first; i < size_; ++i) {
    TSearchHit &h = const_cast<TSearchHit &>(At(i));
    h.TextAt = at;
    h.TextSize = quint32(size);
  }
}

void TSearchHits::ToUtf16() {
  if (encoding_ == TEncoding::Utf16)
    return;
  // Every text anew, each once for the hits that share it; the old blocks go.
  const TEncoding was = encoding_;
  std::vector<std::shared_ptr<char[]>> old;
  old.swap(texts_);
  free_ = nullptr;
  room_ = nextBlock_ = 0;
  encoding_ = TEncoding::Utf16;
  const char *last = nullptr, *made = nullptr;
  quint32 madeSize = 0;
  for (qsizetype i = 0; i < size_; ++i) {
    TSearchHit &h = const_cast<TSearchHit &>(At(i));
    if (!h.TextAt)
      continue;
    if (h.TextAt != last) {
      last = h.TextAt;
      const QString text = decodeBytes(QByteArrayView(h.TextAt, h.TextSize), was);
      made = Store(utf16Bytes(text), 2);
      madeSize = quint32(text.size() * 2);
    }
    h.TextAt = made;
    h.TextSize = madeSize;
  }
}

QString TSearchHits::Text(const TSearchHit &h) const {
  return decodeBytes(QByteArrayView(h.TextAt, h.TextSize), encoding_);
}

QByteArray TSearchHits::TextUtf8(const TSearchHit &h) const {
  // ASCII and bytes that are valid UTF-8 (so the file was taken for UTF-8) serve as they are.
  if (encoding_ == TEncoding::Ascii || encoding_ == TEncoding::Utf8)
    return QByteArray::fromRawData(h.TextAt, h.TextSize);
  return Text(h).toUtf8();
}

void TSearchHits::SetText(qsizetype first, QByteArrayView bytes, TEncoding encoding) {
  if (first >= size_)
    return;
  if (encoding != TEncoding::Ascii && encoding != encoding_) {
    if (encoding_ == TEncoding::Ascii)
      encoding_ = encoding;
    else
      ToUtf16();
  }
  if (encoding_ == TEncoding::Utf16) {
    const QString text = decodeBytes(bytes, encoding);
    Assign(first, Store(utf16Bytes(text), 2), text.size() * 2);
    return;
  }
  Assign(first, Store(bytes, 1), bytes.size());
}

void TSearchHits::SetText(qsizetype first, QStringView text) {
  if (first >= size_)
    return;
  ToUtf16();
  Assign(first, Store(utf16Bytes(text), 2), text.size() * 2);
}

TSearchHits TSearchHits::Merged(const TSearchHits &a, const TSearchHits &b) {
  TSearchHits out;
  const TEncoding x = a.encoding_, y = b.encoding_;
  out.encoding_ = x == TEncoding::Ascii ? y : y == TEncoding::Ascii || x == y ? x : TEncoding::Utf16;
  // A list whose texts can stay as they are lends its blocks; the other's texts are decoded,
  // each once.
  struct TSource {
    const TSearchHits &List;
    bool Share;
    const char *Last = nullptr, *Made = nullptr;
    quint32 Size = 0;
  };
  const auto shares = [&](TEncoding e) {
    return e == out.encoding_ || (e == TEncoding::Ascii && out.encoding_ != TEncoding::Utf16);
  };
  TSource sa{a, shares(x)}, sb{b, shares(y)};
  for (const TSource *s : {&sa, &sb})
    if (s->Share)
      out.texts_.insert(out.texts_.end(), s->List.texts_.begin(), s->List.texts_.end());
  const auto take = [&](TSource &s, qsizetype i) {
    const TSearchHit &h = s.List.At(i);
    TSearchHit &mine = out.Grow();
    mine = h;
    if (s.Share || !h.TextAt)
      return;
    if (h.TextAt != s.Last) {
      s.Last = h.TextAt;
      const QString text = s.List.Text(h);
      s.Made = out.Store(utf16Bytes(text), 2);
      s.Size = quint32(text.size() * 2);
    }
    mine.TextAt = s.Made;
    mine.TextSize = s.Size;
  };
  qsizetype i = 0, j = 0;
  while (i < a.size_ || j < b.size_) {
    if (j >= b.size_ || (i < a.size_ && a.At(i).Line <= b.At(j).Line))
      take(sa, i++);
    else
      take(sb, j++);
  }
  return out;
}

// ---------------------------------------------------------------- search of one text

void SearchLine(QStringView line, int lineNo, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16) {
  qsizetype pos = 0, len = 0;
  if (!pattern.FindSpan(line, 0, pos, len, validUtf16))
    return;
  if (!pattern.RegEx()) {
    // one hit a line, at the first (whole-word) occurrence
    if (wholeWords)
      while (pos >= 0 && !IsWordBounded(line, pos, len))
        if (!pattern.FindSpan(line, pos + 1, pos, len, validUtf16))
          pos = -1;
    if (pos >= 0)
      hits.Add(lineNo, int(pos) + 1, int(pos + len) + 1);
    return;
  }
  // Every match; an empty one moves on by one character so "^", "\b" or "a*" end.
  for (bool found = true; found;) {
    const qsizetype from = len > 0 ? pos + len : pos + 1;
    if (!wholeWords || IsWholeWord(line, pos, len))
      hits.Add(lineNo, int(pos) + 1, int(pos + len) + 1);
    found = from <= line.size() && pattern.FindSpan(line, from, pos, len, validUtf16);
  }
}

int SearchLines(QStringView text, int firstLine, const TSearchPattern &pattern, bool wholeWords, TSearchHits &hits,
                bool validUtf16, const std::function<void(qsizetype first, qsizetype start, qsizetype length)> &setText) {
  if (pattern.IsEmpty())
    return firstLine;
  return forEachCandidateLine(text, firstLine, pattern, validUtf16, [&](int lineNo, const LineSpan &span) {
    const qsizetype first = hits.size();
    SearchLine(text.mid(span.start, span.length), lineNo, pattern, wholeWords, hits, validUtf16);
    if (hits.size() > first)
      setText(first, span.start, span.length);
  });
}

bool SearchText(const QString &text, const TSearchPattern &pattern, const TGrepParams &params,
                TSearchHits &hits, QString *replaced, bool validUtf16) {
  if (pattern.IsEmpty())
    return false;
  // Each line is a piece of the text: checked once, it needs no check of its own.
  const bool valid = validUtf16 || QStringView(text).isValidUtf16();
  if (!params.Replace || !replaced) {
    SearchLines(text, 1, pattern, params.WholeWords, hits, valid, [&](qsizetype first, qsizetype start, qsizetype length) {
      hits.SetText(first, QStringView(text).mid(start, length));
    });
    return false;
  }
  bool changed = false;
  QString out;
  qsizetype copied = 0; // text up to here is in out already
  TTextMatch m;
  forEachCandidateLine(text, 1, pattern, valid, [&](int lineNo, const LineSpan &span) {
    const QStringView line = QStringView(text).mid(span.start, span.length);
    if (!pattern.Find(line, 0, m, valid))
      return;
    QString newLine;
    const qsizetype firstHit = hits.size();
    if (!pattern.RegEx()) {
      const qsizetype len = m.Len;
      if (params.WholeWords)
        while (m.Pos >= 0 && !IsWordBounded(line, m.Pos, len))
          if (!pattern.Find(line, m.Pos + 1, m, valid))
            m.Pos = -1;
      if (m.Pos < 0)
        return;
      const qsizetype first = m.Pos;
      qsizetype from = 0;
      for (qsizetype p = first; p >= 0;) {
        newLine += line.mid(from, p - from);
        if (!params.WholeWords || IsWordBounded(line, p, len))
          newLine += params.ReplaceText;
        else
          newLine += line.mid(p, len);
        from = p + len;
        p = pattern.Find(line, from, m, valid) ? m.Pos : -1;
      }
      newLine += line.mid(from);
      hits.Add(lineNo, int(first) + 1, int(first + params.ReplaceText.size()) + 1);
    } else {
      qsizetype from = 0, copiedInLine = 0, shift = 0;
      for (bool found = true; found;) {
        const qsizetype pos = m.Pos, len = m.Len;
        from = len > 0 ? pos + len : pos + 1;
        if (!params.WholeWords || IsWholeWord(line, pos, len)) {
          const QString r = pattern.Replacement(params.ReplaceText, m);
          newLine += line.mid(copiedInLine, pos - copiedInLine);
          newLine += r;
          copiedInLine = pos + len;
          hits.Add(lineNo, int(pos + shift) + 1, int(pos + shift + r.size()) + 1);
          shift += r.size() - len;
        }
        found = from <= line.size() && pattern.Find(line, from, m, valid);
      }
      newLine += line.mid(copiedInLine);
    }
    const bool lineChanged = newLine != line;
    // A plain whole-word search shows the line as it was.
    const bool before = !lineChanged || (!pattern.RegEx() && params.WholeWords);
    if (hits.size() > firstHit)
      hits.SetText(firstHit, before ? line : QStringView(newLine));
    if (lineChanged) {
      out += QStringView(text).mid(copied, span.start - copied);
      out += newLine;
      copied = span.start + span.length;
      changed = true;
    }
  });
  if (changed) {
    out += QStringView(text).mid(copied);
    *replaced = out;
  }
  return changed;
}

// ---------------------------------------------------------------- plain search in an editor

namespace {

struct Pos {
  int line, col; // 1-based
};

class PlainSearcher {
public:
  PlainSearcher(ISearchEditor &e, const TSearchOptions &o)
      : e_(e), text_(o.SearchText), cs_(o.CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive),
        whole_(o.WholeWords) {}

  // The first occurrence starting at or after from and ending at or before to.
  bool Next(Pos from, Pos to, Pos &found) const {
    for (int l = from.line; l <= to.line; ++l) {
      const QString line = e_.Line(l);
      qsizetype p = l == from.line ? from.col - 1 : 0;
      const qsizetype limit = l == to.line ? to.col - 1 : line.size();
      while ((p = line.indexOf(text_, p, cs_)) >= 0 && p + text_.size() <= limit) {
        if (!whole_ || IsWordBounded(line, p, text_.size())) {
          found = {l, int(p) + 1};
          return true;
        }
        ++p;
      }
    }
    return false;
  }
  // The last occurrence ending at or before from and starting at or after to.
  bool Previous(Pos from, Pos to, Pos &found) const {
    for (int l = from.line; l >= to.line; --l) {
      const QString line = e_.Line(l);
      qsizetype end = l == from.line ? from.col - 1 : line.size();
      const qsizetype limit = l == to.line ? to.col - 1 : 0;
      while (end - text_.size() >= limit) {
        const qsizetype p = line.lastIndexOf(text_, end - text_.size(), cs_);
        if (p < limit)
          break;
        if (!whole_ || IsWordBounded(line, p, text_.size())) {
          found = {l, int(p) + 1};
          return true;
        }
        end = p + text_.size() - 1;
      }
    }
    return false;
  }
  qsizetype Length() const { return text_.size(); }

private:
  ISearchEditor &e_;
  QString text_;
  Qt::CaseSensitivity cs_;
  bool whole_;
};

} // namespace

int PlainSearchReplace(ISearchEditor &e, const TSearchOptions &o, bool replace) {
  if (o.SearchText.isEmpty())
    return 0;
  const int lines = e.LineCount();
  Pos first{1, 1}, last{qMax(1, lines), int(e.Line(qMax(1, lines)).size()) + 1};
  int l1, c1, l2, c2;
  const bool sel = e.GetSelection(l1, c1, l2, c2);
  if (o.SelectionOnly) {
    if (!sel) {
      e.NotFound(o.Backwards);
      return 0;
    }
    first = {l1, c1};
    last = {l2, c2};
  } else if (o.fFromCursor) {
    int cl, cc;
    e.GetCaret(cl, cc);
    Pos caret{cl, cc};
    if (sel)
      caret = o.Backwards ? Pos{l1, c1} : Pos{l2, c2};
    (o.Backwards ? last : first) = caret;
  }
  const bool hasBreak = o.SearchText.contains(u'\n') || o.SearchText.contains(u'\r');
  PlainSearcher s(e, o);
  Pos at;
  int count = 0;
  if (!replace) {
    if (!hasBreak && (o.Backwards ? s.Previous(last, first, at) : s.Next(first, last, at))) {
      e.Select(at.line, at.col, int(s.Length()));
      return 1;
    }
    e.NotFound(o.Backwards);
    return 0;
  }
  TReplaceAnswer state = TReplaceAnswer::Replace;
  const int delta = int(o.ReplaceText.size() - s.Length());
  const int addedLines = int(o.ReplaceText.count(u'\n'));
  e.BeginUpdate();
  while (!hasBreak && (o.Backwards ? s.Previous(last, first, at) : s.Next(first, last, at))) {
    ++count;
    e.Select(at.line, at.col, int(s.Length()));
    const QString found = e.Line(at.line).mid(at.col - 1, s.Length());
    TReplaceAnswer a = state;
    if (state != TReplaceAnswer::ReplaceAll)
      a = found == o.ReplaceText ? TReplaceAnswer::Skip : e.ConfirmReplace(found, at.line, at.col);
    if (a == TReplaceAnswer::Cancel) {
      e.CollapseSelection(true);
      break;
    }
    if (a == TReplaceAnswer::ReplaceAll)
      state = a;
    const bool doIt = a != TReplaceAnswer::Skip;
    if (doIt)
      e.ReplaceSelection(o.ReplaceText);
    if (o.Backwards) {
      last = at;
    } else if (doIt) {
      // After the replacement; the end of the range moves with the text.
      if (last.line == at.line)
        last.col += delta;
      if (addedLines > 0) {
        last.line += addedLines;
        first = {at.line + addedLines, int(o.ReplaceText.size() - o.ReplaceText.lastIndexOf(u'\n'))};
      } else {
        first = {at.line, at.col + int(o.ReplaceText.size())};
      }
    } else {
      first = {at.line, at.col + int(s.Length())};
    }
  }
  e.EndUpdate();
  if (count == 0)
    e.NotFound(o.Backwards);
  return count;
}

// ---------------------------------------------------------------- regular expressions in an editor

void TRegExSearch::Forget(ISearchEditor *editor) {
  if (AEditor == editor)
    AEditor = nullptr;
}

void TRegExSearch::PrepareRegSearch(ISearchEditor *editor, const TSearchOptions &o) {
  pattern_ = TSearchPattern(o.SearchText, true, o.CaseSensitive);
  AEditor = editor;
  ReplaceText = o.ReplaceText;
  WholeWords = o.WholeWords;
  Backwards = o.Backwards;
  PosLine = 1;
  Shift = 0;
  const int lines = editor->LineCount();
  int cl, cc, l1, c1, l2, c2;
  editor->GetCaret(cl, cc);
  const bool sel = editor->GetSelection(l1, c1, l2, c2);
  if (Backwards) {
    StartLine = lines;
    EndLine = 0;
    if (o.fFromCursor)
      StartLine = cl;
    if (o.SelectionOnly) {
      StartLine = sel ? l2 : cl;
      EndLine = sel ? l1 - 1 : StartLine;
    }
  } else {
    StartLine = 1;
    EndLine = lines + 1;
    if (o.fFromCursor) {
      StartLine = cl;
      PosLine = cc;
    }
    if (o.SelectionOnly) {
      StartLine = sel ? l1 : cl;
      PosLine = sel ? c1 : cc;
      EndLine = sel ? l2 + 1 : StartLine;
    }
  }
  CurrentLine = LogicalLine = StartLine;
  Input = editor->Line(CurrentLine);
}

bool TRegExSearch::InRange() const {
  return Backwards ? CurrentLine > EndLine : CurrentLine < EndLine;
}

bool TRegExSearch::NextLine() {
  CurrentLine = Backwards ? LogicalLine - 1 : CurrentLine + 1;
  LogicalLine = CurrentLine;
  PosLine = 1;
  Shift = 0;
  if (!InRange())
    return false;
  Input = AEditor->Line(CurrentLine);
  return true;
}

void TRegExSearch::DoRegSearchReplace(bool replace) {
  if (!AEditor || pattern_.IsEmpty())
    return;
  ISearchEditor &e = *AEditor;
  TReplaceAnswer state = TReplaceAnswer::Replace; // still asking
  TTextMatch m;
  if (replace)
    e.BeginUpdate();
  bool more = InRange();
  while (more) {
    while (PosLine - 1 <= Input.size() && pattern_.Find(Input, PosLine - 1, m)) {
      // An empty match moves on by one character so that "^", "\b" or "a*" come to an end.
      PosLine = int(m.Len > 0 ? m.Pos + m.Len : m.Pos + 1) + 1;
      if (WholeWords && !IsWholeWord(Input, m.Pos, m.Len))
        continue;
      const int column = int(m.Pos + Shift) + 1;
      e.Select(CurrentLine, column, int(m.Len));
      if (!replace)
        return;
      const QString found = Input.mid(m.Pos, m.Len);
      const QString r = pattern_.Replacement(ReplaceText, m);
      TReplaceAnswer a = state;
      if (state == TReplaceAnswer::Replace)
        a = found == r ? TReplaceAnswer::Skip : e.ConfirmReplace(found, CurrentLine, column);
      if (a == TReplaceAnswer::Cancel) {
        e.CollapseSelection(true);
        e.EndUpdate();
        return;
      }
      if (a == TReplaceAnswer::ReplaceAll)
        state = a;
      if (a == TReplaceAnswer::Skip)
        continue;
      e.ReplaceSelection(r);
      const int breaks = int(r.count(u'\n') + r.count(u'\r') - r.count(QStringLiteral("\r\n")));
      if (breaks == 0) {
        Shift += int(r.size() - m.Len);
        continue;
      }
      // The rest of the line now stands on a later line: matching goes on there, after the
      // replacement, so every line of the range is still searched once.
      const qsizetype rest = Input.size() - (m.Pos + m.Len);
      CurrentLine += breaks;
      if (!Backwards)
        EndLine += breaks;
      Input = e.Line(CurrentLine);
      PosLine = int(Input.size() - rest) + 1;
      Shift = 0;
    }
    more = NextLine();
  }
  e.CollapseSelection(true);
  if (replace)
    e.EndUpdate();
  if (state == TReplaceAnswer::Replace)
    e.NotFound(Backwards);
}
