/*
 * Checks the update schedule, the comparison and verification of releases, and the cache of help
 * pages. The schedule tests turn dates into month weeks and back, step to the next check and
 * decide whether it is due. The version tests parse small texts and compare them with a built
 * release, then check an archive by digest and signature. The help tests map names to cache paths
 * and fetch pages through a download callback or out of a compiled help file. Each test makes its
 * own data and works in a temporary folder when it needs files.
 */
#include "platform/DateTime.h"
#include "update/HelpCache.h"
#include "update/UpdateSchedule.h"
#include "update/VersionFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include "common/TestDir.h"
#include <gtest/gtest.h>

#include "tests/common/TestReleaseKey.h"

using namespace UpdateSchedule;

TEST(UpdateSchedule, MonthWeekCalendarRoundTrips) {
  // 2026-12-31 is a Thursday: its week is week 5 of December; 2027-01-01 (Friday) is in the same week.
  const struct {
    QDate date;
    MonthWeek mw;
  } cases[] = {
      {{2026, 12, 31}, {2026, 12, 5, 4}}, {{2027, 1, 1}, {2026, 12, 5, 5}},
      {{2026, 12, 28}, {2026, 12, 5, 1}}, {{2027, 1, 4}, {2027, 1, 1, 1}},
      {{2026, 12, 16}, {2026, 12, 3, 3}}, {{2026, 6, 1}, {2026, 6, 1, 1}}, // its Thursday, 4 June, is the month's first
  };
  // A week belongs to the month that holds its Thursday, and days count from Monday as 1.
  // 2026-12-16 is a Wednesday; its Thursday, the 17th, is the third of December, so the result is
  // week 3, day 3. The year follows the Thursday as well, which is why 2027-01-01 decodes to 2026.
  for (const auto &c : cases) {
    const MonthWeek got = Decode(c.date);
    EXPECT_EQ(got.year, c.mw.year) << c.date.toString().toStdString();
    EXPECT_EQ(got.month, c.mw.month) << c.date.toString().toStdString();
    EXPECT_EQ(got.week, c.mw.week) << c.date.toString().toStdString();
    EXPECT_EQ(got.day, c.mw.day) << c.date.toString().toStdString();
    EXPECT_EQ(Encode(got), c.date);
  }
  // Every day of two years decodes and encodes to itself.
  for (QDate d(2026, 1, 1); d < QDate(2028, 1, 1); d = d.addDays(1))
    ASSERT_EQ(Encode(Decode(d)), d) << d.toString().toStdString();
}

TEST(UpdateSchedule, NextCheckSteps) {
  // The weekly and monthly steps land on a Monday. From 2026-12-15 the monthly one looks for week
  // 1 of January: its Thursday is the 7th, so the check falls on the 4th. EveryStart answers the
  // day itself.
  const struct {
    int schedule;
    QDate today, next;
  } cases[] = {
      {Weekly, {2026, 12, 9}, {2026, 12, 14}}, // Wednesday of week 2 -> Monday of week 3
      {Daily, {2026, 12, 13}, {2026, 12, 14}}, // Sunday -> Monday of the next week
      {Daily, {2026, 12, 15}, {2026, 12, 16}},
      {Monthly, {2026, 12, 15}, {2027, 1, 4}},   // Monday of week 1 of January
      {Monthly, {2024, 12, 10}, {2024, 12, 30}}, // week 1 of January 2025 begins in December
      {Weekly, {2026, 12, 30}, {2027, 1, 4}},    // after week 5 comes the next month
      {EveryStart, {2026, 12, 15}, {2026, 12, 15}},
  };
  for (const auto &c : cases)
    EXPECT_EQ(NextCheck(c.schedule, c.today), c.next) << c.today.toString().toStdString();
}

TEST(UpdateSchedule, WhenTheCheckAtStartRuns) {
  const QDate today(2026, 12, 15);
  // The second argument is the number of the day the next check is planned for, with -1 for none.
  // Never and EveryStart ignore it. Weekly is due without a plan and from the planned day on, but
  // not the day before.
  EXPECT_FALSE(IsDue(Never, -1, today));
  EXPECT_FALSE(IsDue(Never, DayNumber(today) - 10, today));
  EXPECT_TRUE(IsDue(EveryStart, DayNumber(today) + 10, today));
  EXPECT_TRUE(IsDue(Weekly, -1, today));
  EXPECT_TRUE(IsDue(Weekly, DayNumber(today), today));
  EXPECT_FALSE(IsDue(Weekly, DayNumber(today) + 1, today));
}

