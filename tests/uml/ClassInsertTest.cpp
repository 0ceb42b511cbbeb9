// The class lookup behind the diagram's "Öffne Klasse": files beside the diagram's sources, the
// class cache, and the classes taken out of the JDK's archives.
#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"
#include "uml/TFClassInsert.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include "common/TestDir.h"
#include <gtest/gtest.h>

namespace {

class ClassInsertTest : public ::testing::Test {
protected:
  TTestDir dir;
  TFClassInsert lookup;
  ScriptedDialogs dialogs;

  QString Touch(const QString &relative) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("unit x;\n");
    return path;
  }
  void SetUp() override { lookup.SetFolders(dir.filePath("jdk"), dir.filePath("cache")); }
  // An archive with the given entries, written by python's zipfile.
  bool MakeZip(const QString &relative, const QStringList &entries) {
    const QString path = dir.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QString script = QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n");
    for (const QString &e : entries)
      script += QStringLiteral("z.writestr('%1','content of %1')\n").arg(e);
    script += QStringLiteral("z.close()\n");
    return QProcess::execute(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}) == 0;
  }
};

} // namespace

TEST_F(ClassInsertTest, ASimpleNameIsLookedForBesideTheDiagramsFilesThenInTheCache) {
  StringList boxFiles;
  boxFiles.Add(Touch("proj/main.pas"));
  boxFiles.Add(Touch("lib/util.pas"));
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape"), QString());
  const QString cached = Touch("cache/Shape.pas");
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape"), cached);
  const QString inLib = Touch("lib/Shape.pas");
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape"), inLib);
  const QString inProj = Touch("proj/Shape.pas");
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape"), inProj);
  // generic parts and ellipses are cut off
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape<Integer>"), inProj);
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape..."), inProj);
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(ClassInsertTest, AJavaDiagramFindsJavaSourcesBesideItsFiles) {
  StringList boxFiles;
  boxFiles.Add(Touch("proj/Main.java"));
  const QString pascal = Touch("proj/Shape.pas");
  const QString java = Touch("proj/Shape.java");
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "Shape"), java);
  StringList pascalFiles;
  pascalFiles.Add(Touch("proj/main.pas"));
  EXPECT_EQ(lookup.OpenOrExtractClass(pascalFiles, "Shape"), pascal);
}

TEST_F(ClassInsertTest, ADottedNameIsLookedForOnlyInItsPackageFolderOfTheCache) {
  StringList boxFiles;
  boxFiles.Add(Touch("proj/main.pas"));
  Touch("proj/Shape.pas");
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "geom.Shape"), QString());
  const QString cached = Touch("cache/geom/Shape.pas");
  EXPECT_EQ(lookup.OpenOrExtractClass(boxFiles, "geom.Shape"), cached);
  // a name that climbs out of the cache finds nothing there
  Touch("outside.pas");
  EXPECT_EQ(lookup.OpenOrExtractClass(StringList(), "...outside"), QString());
  EXPECT_EQ(lookup.OpenOrExtractClass(StringList(), "..outside"), QString());
}

TEST_F(ClassInsertTest, APlatformClassComesOutOfTheSourceArchiveElseTheClassArchive) {
  // a JDK's source archive holds Java sources, from JDK 9 on below a folder per module
  ASSERT_TRUE(MakeZip("jdk/lib/src.zip", {"geom/Shape.java", "java.base/geom/Line.java", "a/b/geom/Deep.java"}));
  ASSERT_TRUE(MakeZip("jdk/jre/lib/rt.jar", {"geom/Shape.class", "geom/Circle.class"}));
  const QString source = lookup.ExtractSystemClass("geom.Shape");
  EXPECT_EQ(source, dir.filePath("cache/geom/Shape.java"));
  QFile f(source);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("content of geom/Shape.java"));
  EXPECT_EQ(lookup.ExtractSystemClass("geom.Line"), dir.filePath("cache/geom/Line.java"));
  EXPECT_EQ(lookup.ExtractSystemClass("geom.Deep"), QString()); // not a module's folder
  // a class of a package counts as the platform's when the archives hold it
  EXPECT_EQ(lookup.OpenOrExtractClass(StringList(), "geom.Line"), dir.filePath("cache/geom/Line.java"));
  // not in the source archive: the class file, in its package's folder of the cache
  EXPECT_EQ(lookup.ExtractSystemClass("geom.Circle"), dir.filePath("cache/geom/Circle.class"));
  EXPECT_TRUE(QFileInfo::exists(dir.filePath("cache/geom/Circle.class")));
  EXPECT_EQ(lookup.ExtractSystemClass("geom.Square"), QString());
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

TEST_F(ClassInsertTest, WithoutAJdkEveryLookupReportsBothArchivesAndFindsNothing) {
  EXPECT_EQ(lookup.ExtractSystemClass("geom.Shape"), QString());
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions.at(0).type, TMsgDlgType::mtError);
  // the next lookup tries the archives again
  EXPECT_EQ(lookup.ExtractSystemClass("geom.Shape"), QString());
  EXPECT_EQ(dialogs.questions.size(), 4);
}
