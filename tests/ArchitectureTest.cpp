// The floors of the source tree: every #include of every source file, and every link of every
// target of the CMake lists, runs down the floors or along one of the few arrows between folders
// of one floor, never up. The floors are Folders.txt's, which the build reads too: a new folder
// is a line there (a subfolder of a listed folder belongs to it).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include "CMakeLinks.h"
#include "common/TestDir.h"
#include <gtest/gtest.h>
#include <map>

namespace {

struct TFloor {
  QString folder;
  int floor;
  QStringList marks; // "build", "tests", "kind=..."
};

QString SourceRoot();

// The rows of Folders.txt, bottom up. A folder may include its own folder and every folder on a
// lower floor.
QList<TFloor> ReadFloors() {
  QList<TFloor> rows;
  QFile f(SourceRoot() + QStringLiteral("/Folders.txt"));
  if (!f.open(QIODevice::ReadOnly))
    return rows;
  static const QRegularExpression blanks(QStringLiteral(R"(\s+)"));
  while (!f.atEnd()) {
    const QString line = QString::fromUtf8(f.readLine()).trimmed();
    if (line.isEmpty() || line.startsWith(u'#'))
      continue;
    QStringList fields = line.split(blanks, Qt::SkipEmptyParts);
    bool ok = false;
    const int floor = fields.size() >= 2 ? fields[1].toInt(&ok) : -1;
    rows.append({fields[0], ok ? floor : -1, fields.mid(2)});
  }
  return rows;
}

const QList<TFloor> &Floors() {
  static const QList<TFloor> rows = ReadFloors();
  return rows;
}

struct TArrow {
  const char *from, *to;
};

// The arrows between folders of one floor.
const TArrow Arrows[] = {
    {"platform/widgets", "platform"},
    {"platform/wmf", "platform"},
    {"util/widgets", "util"},
    // The compare window shows its two sides in the source editor's control.
    {"compare", "editor"},
};

// The folders the tree walk reads: the first parts of the listed folders, and tests/.
QStringList TopFolders() {
  QStringList tops{QStringLiteral("tests")};
  for (const TFloor &row : Floors())
    if (const QString top = row.folder.section(u'/', 0, 0); !tops.contains(top))
      tops << top;
  return tops;
}

QString SourceRoot() { return QDir::cleanPath(QStringLiteral(VEL_FIXTURES "/../..")); }

// The listed folder a folder belongs to: itself or its nearest listed parent; empty when none.
QString ListedFolder(const QString &folder) {
  QString f = folder;
  while (!f.isEmpty()) {
    for (const TFloor &row : Floors())
      if (f == row.folder)
        return f;
    const int slash = f.lastIndexOf(u'/');
    f = slash < 0 ? QString() : f.left(slash);
  }
  return QString();
}

int FloorOf(const QString &listed) {
  for (const TFloor &row : Floors())
    if (listed == row.folder)
      return row.floor;
  return -1;
}

// The tests of a folder stand where the folder stands; their helpers (tests/common, tests/X)
// count as the folder they test, the common helpers as the ground floor.
struct TPlace {
  QString listed; // the listed folder, empty when the file's folder is not in the table
  bool test = false;
  QString tested; // for tests/X: X
};

TPlace PlaceOf(const QString &folder) {
  if (folder == QLatin1String("tests") || folder == QLatin1String("tests/common"))
    return {QStringLiteral("tests"), true, QString()};
  if (folder.startsWith(QLatin1String("tests/")))
    return {ListedFolder(folder.mid(6)), true, folder.mid(6)};
  return {ListedFolder(folder), false, QString()};
}

// May a file of folder From include a file of folder To (both relative to the root)?
bool IncludeAllowed(const QString &From, const QString &To, QString &Why) {
  const TPlace from = PlaceOf(From), to = PlaceOf(To);
  if (from.listed.isEmpty() || to.listed.isEmpty()) {
    Why = QStringLiteral("folder %1 has no floor in Folders.txt").arg(from.listed.isEmpty() ? From : To);
    return false;
  }
  if (to.test && !from.test) {
    Why = QStringLiteral("a program folder includes a test helper");
    return false;
  }
  // Every test may use the common helpers; the top-level tests read the tree, not its code.
  if (to.listed == QLatin1String("tests"))
    return true;
  if (from.listed == QLatin1String("tests"))
    return !to.test;
  if (from.listed == to.listed || FloorOf(to.listed) < FloorOf(from.listed))
    return true;
  // The tests of a folder's subfolders may stand with the folder's own (tests/util for util/widgets).
  if (from.test && !to.test && to.listed.startsWith(from.tested + u'/'))
    return true;
  for (const TArrow &a : Arrows)
    if (from.listed == QLatin1String(a.from) && to.listed == QLatin1String(a.to))
      return true;
  Why = QStringLiteral("%1 (floor %2) -> %3 (floor %4)")
            .arg(from.listed)
            .arg(FloorOf(from.listed))
            .arg(to.listed)
            .arg(FloorOf(to.listed));
  return false;
}

// The file (relative to Root) an #include "..." names, as the build finds it: beside the
// including file, below the root, below tests/. Empty for files outside the tree.
QString IncludedFile(const QString &Root, const QString &FileFolder, const QString &Name) {
  const QString candidates[] = {FileFolder + u'/' + Name, Name, QStringLiteral("tests/") + Name};
  for (const QString &c : candidates) {
    const QString clean = QDir::cleanPath(c);
    if (!clean.startsWith(QLatin1String("..")) && QFileInfo(Root + u'/' + clean).isFile())
      return clean;
  }
  return QString();
}

// The document kinds' floor.
constexpr int KindsFloor = 6;

// The headers no document kind includes, whatever the floors allow: the kinds read and write
// settings through ProgramSettings() and the window state, and ask the configuration object
// for what is no setting through config/Configured.h.
const char *const NotForKinds[] = {"config/TFKonfiguration.h"};

// Why a file of folder From may not include the file To although the floors allow it; empty
// when it may.
QString HeaderRefused(const QString &From, const QString &To) {
  const TPlace from = PlaceOf(From);
  if (from.test || FloorOf(from.listed) != KindsFloor)
    return QString();
  for (const char *header : NotForKinds)
    if (To == QLatin1String(header))
      return QStringLiteral("a document kind includes the configuration object");
  return QString();
}

// Every include against the floors, as "file:line: include ... (why)".
QStringList Violations(const QString &Root) {
  static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"));
  QStringList found;
  for (const QString &top : TopFolders()) {
    if (!QFileInfo(Root + u'/' + top).isDir())
      continue;
    QDirIterator it(Root + u'/' + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString rel = QDir(Root).relativeFilePath(path);
      if (rel.contains(QLatin1String("/fixtures/")) || rel.contains(QLatin1String("_autogen/")))
        continue;
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly))
        continue;
      const QString folder = QFileInfo(rel).path();
      int lineNo = 0;
      while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine());
        ++lineNo;
        const QRegularExpressionMatch m = include.match(line);
        if (!m.hasMatch())
          continue;
        const QString file = IncludedFile(Root, folder, m.captured(1));
        if (file.isEmpty())
          continue;
        QString why;
        if (!IncludeAllowed(folder, QFileInfo(file).path(), why) || !(why = HeaderRefused(folder, file)).isEmpty())
          found << QStringLiteral("%1:%2: includes \"%3\": %4").arg(rel).arg(lineNo).arg(m.captured(1), why);
      }
    }
  }
  return found;
}