TEST(VersionFile, ComparesTokensNotLocalisedText) {
  // The release the texts are compared with is 1.02 of this date. A higher version is newer and a
  // lower one is not, whatever its date; with equal versions the later date decides. A Token line
  // takes precedence over the first line, and its key is read without regard to case or blanks.
  const QDate built(2020, 12, 20);
  const struct {
    const char *text;
    bool newer;
  } cases[] = {
      {"1.02 vom 20.12.2020\nNotes\n", false},
      {"1.02 vom 2020-12-20\n", false}, // another date format, same release
      {"1.02 from 12/20/2020\n", false},
      {"1.03 vom 01.02.2021\n", true},
      {"1.02 vom 21.12.2020\n", true},
      {"Velmora 1.02\nToken: 1.02 2020-12-20\n", false},
      {"Velmora 1.02\nToken: 1.02 2020-12-21\n", true},
      {"Velmora 1.01\nToken: 1.01 2027-01-01\n", false}, // an older release, however late
      {"1.02 vom 19.12.2020\n", false},
      {"1.10 vom 01.01.2021\n", true}, // numbers, not text: 1.10 is after 1.9
      {"Velmora\r\ntoken :  1.03   2021-02-01\r\n", true},
      {"<html>404</html>\n", true}, // an answer that is no version file counts as one
      {"", false},
      {"\n\n", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(IsNewerVersion(VersionFile::Parse(QString::fromUtf8(c.text)), "1.02", built), c.newer) << c.text;
}

TEST(VersionFile, ArchiveIsCheckedByDigestAndSignature) {
  TTestDir dir;
  const QString archive = dir.filePath("velmora.zip");
  QFile f(archive);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("PK archive bytes");
  f.close();
  const QByteArray digest = QCryptographicHash::hash("PK archive bytes", QCryptographicHash::Sha256);
  // Two separate key pairs: signer stands for the release key, other for one whose signatures must
  // be refused.
  TestReleaseKey signer, other;
  // Builds a version file around a signature and a digest. The token can be replaced on its own,
  // which gives a file whose signature was made for a different version or date.
  const auto file = [&](const QByteArray &sig, const QByteArray &dig, const char *token = "1.03 2021-02-01") {
    return VersionFile::Parse("1.03 vom 01.02.2021\nToken: " + QString::fromLatin1(token) +
                              "\nSHA256: " + QString::fromLatin1(dig.toHex()) +
                              "\nSignature: " + QString::fromLatin1(sig.toBase64()) + "\n");
  };
  const QByteArray release = SignedUpdateText("1.03 2021-02-01", digest);
  // An empty answer means the archive is accepted, any other text that it is refused. The
  // signature covers the token together with the digest.
  EXPECT_EQ(VerifyArchive(archive, file(signer.Sign(release), digest), signer.Public()), "");
  EXPECT_NE(VerifyArchive(archive, file(other.Sign(release), digest), signer.Public()), "");
  QByteArray wrong = digest;
  // One flipped bit is enough for a different digest. It is signed correctly here, so the
  // signature holds and only the comparison with the archive's own digest can refuse it.
  wrong[0] = char(wrong[0] ^ 1);
  EXPECT_NE(
      VerifyArchive(archive, file(signer.Sign(SignedUpdateText("1.03 2021-02-01", wrong)), wrong), signer.Public()),
      "");
  // The digest alone signed, or the release's signature under another version or date: refused.
  EXPECT_NE(VerifyArchive(archive, file(signer.Sign(digest), digest), signer.Public()), "");
  EXPECT_NE(VerifyArchive(archive, file(signer.Sign(release), digest, "1.04 2021-02-01"), signer.Public()), "");
  EXPECT_NE(VerifyArchive(archive, file(signer.Sign(release), digest, "1.03 2021-03-01"), signer.Public()), "");
  // The file as a server on Windows writes it: CR LF, blanks before the colons.
  const VersionFile crlf = VersionFile::Parse(
      "1.03 vom 01.02.2021\r\nToken : 1.03 2021-02-01\r\nsha256 : " + QString::fromLatin1(digest.toHex()) +
      "\r\nSignature :  " + QString::fromLatin1(signer.Sign(release).toBase64()) + "\r\n");
  // The parsed digest holds the raw bytes, not the hexadecimal digits of the file.
  EXPECT_EQ(crlf.sha256, digest);
  EXPECT_EQ(crlf.token, "1.03 2021-02-01");
  EXPECT_EQ(VerifyArchive(archive, crlf, signer.Public()), "");
  EXPECT_NE(VerifyArchive(archive, VersionFile::Parse("1.03 vom 01.02.2021\n"), signer.Public()), "");
  EXPECT_NE(VerifyArchive(archive, file(signer.Sign(digest), digest), "short"), "");
}

TEST(HelpCache, CachePathsStayInTheCache) {
  const QString cache = "/c";
  // Scheme, host, query and fragment of an address are dropped and the path is put below the
  // cache; without a path it is index.html. For a help file the part after ".chm" counts, with
  // backslashes turned into slashes. A path that climbs out with "..", or a local file that is no
  // ".chm", gives an empty answer.
  const struct {
    const char *name, *path;
  } cases[] = {
      {"https://www.example.org/fach/informatik/velmd.html?x=1#a", "/c/fach/informatik/velmd.html"},
      {"http://www.example.org/", "/c/index.html"},
      {"http://www.example.org", "/c/index.html"},
      {"https://www.example.org/a/../../etc/passwd", ""},
      {"/usr/share/doc/help.chm\\html\\page.htm", "/c/html/page.htm"},
      {"/x/help.chm\\..\\..\\evil", ""},
      {"/x/help.txt", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(HelpCache::CachePathFor(cache, c.name), c.path) << c.name;
}

TEST(HelpCache, LocalFilesAndDownloadedPages) {
  TTestDir dir;
  QString local = dir.filePath("page.html");
  QFile(local).open(QIODevice::WriteOnly);
  int downloads = 0;
  // Takes the place of the network: it counts the calls and writes a small page. QFile does not
  // create folders, so the folder cache/doku has to exist by the time this is called.
  const auto download = [&downloads](const QString &, const QString &file) {
    ++downloads;
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write("page") > 0;
  };
  // The name is passed by reference and may be rewritten. A local file keeps its name and needs no
  // download.
  QString name = local;
  EXPECT_TRUE(HelpCache::GlobalFileExists(name, false, dir.filePath("cache"), download));
  EXPECT_EQ(name, local);
  EXPECT_EQ(downloads, 0);
  QString url = "https://www.example.org/doku/page.html";
  EXPECT_TRUE(HelpCache::GlobalFileExists(url, true, dir.filePath("cache"), download));
  EXPECT_EQ(url, "https://www.example.org/doku/page.html");
  EXPECT_EQ(downloads, 1);
  EXPECT_TRUE(QFile::exists(dir.filePath("cache/doku/page.html")));
  QString empty;
  EXPECT_FALSE(HelpCache::GlobalFileExists(empty, false, dir.filePath("cache"), download));
}

TEST(HelpCache, PagesAreReadOutOfCompiledHelp) {
  const QString chmcmd = QStandardPaths::findExecutable("chmcmd");
  if (chmcmd.isEmpty())
    GTEST_SKIP() << "chmcmd is not installed";
  TTestDir dir;
  QDir().mkpath(dir.filePath("html"));
  QFile page(dir.filePath("html/page.htm"));
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  // The literal is split because "e" is a hexadecimal digit: written together, it would be read as
  // part of the \xdf escape. The page is stored in Windows-1252, where the two bytes are "ü" and
  // "ß", and has to come back as the same letters.
  page.write("<html><body>Gr\xfc\xdf"
             "e</body></html>"); // Windows-1252
  page.close();
  QFile project(dir.filePath("help.hhp"));
  ASSERT_TRUE(project.open(QIODevice::WriteOnly));
  project.write(
      "[OPTIONS]\r\nCompiled file=help.chm\r\nDefault topic=html/page.htm\r\n\r\n[FILES]\r\nhtml/page.htm\r\n");
  project.close();
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.start(chmcmd, {"help.hhp"});
  ASSERT_TRUE(p.waitForFinished(30000));
  ASSERT_TRUE(QFile::exists(dir.filePath("help.chm"))) << p.readAll().toStdString();

  const QString chm = dir.filePath("help.chm");
  // Only this form is read: the help file, a backslash, and the page's path with backslashes. A
  // slash inside the path, the "::/" form, an unknown page and a missing help file all give an
  // empty text.
  EXPECT_EQ(ReadFileFromCHM(chm + "\\html\\page.htm"), QString::fromUtf8("<html><body>Grüße</body></html>"));
  EXPECT_EQ(ReadFileFromCHM(chm + "\\html/page.htm"), "");
  EXPECT_EQ(ReadFileFromCHM(chm + "::/html/page.htm"), "");
  EXPECT_EQ(ReadFileFromCHM(chm + "\\html\\none.htm"), "");
  EXPECT_EQ(ReadFileFromCHM(dir.filePath("none.chm") + "\\html\\page.htm"), "");

  QString name = chm + "\\html\\page.htm";
  // No download function is passed, since the page comes out of the help file. Unlike a local
  // page, the name is rewritten to the copy in the cache.
  EXPECT_TRUE(HelpCache::GlobalFileExists(name, false, dir.filePath("cache"), {}));
  EXPECT_EQ(name, dir.filePath("cache/html/page.htm"));
  // A cached page is not read again: the help file may even be gone.
  QFile::remove(chm);
  // The first call replaced the name by the cache path, so it has to be set again to ask for the
  // page in the help file.
  name = chm + "\\html\\page.htm";
  EXPECT_TRUE(HelpCache::GlobalFileExists(name, false, dir.filePath("cache"), {}));
}
