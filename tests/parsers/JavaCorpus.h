#pragma once
// What the Java corpus test compares the parser's models with, found without the parser: the
// classes and interfaces a small counter sees in a text stripped of comments and literals, and the
// methods universal-ctags names in each class.
#include <QChar>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace JavaCorpus {

// The text with every comment and literal (string, character, text block) turned into blanks;
// line breaks stay.
inline QString StripCommentsAndLiterals(const QString &text) {
  QString out = text;
  QChar *p = out.data();
  const qsizetype n = out.size();
  const auto blank = [&](qsizetype from, qsizetype to) {
    for (qsizetype k = from; k < to && k < n; ++k)
      if (p[k] != u'\n' && p[k] != u'\r')
        p[k] = u' ';
  };
  qsizetype i = 0;
  while (i < n) {
    const char16_t c = p[i].unicode();
    const char16_t d = i + 1 < n ? p[i + 1].unicode() : 0;
    qsizetype end = i;
    if (c == u'/' && d == u'/') {
      end = i + 2;
      while (end < n && p[end] != u'\n' && p[end] != u'\r')
        ++end;
    } else if (c == u'/' && d == u'*') {
      const qsizetype close = out.indexOf(QLatin1String("*/"), i + 2);
      end = close < 0 ? n : close + 2;
    } else if (c == u'"' && d == u'"' && i + 2 < n && p[i + 2] == u'"') {
      end = i + 3;
      while (end < n && !(p[end] == u'"' && end + 2 < n && p[end + 1] == u'"' && p[end + 2] == u'"'))
        end += p[end] == u'\\' ? 2 : 1;
      end = std::min(n, end + 3);
    } else if (c == u'"' || c == u'\'') {
      end = i + 1;
      while (end < n && p[end] != c && p[end] != u'\n')
        end += p[end] == u'\\' ? 2 : 1;
      end = std::min(n, end + 1);
    } else {
      ++i;
      continue;
    }
    blank(i, end);
    i = end;
  }
  return out;
}

// The words and the single characters of a stripped text other than blanks, as views into it.
inline std::vector<QStringView> Words(const QString &stripped) {
  std::vector<QStringView> words;
  const QChar *p = stripped.constData(), *const e = p + stripped.size();
  const auto inWord = [](QChar c) {
    return c.unicode() < 128 ? (c.isLetterOrNumber() || c == u'_' || c == u'$')
                             : (c.isLetterOrNumber() || c.isMark() || c.isSurrogate());
  };
  while (p < e) {
    if (p->isSpace()) {
      ++p;
      continue;
    }
    const QChar *q = p + 1;
    if (inWord(*p))
      while (q < e && inWord(*q))
        ++q;
    words.emplace_back(p, q - p);
    p = q;
  }
  return words;
}

struct TDeclarations {
  QSet<QString> Classes; // the simple names of classes and interfaces the parser models
  QSet<QString> Records; // records, whose headings ctags takes for methods
};

// Classes and interfaces, by their simple names, outside the bodies of enumerations, records and
// annotation types (whose members the parser passes over).
inline TDeclarations Declarations(const QString &stripped) {
  TDeclarations result;
  const std::vector<QStringView> w = Words(stripped);
  std::vector<bool> passed{false}; // per open brace: inside a passed body
  enum { None, Modelled, Passed } pending = None;
  const qsizetype n = qsizetype(w.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QStringView t = w[i];
    const QStringView prev = i > 0 ? w[i - 1] : QStringView();
    const QStringView next = i + 1 < n ? w[i + 1] : QStringView();
    const bool nameFollows = !next.isEmpty() && (next[0].isLetter() || next[0] == u'_' || next[0] == u'$');
    if (t == u"{") {
      passed.push_back(passed.back() || pending == Passed);
      pending = None;
    } else if (t == u"}") {
      if (passed.size() > 1)
        passed.pop_back();
    } else if ((t == u"class" || t == u"interface") && prev != u"." && nameFollows) {
      if (prev == u"@") {
        pending = Passed;
      } else {
        if (!passed.back())
          result.Classes.insert(next.toString());
        pending = Modelled;
      }
    } else if (t == u"enum" && prev != u"." && nameFollows) {
      pending = Passed;
    } else if (t == u"record" && nameFollows && i + 2 < n && (w[i + 2] == u"(" || w[i + 2] == u"<")) {
      result.Records.insert(next.toString());
      pending = Passed;
    }
  }
  return result;
}

// A classifier's name in the model as a path of simple names (p.A<T>$B -> A.B), the package
// and the type parameters left out.
inline QString ModelPath(const QString &name, const QString &package) {
  QString s;
  int depth = 0;
  for (const QChar c : name) {
    if (c == u'<')
      ++depth;
    else if (c == u'>')
      --depth;
    else if (depth == 0)
      s += c;
  }
  if (!package.isEmpty() && s.startsWith(package + u'.'))
    s = s.mid(package.size() + 1);
  s.replace(u'$', u'.');
  return s;
}

// The methods ctags names, by file, by the path of the class or interface that declares them
// (only where every enclosing type is a class or an interface), by name with their count.
using TMethods = QHash<QString, QHash<QString, QHash<QString, int>>>;

// Reads the lines "name|kind|scope|file" of ctags' cross reference.
inline TMethods ReadCtagsMethods(const QString &path) {
  struct Tag {
    QString name, kind, scope, file;
  };
  std::vector<Tag> tags;
  QHash<QString, QHash<QString, QString>> typeKinds; // file -> path -> kind
  QFile f(path);
  if (f.open(QIODevice::ReadOnly))
    while (!f.atEnd()) {
      const QStringList fields = QString::fromUtf8(f.readLine()).trimmed().split(u'|');
      if (fields.size() != 4)
        continue;
      Tag t{fields[0], fields[1], fields[2], fields[3]};
      if (t.kind == u"method")
        tags.push_back(t);
      else
        typeKinds[t.file].insert(t.scope.isEmpty() ? t.name : t.scope + u'.' + t.name, t.kind);
    }
  TMethods methods;
  for (const Tag &t : tags) {
    const QHash<QString, QString> &kinds = typeKinds[t.file];
    bool modelled = !t.scope.isEmpty();
    for (qsizetype dot = 0; modelled && dot >= 0; dot = t.scope.indexOf(u'.', dot + 1)) {
      const qsizetype end = t.scope.indexOf(u'.', dot + 1);
      const QString kind = kinds.value(end < 0 ? t.scope : t.scope.left(end));
      modelled = kind == u"class" || kind == u"interface";
      if (end < 0)
        break;
    }
    if (modelled)
      ++methods[t.file][t.scope][t.name];
  }
  return methods;
}

} // namespace JavaCorpus
