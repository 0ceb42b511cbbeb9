/*
 * Lets python's zipfile write and judge archives and gives the tests access to single bytes of the
 * records. MakeArchive, PythonListing and PythonCheck hand a script to python(), which starts it
 * through RunProgram and records a test failure when it exits with an error. The offset helpers
 * build on one another: the end record leads to the directory, a directory record to its local
 * header. A global test environment also switches the messages to English before the first test,
 * because many tests compare message texts.
 */
#include "ZipTestSupport.h"
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QtEndian>
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"
#include <gtest/gtest.h>

namespace ZipTest {

// An empty section counts as a failure and ends the function before SetFrom, so the texts in force
// stay as they were.
void UseEnglishTexts() {
  const IniFile english(QStringLiteral(VEL_FIXTURES "/../../languages/english.ini"));
  StringList common;
  english.ReadSectionValues(QStringLiteral("Common"), common);
  ASSERT_GT(common.Count(), 0);
  MessageTexts::SetFrom(common);
}

namespace {
// The archive tests read the component's messages in English, as the English language file
// gives them; the German built-in texts have their own test.
class EnglishTexts : public testing::Environment {
public:
  void SetUp() override { UseEnglishTexts(); }
  void TearDown() override { MessageTexts::SetFrom(StringList()); }
};
// The initialiser registers the environment before the tests start. googletest takes ownership of
// the object, so nothing here deletes it.
const testing::Environment *const englishTexts = testing::AddGlobalTestEnvironment(new EnglishTexts);
} // namespace

QString Program(const QString &name) {
  // The system's python first: the reference must not depend on a user's environment.
  if (name == QLatin1String("python3") && QFile::exists(QStringLiteral("/usr/bin/python3")))
    return QStringLiteral("/usr/bin/python3");
  return QStandardPaths::findExecutable(name);
}

// The answer -1 also stands for a program that crashed or did not end within two minutes.
// Comparing with 0 therefore covers every kind of failure.
int RunProgram(const QString &program, const QStringList &args, QByteArray *out, const QString &folder) {
  QProcess p;
  if (!folder.isEmpty())
    p.setWorkingDirectory(folder);
  p.setProcessChannelMode(QProcess::SeparateChannels);
  // The output goes to a file, read when the program has ended: a listing read from the pipe
  // came short once on a loaded machine although the program ended well.
  QTemporaryFile output;
  // The temporary file has to be opened first, because it gets its name on opening.
  if (out) {
    if (!output.open())
      return -1;
    p.setStandardOutputFile(output.fileName());
  }
  p.start(program, args);
  if (!p.waitForStarted() || !p.waitForFinished(120000))
    return -1;
  if (out) {
    output.seek(0);
    *out = output.readAll();
  }
  // The error output is kept apart from the result, so a warning cannot end up in a listing. It is
  // shown when the program reports a failure.
  const QByteArray err = p.readAllStandardError();
  if (p.exitCode() != 0 && !err.isEmpty())
    std::fprintf(stderr, "%s: %s\n", qPrintable(program), err.constData());
  return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {
// The arguments follow the script text, so the script finds the first one in sys.argv[1]. After a
// failure the output so far is still returned and the test goes on.
QByteArray python(const QString &script, const QStringList &args) {
  QByteArray out;
  const int rc = RunProgram(Program(QStringLiteral("python3")), QStringList{QStringLiteral("-c"), script} + args, &out);
  EXPECT_EQ(rc, 0) << script.toStdString();
  return out;
}
} // namespace

// The result tells whether python was found. An error inside the script is reported by python() as
// a test failure instead.
bool MakeArchive(const QString &path, const QList<Item> &items, const QByteArray &comment) {
  if (Program(QStringLiteral("python3")).isEmpty())
    return false;
  QJsonArray list;
  // The contents travel as Base64, because a JSON string cannot hold arbitrary bytes. The
  // attributes go as a double, which holds every 32-bit value exactly, and the script turns them
  // back into an integer.
  for (const Item &it : items)
    list.append(QJsonObject{{"name", it.name},
                            {"data", QString::fromLatin1(it.data.toBase64())},
                            {"deflate", it.deflate},
                            {"attr", double(it.attributes)},
                            {"level", it.level}});
  const QByteArray spec =
      QJsonDocument(QJsonObject{{"path", path}, {"comment", QString::fromLatin1(comment.toBase64())}, {"items", list}})
          .toJson();
  const QString specFile = path + QStringLiteral(".json");
  WriteFile(specFile, spec);
  python(QStringLiteral(R"(
import sys, json, base64, zipfile
spec = json.load(open(sys.argv[1]))
with zipfile.ZipFile(spec['path'], 'w') as z:
    for it in spec['items']:
        zi = zipfile.ZipInfo(it['name'], date_time=(2021, 6, 14, 10, 20, 30))
        zi.compress_type = zipfile.ZIP_DEFLATED if it['deflate'] else zipfile.ZIP_STORED
        zi.external_attr = int(it['attr'])
        level = None if it['level'] < 0 else it['level']
        z.writestr(zi, base64.b64decode(it['data']), compresslevel=level)
    z.comment = base64.b64decode(spec['comment'])
)"),
         {specFile});
  // The description lies beside the archive and is removed again, so it does not turn up in tests
  // that list the folder.
  QFile::remove(specFile);
  return true;
}

QStringList PythonListing(const QString &path) {
  const QByteArray out = python(QStringLiteral(R"(
import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    name = i.filename
    if not i.flag_bits & 0x800:
        try:
            name = i.orig_filename.encode('cp437').decode('utf-8') # valid UTF-8 without the flag
        except UnicodeDecodeError:
            pass # code page 437, as zipfile decodes it
    sys.stdout.buffer.write(('%s\t%d\t%d\t%08x\n' % (name, i.file_size, i.compress_size, i.CRC)).encode('utf-8'))
)"),
                                {path});
  // Each line ends with a line feed, so the empty piece behind the last one is dropped.
  return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The script catches its own exceptions and prints them. A damaged archive thus comes back as text
// to compare with "ok", and python still exits with 0.
QString PythonCheck(const QString &path) {
  const QByteArray out = python(QStringLiteral(R"(
import sys, zipfile
try:
    z = zipfile.ZipFile(sys.argv[1])
    bad = z.testzip()
    for i in z.infolist():
        z.read(i)
    print('ok' if bad is None else 'bad ' + bad)
except Exception as e:
    print('error', e)
)"),
                                {path});
  return QString::fromUtf8(out).trimmed();
}

// A file that cannot be opened is recorded as a failure and gives an empty array.
QByteArray ReadFile(const QString &path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

void WriteFile(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// Numbers in a zip file are little-endian and may lie at odd addresses, which the Qt functions
// allow for. There is no range check, so the caller must keep the whole number inside the array.
quint16 Get16(const QByteArray &b, qint64 at) { return qFromLittleEndian<quint16>(b.constData() + at); }
quint32 Get32(const QByteArray &b, qint64 at) { return qFromLittleEndian<quint32>(b.constData() + at); }
void Put16(QByteArray &b, qint64 at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void Put32(QByteArray &b, qint64 at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }

// The search runs from the end, where this record stands; without one the answer is -1.
qint64 EndRecordOffset(const QByteArray &zip) { return zip.lastIndexOf(QByteArray("PK\x05\x06", 4)); }

// The directory's start is at offset 16 of the end record. Each record takes 46 bytes plus name,
// extra field and comment, so one named a.txt with neither of the others takes 51, and index 1
// lies 51 bytes further on. The index must be below the entry count.
qint64 CentralRecordOffset(const QByteArray &zip, int index) {
  qint64 at = Get32(zip, EndRecordOffset(zip) + 16);
  for (int i = 0; i < index; ++i)
    at += 46 + Get16(zip, at + 28) + Get16(zip, at + 30) + Get16(zip, at + 32);
  return at;
}

quint32 LocalHeaderOffset(const QByteArray &zip, int index) { return Get32(zip, CentralRecordOffset(zip, index) + 42); }

// Exceptions of other types pass through to the test framework.
QString MessageOf(const std::function<void()> &call) {
  try {
    call();
  } catch (const Exception &e) {
    return e.Message;
  }
  return {};
}

// The folder must be given without a slash at its end, since one more character than its length is
// cut off: "/t/x/a" below "/t" becomes "x/a". Folders get a slash at the end to tell them from
// files.
QStringList TreeOf(const QString &folder) {
  QStringList files;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    files.append(it.filePath().mid(folder.size() + 1) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString()));
  }
  files.sort();
  return files;
}

} // namespace ZipTest
