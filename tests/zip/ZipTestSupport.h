#pragma once
// Helpers of the archive tests: archives made by python's zipfile (the reference writer and
// reader), byte patches, outside programs, and small file chores.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include "common/TestDir.h"
#include <functional>

namespace ZipTest {

struct Item {
  QString name;
  QByteArray data;
  bool deflate = true;
  quint32 attributes = 0; // external attributes
  int level = -1;         // deflate level, -1 python's default
};

// The program on PATH, empty when it is missing.
QString Program(const QString &name);
// Runs a program; answers its exit code (-1 when it did not run) and its standard output.
int RunProgram(const QString &program, const QStringList &args, QByteArray *out = nullptr, const QString &folder = {});
// Writes an archive with python's zipfile; false when python is missing.
bool MakeArchive(const QString &path, const QList<Item> &items, const QByteArray &comment = {});
// python's view of an archive: one line an entry, "name<TAB>size<TAB>compressed<TAB>crc8hex".
QStringList PythonListing(const QString &path);
// python's zipfile.testzip plus a read of every entry, which also compares local and central
// names: "ok" or the error.
QString PythonCheck(const QString &path);

QByteArray ReadFile(const QString &path);
void WriteFile(const QString &path, const QByteArray &bytes);
// Offsets of the records in an archive.
qint64 EndRecordOffset(const QByteArray &zip);
qint64 CentralRecordOffset(const QByteArray &zip, int index);
quint32 LocalHeaderOffset(const QByteArray &zip, int index);
void Put16(QByteArray &bytes, qint64 at, quint16 value);
void Put32(QByteArray &bytes, qint64 at, quint32 value);
quint16 Get16(const QByteArray &bytes, qint64 at);
quint32 Get32(const QByteArray &bytes, qint64 at);
// The message of the failure the call raises, empty when it raises none.
QString MessageOf(const std::function<void()> &call);
// Every file below a folder, relative, sorted.
QStringList TreeOf(const QString &folder);
// The messages of the English language file's [Common] section (every archive test speaks English).
void UseEnglishTexts();

} // namespace ZipTest

#include <ostream>
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

#define VEL_NEED_PYTHON()                                                                                              \
  do {                                                                                                                 \
    if (ZipTest::Program(QStringLiteral("python3")).isEmpty())                                                         \
      GTEST_SKIP() << "python3 is not installed";                                                                      \
  } while (0)