// Every link between targets of the tree against the floors, as "file:line: a links b (why)".
// Links to what the tree does not make (Qt, GoogleTest, system libraries) are not its floors'.
QStringList LinkViolations(const QString &Root) {
  const TCMakeTargets targets = ReadCMakeTargets(Root, QStringList{QString()} + TopFolders());
  QStringList found;
  for (const TCMakeLink &link : targets.Links) {
    if (!targets.Names.contains(link.to))
      continue;
    const QString from = targets.FolderOf(link.from), to = targets.FolderOf(link.to);
    QString why;
    if (from != to && !IncludeAllowed(from, to, why))
      found << QStringLiteral("%1:%2: %3 links %4: %5").arg(link.file).arg(link.line).arg(link.from, link.to, why);
  }
  return found;
}

// A file of a small tree of the cases' own.
void WriteTreeFile(const TTestDir &dir, const QString &rel, const QByteArray &text) {
  QDir(dir.path()).mkpath(QFileInfo(rel).path());
  QFile f(dir.filePath(rel));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

} // namespace

TEST(Architecture, EveryIncludeRunsDownTheFloors) {
  const QString root = SourceRoot();
  ASSERT_TRUE(QFileInfo(root + QStringLiteral("/CMakeLists.txt")).isFile()) << root.toStdString();
  const QStringList found = Violations(root);
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Architecture, EveryLinkRunsDownTheFloors) {
  const QStringList found = LinkViolations(SourceRoot());
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Architecture, EveryFolderHasOneFloorBottomUp) {
  ASSERT_FALSE(Floors().isEmpty());
  QStringList seen;
  int below = 0;
  for (const TFloor &row : Floors()) {
    EXPECT_FALSE(seen.contains(row.folder)) << row.folder.toStdString();
    EXPECT_GE(row.floor, below) << row.folder.toStdString();
    seen << row.folder;
    below = qMax(below, row.floor);
  }
}

