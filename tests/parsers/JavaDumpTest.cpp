// javadump, the Java import as a command, run on a small tree of packages.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include "common/TestDir.h"

namespace {
void write(const QString &path, const QByteArray &text) {
  QDir().mkpath(path.left(path.lastIndexOf(u'/')));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

QString javadump(const QString &folder, const QStringList &arguments) {
  QProcess p;
  p.setWorkingDirectory(folder);
  p.start(QStringLiteral(VEL_BINARY_DIR "/bin/javadump"), arguments);
  p.waitForFinished(-1);
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
  return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

// A file the list names relative to the working folder, and which another file of the list imports
// first, is the same file: its class stands once in the model, as with absolute names.
TEST(JavaDump, RelativeAndAbsoluteNamesGiveOneModel) {
  TTestDir dir;
  const QString root = dir.path();
  write(root + QStringLiteral("/src/app/Main.java"),
        "package app;\nimport lib.Helper;\npublic class Main { Helper h; }\n");
  write(root + QStringLiteral("/src/lib/Helper.java"),
        "package lib;\n/** Helps. */\npublic class Helper { void help() {} }\n");
  const QStringList relative{QStringLiteral("src/app/Main.java"), QStringLiteral("src/lib/Helper.java")};
  QStringList absolute;
  for (const QString &f : relative)
    absolute << root + u'/' + f;
  const QString fromRelative = javadump(root, QStringList{QStringLiteral("-f")} + relative);
  const QString fromAbsolute = javadump(QDir::rootPath(), QStringList{QStringLiteral("-f")} + absolute);
  EXPECT_EQ(fromRelative.toStdString(), fromAbsolute.toStdString());
  EXPECT_EQ(fromRelative.count(QStringLiteral("TOperation help ")), 1) << qPrintable(fromRelative);
}
