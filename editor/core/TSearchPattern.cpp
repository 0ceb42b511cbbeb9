#include "editor/core/TSearchPattern.h"

#include <new>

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
    const PCRE2_SPTR16 text =
        subject.isNull() ? reinterpret_cast<PCRE2_SPTR16>(u"") : reinterpret_cast<PCRE2_SPTR16>(subject.utf16());
    const int rc = jit_ && validUtf16 ? pcre2_jit_match_16(code_, text, PCRE2_SIZE(subject.size()), PCRE2_SIZE(from), 0,
                                                           s.Data, s.Context)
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

TSearchPattern::TSearchPattern(const QString &text, bool regEx, bool caseSensitive)
    : text_(text), regEx_(regEx), caseSensitive_(caseSensitive) {
  if (regEx_) {
    QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
    if (!caseSensitive)
      o |= QRegularExpression::CaseInsensitiveOption;
    re_ = QRegularExpression(text, o);
    if (!text.isEmpty() && !re_.isValid())
      throw ERegExError(re_.errorString() + QStringLiteral(" (") + QString::number(re_.patternErrorOffset()) + u')');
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
    static const QRegularExpression risky(
        QStringLiteral(R"(\\[AzZGK]|\\g[<']|\(\?(?:<[=!]|[!>(R&+\-0-9C]|P>)|\(\*|[*+?}]\+)"));
    static const QRegularExpression lookAhead(QStringLiteral(R"(\(\?=)")),
        backReference(QStringLiteral(R"(\\[1-9gk]|\(\?P=)"));
    const bool prefilterSafe =
        !risky.match(text).hasMatch() && !(lookAhead.match(text).hasMatch() && backReference.match(text).hasMatch());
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
  const QRegularExpressionMatch m =
      prefilter_.match(text, from, QRegularExpression::NormalMatch, subjectCheck(validUtf16));
  return m.hasMatch() ? m.capturedStart() : -1;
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
