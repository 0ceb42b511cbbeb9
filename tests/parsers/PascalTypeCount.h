#pragma once
// A count of the classes, interfaces and objects a Pascal text declares, made apart from the
// parser: comments and literals are cut out, conditional directives are followed as the scanner
// follows them (nothing defined but what the text defines, "{$if}" taken), and a declaration
// Name = class, object, interface or dispinterface counts where it stands outside the body of a
// class, object or record (types nested in those have no place in the model), in a text that is a
// program, a library or a unit.
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace PascalTypeCount {

// The text without comments and literals (a literal leaves "'" in its place), with the text of
// branches that conditional directives leave out blanked.
inline QString Stripped(const QString &text) {
  QString out;
  out.reserve(text.size());
  QStringList defined;
  struct TBranch {
    bool outer, taken, active;
  };
  QList<TBranch> branches;
  const auto active = [&] { return branches.isEmpty() || branches.last().active; };
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c == u'{' && i + 1 < n && text[i + 1] == u'$') {
      qsizetype e = text.indexOf(u'}', i);
      if (e < 0)
        e = n;
      const QStringList words = text.mid(i + 2, e - i - 2).simplified().split(u' ');
      const QString name = words.value(0).toLower();
      const QString argument = words.value(1).toLower();
      if (name == u"ifdef" || name == u"ifndef") {
        const bool is = defined.contains(argument);
        const bool cond = name == u"ifdef" ? is : !is;
        branches.append({active(), cond, active() && cond});
      } else if (name == u"if" || name == u"ifopt") {
        branches.append({active(), true, active()});
      } else if ((name == u"else" || name == u"elseif") && !branches.isEmpty()) {
        TBranch &b = branches.last();
        b.active = b.outer && !b.taken;
        b.taken = true;
      } else if ((name == u"endif" || name == u"ifend") && !branches.isEmpty()) {
        branches.removeLast();
      } else if (name == u"define" && active()) {
        defined << argument;
      } else if (name == u"undef" && active()) {
        defined.removeAll(argument);
      }
      out += u' ';
      i = e + 1;
      continue;
    }
    if (!active()) {
      // Literals and comments in a left-out branch do not end it early.
      if (c == u'\'') {
        const qsizetype e = text.indexOf(u'\'', i + 1);
        i = e < 0 ? n : e + 1;
      } else if (c == u'{') {
        const qsizetype e = text.indexOf(u'}', i);
        i = e < 0 ? n : e + 1;
      } else if (c == u'(' && i + 1 < n && text[i + 1] == u'*') {
        const qsizetype e = text.indexOf(QStringLiteral("*)"), i + 2);
        i = e < 0 ? n : e + 2;
      } else if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
        const qsizetype e = text.indexOf(u'\n', i);
        i = e < 0 ? n : e;
      } else {
        ++i;
      }
      continue;
    }
    if (c == u'{') {
      const qsizetype e = text.indexOf(u'}', i);
      i = e < 0 ? n : e + 1;
      out += u' ';
    } else if (c == u'(' && i + 1 < n && text[i + 1] == u'*') {
      const qsizetype e = text.indexOf(QStringLiteral("*)"), i + 2);
      i = e < 0 ? n : e + 2;
      out += u' ';
    } else if (c == u'/' && i + 1 < n && text[i + 1] == u'/') {
      const qsizetype e = text.indexOf(u'\n', i);
      i = e < 0 ? n : e;
    } else if (c == u'\'') {
      qsizetype e = i + 1;
      while (e < n && text[e] != u'\'' && text[e] != u'\n')
        ++e;
      i = e + 1;
      out += QStringLiteral(" ' ");
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

inline QStringList Tokens(const QString &text) {
  QStringList tokens;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n;) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
    } else if (c.isLetter() || c == u'_' || c == u'&') {
      qsizetype e = i + 1;
      while (e < n && (text[e].isLetterOrNumber() || text[e] == u'_'))
        ++e;
      tokens << text.mid(i, e - i).toLower().remove(u'&');
      i = e;
    } else {
      tokens << QString(c);
      ++i;
    }
  }
  return tokens;
}

