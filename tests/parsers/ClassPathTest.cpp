/*
 * Checks how class names and source paths are turned into packages, class paths and files. The
 * first two tests are table-driven and work on plain strings, so their paths need not exist on
 * disk. The others share a fixture that builds real folders and jar archives in a temporary
 * directory, then run the lookups of TJavaSettings against them. Cases that need archives are
 * skipped where Python is missing.
 */
#include "parsers/TJavaSettings.h"
#include "platform/StringList.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

TEST(ClassPath, PackageRootsAndClassPath) {
  const struct {
    const char *file, *package, *user, *classPath, *secure, *relative;
  } rows[] = {
      {"/src/com/x/A.java", "com.x", "", "/src", "/src/", "/src/"},
      {"/src/com/x/A.java", "com.x", "/lib/a.jar", "/src/;/lib/a.jar", "/src/", "/src/"},
      {"/src/other/A.java", "com.x", "", "/src/other", "/src/other/", "/"},
      {"/src/xcom/x/A.java", "com.x", "", "/src/xcom/x", "/src/xcom/x/", "/src/"}, // whole folder names only
      {"/src/A.java", "", "", "/src", "/src/", "/src/"},
      {"/my src/p/A.java", "p", "", "\"/my src\"", "/my src/", "/my src/"},
  };
  for (const auto &r : rows) {
    // Fresh settings for each row keep one row's user class path out of the next.
    TJavaSettings s;
    s.JavaClasspathUser = r.user;
    EXPECT_EQ(s.getClassPath(r.file, r.package), QString::fromUtf8(r.classPath)) << r.file << " " << r.user;
    EXPECT_EQ(TJavaSettings::getPackageDirectorySecure(r.file, r.package), QString::fromUtf8(r.secure)) << r.file;
    EXPECT_EQ(TJavaSettings::getPackageDirectoryRelativ(r.file, r.package), QString::fromUtf8(r.relative)) << r.file;
  }
}

TEST(ClassPath, CompleteClassnames) {
  // The order of the packages in full decides between equal simple names: Map gives java.util.Map
  // because java.util. comes first, although java.io.Map sorts earlier in classes.
  StringList full({"java.util.", "java.io.", "java.lang."}), single({"List=java.awt"});
  StringList classes;
  classes.setSorted(true);
  classes.setCaseSensitive(true);
  classes.AddStrings(QStringList{"File=java.io.File", "Map=java.util.Map", "Map=java.io.Map", "Vector=p.Vector"});
  const QHash<QString, QString> cache{{"Cached", "x.Cached"}};
  const std::pair<QString, QString> rows[] = {
      {"Cached", "x.Cached"},   {"List<String>", "java.awt.List<String>"},
      {"Map", "java.util.Map"}, {"File[]", "java.io.File"},
      {"Vector", "p.Vector"},   {"Nothing", ""},
  };
  for (const auto &[name, expected] : rows)
    EXPECT_EQ(TJavaSettings::getCompleteClassname(&cache, full, single, classes, name, "p"), expected)
        << qPrintable(name);
  // Without the package argument p.Vector is not found, since p. is not in full. A null cache is
  // accepted.
  EXPECT_EQ(TJavaSettings::getCompleteClassname(nullptr, full, single, classes, "Vector"), QString());
}

class ClassPathFiles : public ::testing::Test {
protected:
  TTestDir dir;
  // Creates missing parent folders and returns the full path, so a call can be used directly as an
  // argument. The file is closed when f goes out of scope.
  QString Write(const QString &name, const QByteArray &bytes = "x") {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // An archive with the given entries, written by Python's zipfile (which takes any entry name).
  bool Archive(const QString &name, const QStringList &entries) {
    // The caller has to skip, because GTEST_SKIP would only leave this helper.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
      return false;
    QProcess p;
    // With -c, sys.argv[0] is "-c" itself, so the archive path is argv[1] and the entry names
    // start at argv[2].
    p.start(QStringLiteral("python3"), QStringList{"-c",
                                                   "import sys, zipfile\n"
                                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                   "  for n in sys.argv[2:]: z.writestr(n, 'bytes of ' + n)\n",
                                                   dir.filePath(name)} +
                                           entries);
    p.waitForFinished(30000);
    return QFile::exists(dir.filePath(name));
  }
};

TEST_F(ClassPathFiles, PascalFilesAreFoundBelowTheFolders) {
  const QString deep = Write("lib/a/b/Shape.pas");
  TJavaSettings s;
  s.JavaClasspathUser = dir.filePath("lib");
  EXPECT_EQ(s.SearchClassInClasspath("Shape", dir.filePath("src/main.pas"), ""), deep);
  EXPECT_EQ(s.SearchClassInClasspath("Missing", dir.filePath("src/main.pas"), ""), QString());
  // A folder link is not followed.
  Write("elsewhere/Linked.pas");
  // The link sits inside the searched folder, so Linked.pas would be found if links were followed.
  ASSERT_TRUE(QFile::link(dir.filePath("elsewhere"), dir.filePath("lib/link")));
  EXPECT_EQ(TJavaSettings::FindPascalFileRecursive(dir.filePath("lib"), "Linked"), QString());
}

TEST_F(ClassPathFiles, ClassesComeOutOfArchivesIntoTheirOwnCacheFolder) {
  if (!Archive("one.jar", {"p/Shape.class", "../../escape.class", "/abs.class"}) ||
      !Archive("two.jar", {"p/Shape.class"}) || !Archive("rt.jar", {"Only.class"}))
    GTEST_SKIP() << "python3 is not installed";
  TJavaSettings s;
  s.JavaCache = dir.filePath("cache");
  QDir().mkpath(s.JavaCache);
  s.JavaClasspathUser = dir.filePath("one.jar");
  const QString one = s.SearchClassInClasspath("Shape", dir.filePath("src/A.java"), "");
  ASSERT_FALSE(one.isEmpty());
  EXPECT_TRUE(one.startsWith(s.ClassCacheOf(dir.filePath("one.jar")) + "/"));
  QFile f(one);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Each entry holds its own name, which shows that the right one was unpacked.
  EXPECT_EQ(f.readAll(), QByteArray("bytes of p/Shape.class"));

  const QString two = s.ExtractClassFromJar(dir.filePath("two.jar"), "Shape");
  ASSERT_FALSE(two.isEmpty());
  // Both archives hold the same entry with the same bytes, so only the path can tell the results
  // apart.
  EXPECT_NE(two, one); // each archive has its own cache folder
  EXPECT_TRUE(s.PathForSystemClass(two));

  // Names that would leave the cache are refused.
  EXPECT_EQ(s.ExtractClassFromJar(dir.filePath("one.jar"), "escape"), QString());
  EXPECT_EQ(s.ExtractClassFromJar(dir.filePath("one.jar"), "abs"), QString());
  EXPECT_FALSE(QFile::exists(dir.filePath("escape.class")));
  // From the cache folder itself, the two steps up would end beside the test directory, not in it.
  EXPECT_FALSE(QFile::exists(QDir::cleanPath(dir.filePath("cache/../../escape.class"))));

  s.JavaClasspathUser = dir.filePath("rt.jar");
  // The archive does contain Only.class, so the empty result comes from passing over rt.jar and
  // not from a missing entry.
  EXPECT_EQ(s.SearchClassInClasspath("Only", dir.filePath("src/A.java"), ""), QString()); // never opened
  EXPECT_EQ(s.ExtractClassFromJar(Write("broken.jar", "not an archive"), "Shape"), QString());
}
