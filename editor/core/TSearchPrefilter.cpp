// What a pattern tells the prefilter of a search in files: the ASCII texts one of which every
// match holds.
#include "editor/core/TSearchPattern.h"

#include <algorithm>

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