// The classes, interfaces and objects declared outside other types' bodies, each once as its
// name in lower case, "/" and its count of type parameters (tlist/1).
inline QStringList Declared(const QString &text) {
  const QStringList t = Tokens(Stripped(text));
  // A text that begins otherwise is no program, library or unit, and declares nothing.
  static const QStringList starts = {"unit",  "program", "library",        "uses",      "label",    "type",
                                     "const", "var",     "resourcestring", "procedure", "function", "begin"};
  if (t.isEmpty() || !starts.contains(t.first()))
    return {};
  const qsizetype n = t.size();
  const auto at = [&](qsizetype k) { return k < n ? t[k] : QString(); };
  enum TFrame { Block, TypeBody };
  QList<TFrame> frames;
  QStringList names;
  const auto inTypeBody = [&] { return frames.contains(TypeBody); };
  for (qsizetype i = 0; i < n; ++i) {
    const QString &w = t[i];
    if (w == u"begin" || w == u"try" || w == u"asm" || (w == u"case" && !(frames.size() && frames.last() == TypeBody)))
      frames << Block;
    else if (w == u"record")
      frames << TypeBody;
    else if (w == u"end" && !frames.isEmpty())
      frames.removeLast();
    if (w != u"=" || i == 0)
      continue;
    qsizetype k = i + 1;
    if (at(k) == u"packed" || at(k) == u"bitpacked")
      ++k;
    const QString kind = at(k);
    const bool classLike = kind == u"class" || kind == u"object" || kind == u"interface" || kind == u"dispinterface";
    if (kind == u"type" && at(k + 1) == u"helper") {
      frames << TypeBody;
      i = k + 1;
      continue;
    }
    if (!classLike || at(k + 1) == u"of")
      continue;
    // The name: the word before "=", or before its type parameters, which are counted: a name
    // with another count is another type.
    qsizetype b = i - 1;
    int parameters = 0;
    if (t[b] == u">") {
      int depth = 0;
      for (; b >= 0; --b) {
        if (t[b] == u">")
          ++depth;
        else if (t[b] == u"<" && --depth == 0)
          break;
      }
      // <K, V: class; X>: names up to a ":" or the next group's ";" are parameters.
      bool constraint = false;
      depth = 0;
      for (qsizetype p = b; p < i - 1; ++p) {
        if (t[p] == u"<")
          ++depth;
        else if (t[p] == u">")
          --depth;
        else if (depth == 1 && t[p] == u":")
          constraint = true;
        else if (depth == 1 && t[p] == u";")
          constraint = false;
        else if (depth == 1 && !constraint && t[p].front().isLetter())
          ++parameters;
      }
      --b;
    }
    const QString name = b >= 0 ? t[b] + QLatin1Char('/') + QString::number(parameters) : QString();
    // What follows up to the body: modifiers, a helper's type, external names, the ancestors.
    ++k;
    while (at(k) == u"abstract" || at(k) == u"sealed" || at(k) == u"external" || at(k) == u"'" || at(k) == u"name")
      ++k;
    const auto passPair = [&](const char16_t *open, const char16_t *close) {
      int depth = 0;
      for (; k < n; ++k) {
        if (at(k) == open)
          ++depth;
        else if (at(k) == close && --depth == 0)
          break;
      }
      ++k;
    };
    if (at(k) == u"helper") {
      ++k;
      if (at(k) == u"(")
        passPair(u"(", u")");
      if (at(k) == u"for") {
        k += 2;
        while (at(k) == u".")
          k += 2;
        if (at(k) == u"<")
          passPair(u"<", u">");
      }
    }
    if (at(k) == u"(")
      passPair(u"(", u")");
    const bool body = at(k) != u";";
    if (!name.isEmpty() && !inTypeBody() && !names.contains(name))
      names << name;
    if (body)
      frames << TypeBody;
    i = k - 1;
  }
  return names;
}

} // namespace PascalTypeCount