// What the list says the build makes stands in the tree: a folder the top level adds has its
// CMakeLists.txt, a folder with tests its tests/<folder>/CMakeLists.txt, and every folder with a
// CMakeLists.txt of its own has a floor.
TEST(Architecture, EveryFolderOfTheBuildHasAFloor) {
  const QString root = SourceRoot();
  for (const TFloor &row : Floors()) {
    if (row.marks.contains(QStringLiteral("build"))) {
      EXPECT_TRUE(QFileInfo(root + u'/' + row.folder + QStringLiteral("/CMakeLists.txt")).isFile())
          << row.folder.toStdString();
    }
    if (row.marks.contains(QStringLiteral("tests"))) {
      EXPECT_TRUE(QFileInfo(root + QStringLiteral("/tests/") + row.folder + QStringLiteral("/CMakeLists.txt")).isFile())
          << row.folder.toStdString();
    }
  }
  for (const QString &top : TopFolders()) {
    if (top == QLatin1String("tests"))
      continue;
    QDirIterator it(root + u'/' + top, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString folder = QDir(root).relativeFilePath(QFileInfo(it.next()).path());
      EXPECT_FALSE(ListedFolder(folder).isEmpty()) << folder.toStdString();
    }
  }
}

// Vector instructions stand in the scan module alone: a caller that needs a scan of its own
// adds a kernel there, with its plain twin and its test.
TEST(Architecture, VectorInstructionsStandOnlyInTheScans) {
  const QString root = SourceRoot();
  static const QRegularExpression intrinsics(QStringLiteral(R"(\b_mm(256)?_\w+\s*\(|#\s*include\s*<\w*intrin\.h>)"));
  QStringList found;
  for (const QString &top : TopFolders() + QStringList{QStringLiteral("bench"), QStringLiteral("fuzz")}) {
    QDirIterator it(root + u'/' + top, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const QString rel = QDir(root).relativeFilePath(path);
      QFile f(path);
      if (rel == QLatin1String("platform/ByteScans.cpp") || rel.contains(QLatin1String("_autogen/")) ||
          !f.open(QIODevice::ReadOnly))
        continue;
      if (intrinsics.match(QString::fromUtf8(f.readAll())).hasMatch())
        found << rel;
    }
  }
  EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The rule and the scan on cases of their own: arrows up, along a floor, into test helpers.
TEST(Architecture, ArrowsAgainstTheFloorsAreFound) {
  struct Case {
    const char *from, *to;
    bool allowed;
  } cases[] = {
      {"shell", "editor", true},
      {"editor", "shell", false},
      {"uml", "editor", false},
      {"compare", "editor", true},
      {"editor", "compare", false},
      {"document", "config", false},
      {"editor/core", "editor", false},
      {"editor", "editor/core", true},
      {"util", "util/widgets", false},
      {"parsers", "document", false},
      {"kivmodel/Model", "kivmodel/Components", false},
      {"structogram/widgets", "structogram/core", true}, // a subfolder belongs to its folder
      {"shell/log", "shell", false},
      {"shell", "shell/log", true},
      {"setup", "update", true},
      {"update", "shell", false},
      {"tests/editor", "editor", true},
      {"tests/editor", "shell", false},
      {"tests/util", "tests/editor", false},
      {"tests/explorer", "tests/config", true},
      {"tests/util", "tests/common", true},
      {"tests/util", "util/widgets", true},
      {"tests/util/widgets", "util", true},
      {"tests/util", "document", false},
      {"editor", "tests/common", false},
      {"newfolder", "util", false},
  };
  for (const Case &c : cases) {
    QString why;
    EXPECT_EQ(IncludeAllowed(QString::fromLatin1(c.from), QString::fromLatin1(c.to), why), c.allowed)
        << c.from << " -> " << c.to;
  }

  TTestDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const QString &rel, const QByteArray &text) { WriteTreeFile(dir, rel, text); };
  write(QStringLiteral("shell/TFJava.h"), "#pragma once\n");
  write(QStringLiteral("util/Text.h"), "#pragma once\n");
  write(QStringLiteral("editor/Local.h"), "#pragma once\n");
  write(QStringLiteral("editor/TFEditForm.cpp"),
        "#include \"Local.h\"\n#include \"util/Text.h\"\n  #  include \"shell/TFJava.h\"\n#include <QString>\n"
        "#include \"absent/Header.h\"\n");
  const QStringList found = Violations(dir.path());
  ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
  EXPECT_TRUE(found[0].startsWith(QLatin1String("editor/TFEditForm.cpp:3: includes \"shell/TFJava.h\"")))
      << found[0].toStdString();
}

