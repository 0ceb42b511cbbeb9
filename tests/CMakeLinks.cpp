/*
 * Lexes CMake text into command calls and gathers from them the targets made and the libraries
 * they link. ReadCMakeTargets picks the list files, Read adds each file's calls to one shared
 * TCMakeTargets, and CMakeCalls does the splitting. Nothing is evaluated: variables stay as
 * written, and calls in either branch of a condition count.
 */
#include "CMakeLinks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// The keywords that end the LIBS list of the tree's own target functions.
const QStringList Keywords{QStringLiteral("SOURCES"), QStringLiteral("LIBS"), QStringLiteral("PUBLIC_INCLUDE"),
                           QStringLiteral("GUI"), QStringLiteral("TIMEOUT")};
const QStringList Scopes{QStringLiteral("PUBLIC"), QStringLiteral("PRIVATE"), QStringLiteral("INTERFACE")};

// "$<$<CONFIG:Debug>:foo>" loses its last ">" and is then cut after the last colon, leaving "foo";
// a plain name passes unchanged.
QString Unwrapped(QString arg) {
  if (arg.startsWith(QLatin1String("$<")) && arg.endsWith(u'>')) {
    arg.chop(1);
    arg = arg.mid(arg.lastIndexOf(u':') + 1);
  }
  return arg;
}

void Read(const QString &Root, const QString &rel, TCMakeTargets &into) {
  QFile f(Root + u'/' + rel);
  // An unreadable file adds nothing, and the caller is not told.
  if (!f.open(QIODevice::ReadOnly))
    return;
  const QString folder = QFileInfo(rel).path() == QLatin1String(".") ? QString() : QFileInfo(rel).path();
  const QList<TCMakeCall> calls = CMakeCalls(QString::fromUtf8(f.readAll()));
  for (const TCMakeCall &c : calls) {
    if (c.args.isEmpty())
      continue;
    // CMake command names ignore case; arguments keep theirs.
    const QString cmd = c.command.toLower();
    const bool own =
        cmd == QLatin1String("vel_library") || cmd == QLatin1String("vel_fuzzer") || cmd == QLatin1String("vel_test");
    if (own || cmd == QLatin1String("add_library") || cmd == QLatin1String("add_executable")) {
      // Names and Folders are matched by index, so both must grow together.
      into.Names << c.args[0];
      into.Folders << folder;
    }
    QStringList libs;
    if (own) {
      const qsizetype at = c.args.indexOf(QStringLiteral("LIBS"));
      // Without LIBS the loop starts at the end and takes nothing; (foo LIBS a b GUI) starts at
      // index 2 and yields a and b.
      for (qsizetype i = at < 0 ? c.args.size() : at + 1; i < c.args.size() && !Keywords.contains(c.args[i]); ++i)
        libs << c.args[i];
    } else if (cmd == QLatin1String("target_link_libraries")) {
      for (qsizetype i = 1; i < c.args.size(); ++i)
        if (!Scopes.contains(c.args[i]))
          libs << c.args[i];
    }
    for (const QString &lib : libs)
      into.Links.append({rel, c.line, c.args[0], Unwrapped(lib)});
  }
}

} // namespace

// The first entry wins for a repeated name. An empty result means either an unknown target or one
// made in the root's own file.
QString TCMakeTargets::FolderOf(const QString &target) const {
  const qsizetype i = Names.indexOf(target);
  return i < 0 ? QString() : Folders[i];
}

QList<TCMakeCall> CMakeCalls(const QString &text) {
  QList<TCMakeCall> calls;
  const qsizetype n = text.size();
  int line = 1;
  qsizetype i = 0;
  const auto skipComment = [&] {
    while (i < n && text[i] != u'\n')
      ++i;
  };
  while (i < n) {
    const QChar c = text[i];
    if (c == u'#') {
      skipComment();
      continue;
    }
    if (c == u'\n')
      ++line;
    if (!(c.isLetter() || c == u'_')) {
      ++i;
      continue;
    }
    TCMakeCall call;
    call.line = line;
    while (i < n && (text[i].isLetterOrNumber() || text[i] == u'_'))
      call.command += text[i++];
    // Newlines are not skipped here, so the line count stays right.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
      ++i;
    if (i >= n || text[i] != u'(')
      continue;
    ++i;
    // The arguments up to the matching parenthesis; parentheses inside (conditions) nest.
    int depth = 1;
    QString arg;
    // inArg lets a quoted empty string count as an argument, while a run of spaces adds none.
    bool quoted = false, inArg = false;
    const auto endArg = [&] {
      if (inArg)
        call.args << arg;
      arg.clear();
      inArg = false;
    };
    while (i < n && depth > 0) {
      const QChar a = text[i++];
      if (a == u'\n')
        ++line;
      if (quoted) {
        if (a == u'\\' && i < n)
          arg += text[i++];
        else if (a == u'"')
          quoted = false;
        else
          arg += a;
        continue;
      }
      if (a == u'"') {
        quoted = inArg = true;
      } else if (a == u'#') {
        endArg();
        --i;
        // Stops before the newline, which the loop then counts.
        skipComment();
      } else if (a.isSpace()) {
        endArg();
      } else if (a == u'(' || a == u')') {
        endArg();
        // Inner parentheses separate arguments but are not kept: if(A AND (B OR C)) gives A, AND,
        // B, OR, C.
        depth += a == u'(' ? 1 : -1;
      } else {
        arg += a;
        inArg = true;
      }
    }
    calls << call;
  }
  return calls;
}

// Folders that contain one another get their shared files read twice, which repeats targets and
// links.
TCMakeTargets ReadCMakeTargets(const QString &Root, const QStringList &Folders) {
  TCMakeTargets targets;
  for (const QString &folder : Folders) {
    if (folder.isEmpty()) {
      Read(Root, QStringLiteral("CMakeLists.txt"), targets);
      continue;
    }
    QDirIterator it(Root + u'/' + folder, {QStringLiteral("CMakeLists.txt")}, QDir::Files,
                    QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
      files << QDir(Root).relativeFilePath(it.next());
    // QDirIterator promises no order; sorting keeps the results, and FolderOf's first match,
    // stable.
    files.sort();
    for (const QString &rel : files)
      Read(Root, rel, targets);
  }
  return targets;
}