// A document kind that includes the configuration object is found; the main window, the
// configuration's own folder and the kinds' tests may.
TEST(Architecture, NoKindIncludesTheConfigurationObject) {
  TTestDir dir;
  ASSERT_TRUE(dir.isValid());
  const auto write = [&](const QString &rel, const QByteArray &text) { WriteTreeFile(dir, rel, text); };
  write(QStringLiteral("config/TFKonfiguration.h"), "#pragma once\n");
  write(QStringLiteral("config/Configured.h"), "#pragma once\n");
  write(QStringLiteral("config/Configured.cpp"), "#include \"TFKonfiguration.h\"\n");
  write(QStringLiteral("shell/TFJava.cpp"), "#include \"config/TFKonfiguration.h\"\n");
  write(QStringLiteral("tests/uml/DiagramTest.cpp"), "#include \"config/TFKonfiguration.h\"\n");
  const char *kinds[] = {"editor", "uml", "structogram", "sequence", "compare", "explorer"};
  for (const char *kind : kinds)
    write(QString::fromLatin1(kind) + QStringLiteral("/Window.cpp"),
          "#include \"config/Configured.h\"\n#include \"config/TFKonfiguration.h\"\n");
  QStringList found = Violations(dir.path());
  found.sort();
  ASSERT_EQ(found.size(), int(std::size(kinds))) << found.join(u'\n').toStdString();
  QStringList expected;
  for (const char *kind : kinds)
    expected << QString::fromLatin1(kind) + QStringLiteral("/Window.cpp:2: includes \"config/TFKonfiguration.h\"");
  expected.sort();
  for (int i = 0; i < found.size(); ++i)
    EXPECT_TRUE(found[i].startsWith(expected[i])) << found[i].toStdString();
}

// The CMake lists as the link check reads them: the tree's own target functions, plain
// libraries and executables, target_link_libraries with its scopes, comments, quotes, nested
// conditions and generator expressions; one upward link among allowed ones is found, with its line.
TEST(Architecture, UpwardLinksAreFound) {
  const QList<TCMakeCall> calls =
      CMakeCalls(QStringLiteral("# vel_library(commented LIBS x)\nif(NOT (A AND B))\nendif()\n"
                                "vel_library(vel_a\n  SOURCES \"a b.cpp\" # (a comment)\n  LIBS vel_b Qt6::Core)\n"
                                "target_link_libraries(vel_a PUBLIC $<TARGET_NAME_IF_EXISTS:vel_c>)\n"));
  ASSERT_EQ(calls.size(), 4);
  EXPECT_EQ(calls[0].command, QStringLiteral("if"));
  EXPECT_EQ(calls[0].args, (QStringList{"NOT", "A", "AND", "B"}));
  EXPECT_EQ(calls[2].args, (QStringList{"vel_a", "SOURCES", "a b.cpp", "LIBS", "vel_b", "Qt6::Core"}));
  EXPECT_EQ(calls[2].line, 4);
  EXPECT_EQ(calls[3].line, 7);

  TTestDir dir;
  const auto write = [&](const QString &rel, const QByteArray &text) { WriteTreeFile(dir, rel, text); };
  write(QStringLiteral("CMakeLists.txt"), "add_subdirectory(util)\n");
  write(QStringLiteral("util/CMakeLists.txt"), "vel_library(vel_util SOURCES a.cpp LIBS Qt6::Core)\n");
  write(QStringLiteral("editor/CMakeLists.txt"),
        "vel_library(vel_editor SOURCES e.cpp LIBS vel_util)\nadd_executable(dump Dump.cpp)\n"
        "target_link_libraries(dump PRIVATE vel_editor)\n");
  write(QStringLiteral("shell/CMakeLists.txt"), "vel_library(vel_shell SOURCES s.cpp LIBS vel_editor vel_util)\n");
  write(QStringLiteral("tests/editor/CMakeLists.txt"), "vel_test(test_editor SOURCES t.cpp LIBS vel_editor)\n");
  write(QStringLiteral("uml/CMakeLists.txt"),
        "vel_library(vel_uml SOURCES u.cpp LIBS vel_util)\n\n"
        "target_link_libraries(vel_uml\n  PUBLIC vel_util\n         vel_shell)\n");
  const QStringList found = LinkViolations(dir.path());
  ASSERT_EQ(found.size(), 1) << found.join(u'\n').toStdString();
  EXPECT_TRUE(
      found[0].startsWith(QLatin1String("uml/CMakeLists.txt:3: vel_uml links vel_shell: uml (floor 6) -> shell")))
      << found[0].toStdString();
}
