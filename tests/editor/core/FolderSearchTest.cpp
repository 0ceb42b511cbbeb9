// Search in folders: which files the mask takes, the walk, replacing that writes only changed
// files in their own form, and hit counts over the Free Pascal sources against grep.
#include "common/OddNamedFile.h"
#include "editor/core/TFolderSearch.h"
#include "util/SourceFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QStandardPaths>
#include "common/TestDir.h"

#include <algorithm>
#include <sys/stat.h>

namespace {

TEST(FolderSearch, MaskTakesExtensionsThatOccurInIt) {
  const struct {
    const char *mask, *file;
    bool taken;
  } cases[] = {
      {"", "a.pas", true},
      {"", "a.PA", true},
      {"", "a.p", true},
      {"", "a.java", false},
      {"*.pas;*.java", "A.JAVA", true},
      {"*.pas;*.java", "a.jav", true},
      {"*.pas", "a.txt", false},
      {"*.*", "Makefile", true},
      {"*.pas", "Makefile", false},
      {" *.txt ", "x.TXT", true},
      {"", "unit.pp", true},
      {"", "prog.lpr", true},
      {"", "prog.DPR", true},
      {"", "a.inc", true},
  };
  for (const auto &c : cases)
    EXPECT_EQ(
        TFolderSearch::MatchesMask(QString::fromUtf8(c.file), TFolderSearch::NormalizedMask(QString::fromUtf8(c.mask))),
        c.taken)
        << c.mask << " " << c.file;
}

void write(const QString &path, const QByteArray &bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

QByteArray read(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

struct Tree : ::testing::Test {
  TTestDir tmp;
  QString root;
  QStringList searched;
  int hits = 0;
  void SetUp() override { root = tmp.path() + QStringLiteral("/root"); }
  int Run(const char *search, bool regEx, bool replace = false, const char *replaceText = "", bool subdirs = true,
          const char *mask = "*.*", const QString &folder = QString()) {
    TGrepParams p;
    p.Replace = replace;
    p.ReplaceText = QString::fromUtf8(replaceText);
    TFolderSearch s(TSearchPattern(QString::fromUtf8(search), regEx, true), p);
    s.Threads = 3;
    s.OnFile = [this](const TGrepFileResult &r) {
      searched << QDir(root).relativeFilePath(r.FileName);
      hits += int(r.Hits.size());
    };
    return s.Run(folder.isNull() ? root : folder, QString::fromUtf8(mask), subdirs);
  }
};

TEST_F(Tree, WalksSubfoldersButNoLinks) {
  write(root + QStringLiteral("/a.pas"), "x\n");
  write(root + QStringLiteral("/sub/b.pas"), "x x\nx\n");
  write(root + QStringLiteral("/sub/c.txt"), "x\n");
  write(tmp.path() + QStringLiteral("/outside/d.pas"), "x\n");
  ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside"), root + QStringLiteral("/link")));
  ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/loop")));
  ASSERT_TRUE(QFile::link(tmp.path() + QStringLiteral("/outside/d.pas"), root + QStringLiteral("/e.pas")));

  EXPECT_EQ(Run("x", false, false, "", true, "*.pas"), 2);
  searched.sort();
  EXPECT_EQ(searched, QStringList({"a.pas", "sub/b.pas"}));
  EXPECT_EQ(hits, 3); // one per line

  searched.clear();
  hits = 0;
  EXPECT_EQ(Run("x", true, false, "", false, "*.pas"), 1);
  EXPECT_EQ(hits, 1);
}

// Files come in the order of their paths, whatever order the disk keeps them in; a folder's
// files and sub-folders mix by name, as in a sorted listing.
TEST_F(Tree, FilesComeInTheOrderOfTheirPaths) {
  QStringList expected;
  for (int i = 30; i >= 1; --i) {
    const QString name = QStringLiteral("f%1.pas").arg(i, 2, 10, QLatin1Char('0'));
    write(root + u'/' + name, "x\n");
    expected << name;
  }
  for (const char *name : {"m/z.pas", "m/a.pas", "b/q.pas", "z/k/a.pas"}) {
    write(root + u'/' + QString::fromLatin1(name), "x\n");
    expected << QString::fromLatin1(name);
  }
  expected.sort();
  EXPECT_EQ(Run("x", false, false, "", true, "*.pas"), expected.size());
  EXPECT_EQ(searched, expected);
}

// The walk goes on on several threads, a part of the tree each (the folders below the root, or
// below its folders where it has few): the files still come in the order of their paths,
// whether the parts are given files or folders walked, and however deep the tree goes.
TEST_F(Tree, AWalkInPartsKeepsTheOrderOfThePaths) {
  for (const int topFolders : {3, 40}) {
    SCOPED_TRACE(topFolders);
    QDir(root).removeRecursively();
    searched.clear();
    QStringList expected;
    const auto add = [&](const QString &path) {
      write(root + u'/' + path, "x\n");
      expected << path;
    };
    add(QStringLiteral("a.pas"));
    add(QStringLiteral("z.pas"));
    for (int t = 0; t < topFolders; ++t) {
      const QString top = QStringLiteral("t%1").arg(t);
      add(top + QStringLiteral(".pas")); // beside its folder, before it
      add(top + QStringLiteral("/a.pas"));
      for (int m = 0; m < 4; ++m) {
        const QString mid = top + QStringLiteral("/m%1").arg(m);
        add(mid + QStringLiteral("/b.pas"));
        if (m % 2 == 0)
          add(mid + QStringLiteral("/deep/er/c.pas"));
        add(mid + QStringLiteral("-after.pas"));
      }
    }
    expected.sort();
    EXPECT_EQ(Run("x", false), expected.size());
    EXPECT_EQ(searched, expected);
  }
}

// The walk sorts each folder, a sub-folder by its name and "/": names that a folder's name
// begins, characters below "/", and names beyond ASCII, whose order is that of their UTF-16.
TEST_F(Tree, EachFolderSortedGivesTheOrderOfTheWholePaths) {
  QStringList expected;
  for (const char *name : {"a.pas",
                           "a-b.pas",
                           "a/x.pas",
                           "a/\xC3\xA4.pas",
                           "a0.pas",
                           "ab/c.pas",
                           "a b.pas",
                           "Z.pas",
                           "a.pas.pas",
                           "\xC3\xA4.pas",
                           "\xF0\x9F\x98\x80.pas",
                           "\xEF\xBC\x81.pas",
                           "\xEF\xBC\x81/a.pas",
                           "\xF0\x9F\x98\x80/b.pas",
                           "ascii/k.pas",
                           "ascii/k-1.pas",
                           "ascii/k/z.pas",
                           "ascii/k.pas.pas",
                           "ascii/k0.pas",
                           "ascii/k k.pas",
                           "ascii/K.pas"}) {
    const QString path = QString::fromUtf8(name);
    write(root + u'/' + path, "x\n");
    expected << path;
  }
  expected.sort();
  EXPECT_EQ(Run("x", false), expected.size());
  EXPECT_EQ(searched, expected);
}

TEST_F(Tree, WithoutCaseTheBytesLookAheadMissesNothing) {
  write(root + QStringLiteral("/a.pas"), "x NeEdLe\n");
  write(root + QStringLiteral("/b.pas"), "nothing\n");
  write(root + QStringLiteral("/kelvin.pas"), "\xE2\x84\xAA"
                                              "elvin\n"); // the Kelvin sign folds to k
  write(root + QStringLiteral("/utf16.pas"), QByteArray("\xFF\xFEn\0e\0e\0d\0l\0e\0", 14));
  for (const char *search : {"needle", "KELVIN"}) {
    TFolderSearch s(TSearchPattern(QString::fromLatin1(search), false, false), TGrepParams());
    QStringList found;
    s.OnFile = [&](const TGrepFileResult &r) {
      if (!r.Hits.isEmpty())
        found << QFileInfo(r.FileName).fileName();
    };
    s.Run(root, QStringLiteral("*.pas"), true);
    found.sort();
    EXPECT_EQ(found, QString::fromLatin1(search) == QLatin1String("needle") ? QStringList({"a.pas", "utf16.pas"})
                                                                            : QStringList({"kelvin.pas"}))
        << search;
  }
}

TEST_F(Tree, AnEmptyFolderSearchesNothing) {
  write(QDir::currentPath() + QStringLiteral("/never-searched.tmp"), "");
  QFile::remove(QDir::currentPath() + QStringLiteral("/never-searched.tmp"));
  for (const QString &folder : {QString(), QStringLiteral("  ")})
    EXPECT_EQ(Run("x", false, true, "y", true, "*.*", folder), 0);
  EXPECT_TRUE(searched.isEmpty());
}

TEST_F(Tree, ReplacingWritesOnlyChangedFilesInTheirOwnForm) {
  struct File {
    const char *name;
    QByteArray before, after; // after empty: left alone
  } files[] = {
      {"ansi.pas", QByteArray("\tx := 'K\xE4se';\r\nx\n", 17), QByteArray("\tyy := 'K\xE4se';\r\nyy\n", 19)},
      {"bom.pas", "\xEF\xBB\xBFx\r\n", "\xEF\xBB\xBFyy\r\n"},
      {"utf16be.pas", QByteArray("\xFE\xFF\0x\0\n", 6), QByteArray("\xFE\xFF\0y\0y\0\n", 8)},
      {"utf16le.pas", QByteArray("\xFF\xFEx\0\r\0", 6), QByteArray("\xFF\xFEy\0y\0\r\0", 8)},
      {"Makefile.pas", "all:\n\techo z\n", ""},
      {"binary.pas", QByteArray("\0\1\2z", 4), ""},
  };
  for (const File &f : files)
    write(root + u'/' + QString::fromLatin1(f.name), f.before);
  const QDateTime old = QDateTime::currentDateTime().addDays(-1);
  for (const File &f : files) {
    QFile file(root + u'/' + QString::fromLatin1(f.name));
    file.open(QIODevice::ReadWrite);
    file.setFileTime(old, QFileDevice::FileModificationTime);
  }
  EXPECT_EQ(Run("x", false, true, "yy"), int(std::size(files)));
  for (const File &f : files) {
    const QString path = root + u'/' + QString::fromLatin1(f.name);
    EXPECT_EQ(read(path), f.after.isEmpty() ? f.before : f.after) << f.name;
    EXPECT_EQ(QFileInfo(path).lastModified() == old, f.after.isEmpty()) << f.name;
  }
}

// A file whose name is no UTF-8 is found and shown with its odd bytes, and a replacement leaves
// it as it is, with an error that names it, never writing a file of another name beside it.
TEST_F(Tree, ANameThatIsNoUtf8IsShownAndNeverWritten) {
  write(root + QStringLiteral("/good.pas"), "x := 1;\n");
  const OddNamedFile odd(root, "bad\xFF\xFEname.pas", "x := 2;\n");
  ASSERT_TRUE(odd.made);
  const QByteArray &bad = odd.path;
  const QString shown = root + QStringLiteral("/bad\\xFF\\xFEname.pas");
  for (const int threads : {1, 3}) {
    for (const bool replace : {false, true}) {
      QList<TGrepFileResult> results;
      TGrepParams p;
      p.Replace = replace;
      p.ReplaceText = QStringLiteral("y");
      TFolderSearch s(TSearchPattern(QStringLiteral("x"), false, true), p);
      s.Threads = threads;
      s.OnFile = [&](TGrepFileResult &r) { results << r; };
      EXPECT_EQ(s.Run(root, QStringLiteral("*.pas"), true), 2);
      const std::string what = "threads=" + std::to_string(threads) + " replace=" + std::to_string(replace);
      const auto found =
          std::find_if(results.cbegin(), results.cend(), [&](const TGrepFileResult &r) { return r.Unnamed; });
      ASSERT_NE(found, results.cend()) << what;
      EXPECT_EQ(found->FileName, shown) << what;
      EXPECT_EQ(found->Hits.size(), 1) << what;
      EXPECT_EQ(found->Error.contains(shown), replace) << found->Error.toStdString();
      struct stat st;
      ASSERT_EQ(::stat(bad.constData(), &st), 0);
      EXPECT_EQ(st.st_size, 8) << what; // untouched
      // nothing beside it under the name Qt makes of it, nor under the shown one
      EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(bad))) << what;
      EXPECT_FALSE(QFileInfo::exists(shown)) << what;
    }
  }
  EXPECT_EQ(read(root + QStringLiteral("/good.pas")), "y := 1;\n");
}

TEST_F(Tree, AbortingStopsAfterTheFileInHand) {
  for (const char *name : {"a.pas", "b.pas", "c.pas", "d.pas"})
    write(root + u'/' + QString::fromLatin1(name), "x\n");
  for (int threads : {1, 3}) {
    TFolderSearch s(TSearchPattern(QStringLiteral("x"), false, true), TGrepParams());
    s.Threads = threads;
    int files = 0, polls = 0;
    s.OnFile = [&](const TGrepFileResult &) { ++files; };
    s.Aborted = [&] { return ++polls >= 1; };
    const int searched = s.Run(root, QStringLiteral("*.pas"), true);
    EXPECT_EQ(searched, files) << threads;
    // One thread stops right after the first file; workers may stop before it is handed over.
    EXPECT_EQ(files, threads == 1 ? 1 : std::min(files, 1)) << threads;
    EXPECT_GE(polls, 1);
  }
}

// Replacing and aborting: the files rewritten on disk are exactly those handed over as
// changed, however far the workers had read ahead.
TEST_F(Tree, AnAbortedReplaceWritesOnlyTheFilesItReported) {
  const int total = 300;
  for (int threads : {1, 4}) {
    for (int i = 0; i < total; ++i)
      write(root + QStringLiteral("/f%1.pas").arg(i, 3, 10, QLatin1Char('0')), "x\n");
    TGrepParams p;
    p.Replace = true;
    p.ReplaceText = QStringLiteral("y");
    TFolderSearch s(TSearchPattern(QStringLiteral("x"), false, true), p);
    s.Threads = threads;
    QSet<QString> reported;
    int handed = 0;
    s.OnFile = [&](const TGrepFileResult &r) {
      ++handed;
      if (r.Changed && r.Error.isEmpty())
        reported << QFileInfo(r.FileName).fileName();
    };
    // The abort comes after a few files, once the workers had time to run ahead.
    s.Aborted = [&] {
      if (handed < 3)
        return false;
      QThread::msleep(50);
      return true;
    };
    const int searched = s.Run(root, QStringLiteral("*.pas"), false);
    QSet<QString> changed;
    for (const QString &name : QDir(root).entryList(QDir::Files))
      if (read(root + u'/' + name) != "x\n")
        changed << name;
    EXPECT_EQ(searched, handed) << threads;
    EXPECT_GE(handed, 3) << threads;
    EXPECT_LT(handed, total) << threads;
    EXPECT_EQ(changed, reported) << threads;
  }
}

TEST_F(Tree, OpenEditorsAreSearchedInsteadOfTheirFiles) {
  write(root + QStringLiteral("/a.pas"), "x\n");
  TGrepParams p;
  p.Replace = true;
  p.ReplaceText = QStringLiteral("z");
  TFolderSearch s(TSearchPattern(QStringLiteral("y"), false, true), p);
  QString changed;
  s.OpenText = [&](const QString &path, QString &text) {
    if (!path.endsWith(QLatin1String("a.pas")))
      return false;
    text = QStringLiteral("y y");
    return true;
  };
  s.SetOpenText = [&](const QString &, const QString &text) { changed = text; };
  int files = 0;
  s.OnFile = [&](const TGrepFileResult &r) { files += r.OpenText && r.Hits.size() == 1; };
  s.Run(root, QStringLiteral("*.pas"), true);
  EXPECT_EQ(files, 1);
  EXPECT_EQ(changed, QStringLiteral("z z"));
  EXPECT_EQ(read(root + QStringLiteral("/a.pas")), QByteArray("x\n")) << "not saved";
}

// ---------------------------------------------------------------- grepdump

struct Dumped {
  int status;
  QStringList lines;
  QString error;
};

Dumped grepdump(const QStringList &arguments) {
  QProcess p;
  p.start(QStringLiteral(VEL_BINARY_DIR "/bin/grepdump"), arguments);
  p.waitForFinished(-1);
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts),
          QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

// The folder search as a command: every hit as "path:line:column:text" in the order of the
// paths, or the hits of each file; the options as the dialog has them.
TEST_F(Tree, GrepdumpPrintsTheHitsOfTheSearch) {
  write(root + QStringLiteral("/a.pas"), "x TList y\nTListe\n");
  write(root + QStringLiteral("/sub/b.pas"), "TLIST\nno\n");
  write(root + QStringLiteral("/c.txt"), "\xC3\xA4 TList\n");
  const QString a = root + QStringLiteral("/a.pas"), b = root + QStringLiteral("/sub/b.pas"),
                c = root + QStringLiteral("/c.txt");
  const Dumped plain = grepdump({QStringLiteral("TList"), root});
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.lines,
            (QStringList{a + ":1:3:x TList y", a + ":2:1:TListe", c + QString::fromUtf8(":1:3:\xC3\xA4 TList")}));
  EXPECT_EQ(plain.error, QStringLiteral("3 hits in 2 of 3 files"));
  EXPECT_EQ(grepdump({QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("tlist"), root}).lines,
            (QStringList{a + ":2", c + ":1", b + ":1"}));
  EXPECT_EQ(grepdump({QStringLiteral("-m"), QStringLiteral("*.pas"), QStringLiteral("-n"), QStringLiteral("-c"),
                      QStringLiteral("-i"), QStringLiteral("tlist"), root})
                .lines,
            QStringList{a + ":2"});
  EXPECT_EQ(grepdump({QStringLiteral("-w"), QStringLiteral("-c"), QStringLiteral("TList"), root}).lines,
            (QStringList{a + ":1", c + ":1"}));
  EXPECT_EQ(grepdump({QStringLiteral("-x"), QStringLiteral("-c"), QStringLiteral("T(L|l)ist\\b"), root}).lines,
            (QStringList{a + ":1", c + ":1"}));
  const Dumped none = grepdump({QStringLiteral("absent"), root});
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.lines.isEmpty());
  const Dumped bad = grepdump({QStringLiteral("-x"), QStringLiteral("("), root});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.error.startsWith(QStringLiteral("grepdump: "))) << bad.error.toStdString();
  EXPECT_EQ(grepdump({QStringLiteral("TList")}).status, 2);
}

// ---------------------------------------------------------------- against grep

const QString kFpc = QStringLiteral("/usr/share/fpcsrc");

qint64 grepCount(const QStringList &arguments, bool countLines) {
  QProcess p;
  p.setWorkingDirectory(kFpc);
  p.start(QStringLiteral("grep"), arguments);
  p.waitForFinished(-1);
  const QByteArray out = p.readAllStandardOutput();
  if (countLines)
    return out.count('\n');
  qint64 sum = 0;
  for (const QByteArray &line : out.split('\n'))
    if (const qsizetype colon = line.lastIndexOf(':'); colon >= 0)
      sum += line.mid(colon + 1).toLongLong();
  return sum;
}

qint64 ourCount(const QString &search, bool regEx) {
  TFolderSearch s(TSearchPattern(search, regEx, true), TGrepParams());
  qint64 hits = 0;
  s.OnFile = [&](const TGrepFileResult &r) { hits += r.Hits.size(); };
  s.Run(kFpc, QStringLiteral("*.*"), true);
  return hits;
}

TEST(FreePascalSources, HitCountsEqualGrep) {
  if (!QFileInfo(kFpc).isDir() || QStandardPaths::findExecutable(QStringLiteral("grep")).isEmpty())
    GTEST_SKIP() << "no Free Pascal sources or no grep";
  EXPECT_EQ(ourCount(QStringLiteral("TStringList"), false),
            grepCount({QStringLiteral("-rc"), QStringLiteral("TStringList"), QStringLiteral(".")}, false));
  EXPECT_EQ(ourCount(QStringLiteral("\\bTList\\b"), true),
            grepCount({QStringLiteral("-rPo"), QStringLiteral("\\bTList\\b"), QStringLiteral(".")}, true));
}

} // namespace

namespace {

// Lines of pieces drawn at random (the same every run), with every line break, so the needle
// and the breaks fall on every place of the blocks the byte search reads at a time.
QByteArray randomLines(const QList<QByteArray> &pieces, int lines) {
  const char *const breaks[] = {"\n", "\r\n", "\r", "\r\n"};
  quint32 seed = 12345;
  const auto next = [&](quint32 n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  QByteArray text;
  for (int i = 0; i < lines; ++i) {
    for (quint32 k = next(12); k > 0; --k)
      text += pieces[int(next(quint32(pieces.size())))];
    text += breaks[next(4)];
  }
  return text;
}

// Latin-1 text as UTF-16 little-endian with its mark.
QByteArray utf16(const QByteArray &latin1) {
  const QString text = QString::fromLatin1(latin1);
  return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A plain search is answered from the file's bytes, piece by piece: the hits (line, columns, the
// line's text) must be those of the decoded text, in every encoding and with every line break,
// wherever the pieces end.
TEST(FolderSearchBytes, PlainHitsEqualThoseOfTheDecodedText) {
  TTestDir tmp;
  const QByteArray umlauts = QStringLiteral("\u00C4\u00DF\U0001F600 ").toUtf8();
  const QList<QByteArray> asciiPieces{"TList", "tLIST", "TLis", "t", " ", "x", "abcdefghij", "(", "TLISTE", ""};
  QList<QByteArray> utf8Pieces = asciiPieces, ansiPieces = asciiPieces;
  utf8Pieces << umlauts << "\xC3\xA4"
             << "tLi\xC5\xBFt"; // the long s matches s without case
  ansiPieces << "\xE4\xF6"
             << "\xDF";
  const struct {
    const char *name;
    QByteArray bytes;
  } files[] = {
      {"lf.pas", "x TList y\nno\n  tlist TList\nTListe TList TLIST  x\n"},
      {"crlf.pas", "a\r\n\r\nTList\r\nb TLIST\r\n"},
      {"cr.pas", "a\rTList\r\rb TList"},
      {"utf8.pas", umlauts + "TList " + umlauts + "\n" + umlauts + umlauts + "xTListy\n"},
      {"bom.pas", "\xEF\xBB\xBFTList\n\xC3\xA4 TList"},
      {"badbom.pas", "\xEF\xBB\xBF\xE4 TList\n"},
      {"ansi.pas", "\xE4\xF6\xFC TList \xDF\nTList\n"},
      {"mixed.pas", "\r\n\n\r\r\nTList\r"},
      // a mark at the start of a later line, or after the file's own, is a character of it
      {"midbom.pas", "a TList\n\xEF\xBB\xBFTList \xC3\xA4\n"},
      {"twobom.pas", "\xEF\xBB\xBF\xEF\xBB\xBFTList\n"},
      // without case the long s stands for s, also before the first ASCII match of a line;
      // in ANSI the same lead bytes are letters of their own
      {"fold.pas", "x TLi\xC5\xBFt y\n TList\n\xC5\xBF TLi\xC5\xBFt TList\n"},
      {"ansi-fold.pas", "\xC5 TList \xE2\n\xE2\n"},
      {"nohit.pas", "TLis\nt\n"},
      {"ascii-long.pas", randomLines(asciiPieces, 600)},
      {"utf8-long.pas", randomLines(utf8Pieces, 600)},
      {"ansi-long.pas", randomLines(ansiPieces, 600)},
      {"bom-long.pas", "\xEF\xBB\xBF" + randomLines(utf8Pieces, 300)},
      // read by pieces: a line longer than any piece, UTF-8 that turns out ANSI only at its end,
      // a mark before bytes that turn out no UTF-8 far behind it, lone CRs only, UTF-16
      {"long-line.pas", QByteArray(5000, 'x') + "TList" + QByteArray(3000, 'y') + "\nTList\n"},
      {"late-ansi.pas", randomLines(utf8Pieces, 300) + "TList \xE4\n"},
      {"late-badbom.pas", "\xEF\xBB\xBFTList \xC3\xA4\n" + randomLines(asciiPieces, 300) + "\xE4"},
      {"cr-long.pas", randomLines(asciiPieces, 400).replace("\n", "\r")},
      {"utf16-long.pas", utf16(randomLines(asciiPieces, 200))},
  };
  const struct {
    const char *text;
    bool regEx, wholeWords;
  } searches[] = {{"TList", false, false},
                  {"TList", false, true},
                  {"\\bTList\\b", true, false},
                  {"T(List|LIST)\\s*\\w*", true, false}};
  for (const auto &q : searches)
    for (const bool caseSensitive : {true, false})
      for (const qsizetype readSize : {qsizetype(0), qsizetype(17), qsizetype(64), qsizetype(1000)}) {
        const TSearchPattern pattern(QString::fromLatin1(q.text), q.regEx, caseSensitive);
        TGrepParams params;
        params.WholeWords = q.wholeWords;
        TFolderSearch search(pattern, params);
        if (readSize > 0) // pieces that end on every place of the lines
          search.ReadSize = readSize;
        for (const auto &f : files) {
          const QString path = tmp.filePath(QLatin1String(f.name));
          write(path, f.bytes);
          TSearchHits expected;
          SearchText(SourceFile::DecodeWithoutLineBreak(f.bytes).Text, pattern, params, expected);
          const TGrepFileResult got = search.SearchFile(path);
          ASSERT_EQ(got.Hits.size(), expected.size())
              << q.text << " " << f.name << " " << caseSensitive << " " << readSize;
          EXPECT_TRUE(got.Error.isEmpty()) << got.Error.toStdString();
          for (qsizetype i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(std::string(q.text) + (q.wholeWords ? " words " : " ") + f.name + " hit " + std::to_string(i) +
                         (caseSensitive ? "" : " no case") + " pieces of " + std::to_string(readSize));
            EXPECT_EQ(got.Hits[i].Line, expected[i].Line);
            EXPECT_EQ(got.Hits[i].SPos, expected[i].SPos);
            EXPECT_EQ(got.Hits[i].EPos, expected[i].EPos);
            EXPECT_EQ(got.Hits.Text(got.Hits[i]), expected.Text(expected[i]));
            EXPECT_EQ(got.Hits.TextUtf8(got.Hits[i]), expected.Text(expected[i]).toUtf8());
          }
        }
      }
}

} // namespace

namespace {

// What the search of a text finds line by line: QRegularExpression on each line of the text as
// the editor decodes the file, every match, an empty one moving on by a UTF-16 unit. A text
// decoded from bytes is valid UTF-16, so the subject is not checked (after an empty match
// before a character beyond the BMP the next match starts between its two units).
struct TLineHit {
  int line, sPos, ePos;
  QString text;
  bool operator==(const TLineHit &o) const {
    return line == o.line && sPos == o.sPos && ePos == o.ePos && text == o.text;
  }
};

std::vector<TLineHit> lineByLine(const QString &text, const QString &pattern, bool caseSensitive) {
  QRegularExpression::PatternOptions o = QRegularExpression::UseUnicodePropertiesOption;
  if (!caseSensitive)
    o |= QRegularExpression::CaseInsensitiveOption;
  const QRegularExpression re(pattern, o);
  std::vector<TLineHit> hits;
  const QStringList lines = SourceFile::SplitAtLineBreaks(text);
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString &line = lines[i];
    if (i == lines.size() - 1 && line.isEmpty()) // after the last line break: no line of its own
      break;
    for (qsizetype from = 0; from <= line.size();) {
      const QRegularExpressionMatch m =
          re.match(line, from, QRegularExpression::NormalMatch, QRegularExpression::DontCheckSubjectStringMatchOption);
      if (!m.hasMatch())
        break;
      const qsizetype pos = m.capturedStart(), len = m.capturedLength();
      hits.push_back({int(i) + 1, int(pos) + 1, int(pos + len) + 1, line});
      from = len > 0 ? pos + len : pos + 1;
    }
  }
  return hits;
}

std::vector<TLineHit> listed(const TSearchHits &hits) {
  std::vector<TLineHit> out;
  for (const TSearchHit &h : hits)
    out.push_back({h.Line, h.SPos, h.EPos, hits.Text(h)});
  return out;
}

// The first hit where the two differ, or nothing.
std::string firstDifference(const std::vector<TLineHit> &got, const std::vector<TLineHit> &expected) {
  const auto shown = [](const std::vector<TLineHit> &hits, size_t i) {
    if (i >= hits.size())
      return std::string("none");
    const TLineHit &h = hits[i];
    return std::to_string(h.line) + ":" + std::to_string(h.sPos) + "-" + std::to_string(h.ePos) + " " +
           h.text.toStdString();
  };
  for (size_t i = 0; i < std::max(got.size(), expected.size()); ++i)
    if (i >= got.size() || i >= expected.size() || !(got[i] == expected[i]))
      return "hit " + std::to_string(i) + " of " + std::to_string(got.size()) + "/" + std::to_string(expected.size()) +
             ": " + shown(got, i) + " instead of " + shown(expected, i);
  return std::string();
}

// Expressions are matched through the expression library itself, whole texts are looked
// through for candidate lines first, and files are read in pieces: the hits must be those of
// QRegularExpression line by line, for anchors, assertions at the lines' ends, line breaks of
// every kind, case folding, letters beyond ASCII and every encoding the editor reads.
TEST(FolderSearchExpressions, HitsEqualThoseOfEachLineAlone) {
  TTestDir tmp;
  const QByteArray utf8 = QStringLiteral("Größe \u00C4pfel STRASSE stra\u00DFe \u212A \u017Fo \U0001F600x").toUtf8();
  const struct {
    const char *name;
    QByteArray bytes;
  } files[] = {
      {"lf.pas", "begin\n  x := 1.25;\nend;\n\nfoo\nfoo bar\n  end  \nxfoo"},
      {"crlf.pas", "begin\r\n  a\r\n\r\nend;\r\nfoo \r\nfoo\r\n"},
      {"cr.pas", "begin\rfoo\r\rend\r"},
      {"mixed.pas", "a\r\n\nb\r\r\nend\n\r"},
      {"utf8.pas", utf8 + "\n" + utf8 + " end\n\xC3\xA4nd\n"},
      {"bom.pas", "\xEF\xBB\xBF"
                  "begin \xC3\xA4\r\nend\r\n"},
      {"midbom.pas", "a\n\xEF\xBB\xBF"
                     "end \xC3\xA4\n"},
      {"badbom.pas", "\xEF\xBB\xBF\xE4 end\n"},
      {"ansi.pas", "\x80 \xE4\xF6\xFC end \xDF\nStra\xDF"
                   "e\n\x9F\x8A end\n"},
      {"empty.pas", ""},
      {"breaks.pas", "\n\n\r\n\r"},
      {"surrogates.pas", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80 x\n\xF0\x9F\x98\x80\n"},
      // many pieces: lines of every kind end wherever a piece does
      {"long.pas", QByteArray("begin x := 12.5; end;\n  foo \r\nend\r").repeated(40) + utf8 + "\n" +
                       QByteArray("a end b\n").repeated(30)},
      {"long-ansi.pas", QByteArray("begin x := 12.5; end;\n  foo \r\n").repeated(40) + "\xE4 end\n"},
      {"utf16.pas", "\xFF\xFE" + QByteArray("e\0n\0d\0\n\0x\0", 10)},
  };
  const char *const patterns[] = {
      // anchors and the lines' ends
      "^", "$", "^$", "^\\s*end", "end;?$", "\\bend\\b", "\\b", "x*", ".$", "\\s$", "\\s+", "^.", "\\W$",
      // assertions that look beyond a line's end or before its start
      "foo(?!\\s)", "foo(?![\\s\\S])", "foo(?=\\s|$)", "(?<=^)e", "(?<!\\w)end", "(?<=\\s)end", "(?<=\\n)e",
      "(?>\\s*)$", "\\s*+$", "\\s*$", "[^a]$", "a\\Kb", "foo\\s*\\K", "(?=(\\s*))\\1$", "\\Ab", "d\\z", "d\\Z", "\\Ge",
      "(*COMMIT)e", "(a)?(?(1)b|end)", "(?s)o.", "\\R", "\\n", "\\r", "[\\r\\n]",
      // letters, case and numbers
      "(begin|end)\\b", "\\d+\\.\\d+", "\\w+", "\\p{Lu}", "[[:alpha:]]+", "stra\u00DFe", "\u00E4", "\u00C4pfel", "k",
      "s", "\u017F", "\\x{1F600}", ".", "(\\w)\\1", "(?i)END", "(?-i)End",
      // alternatives that each hold a text: only the lines with one of them are searched
      "\\b(?:Begin|END);", "(beg[iI]n|end)", "((be|en)gin|end(if)?)", "(foo|end)\\s*$", "(?<=\\s)(foo|end)",
      "(?<!\\w)(end|foo)\\b", "(?<=:=)\\s*1|end\\b", "(x|foo)\\s*(bar|1\\.25)", "(stra\u00DFe|STRASSE)",
      "(Gr\u00F6\u00DFe|\u00E4nd)", "(\u212Aa|ko)x?|so", "(ko|so)", "(k |SO)\\b", "(?:foo|end)(?!\\w)", "(fo)\\1o|end",
      "(?|fo(o)|en(d))\\1?",
      // and what gives no set: an optional or empty alternative, options inside
      "(begin|end)?;", "(begin|)x", "(?i:BEGIN)|end"};
  for (const qsizetype readSize : {qsizetype(0), qsizetype(17), qsizetype(100)})
    for (const bool caseSensitive : {true, false})
      for (const char *pattern : patterns) {
        const QString text = QString::fromUtf8(pattern);
        const TSearchPattern p(text, true, caseSensitive);
        TFolderSearch search(p, TGrepParams());
        if (readSize > 0)
          search.ReadSize = readSize;
        for (const auto &f : files) {
          SCOPED_TRACE(std::string(pattern) + (caseSensitive ? "" : " no case") + " in " + f.name + " pieces of " +
                       std::to_string(readSize));
          const QString path = tmp.filePath(QLatin1String(f.name));
          write(path, f.bytes);
          const QString decoded = SourceFile::DecodeWithoutLineBreak(f.bytes).Text;
          const std::vector<TLineHit> expected = lineByLine(decoded, text, caseSensitive);
          const TGrepFileResult got = search.SearchFile(path);
          EXPECT_TRUE(got.Error.isEmpty()) << got.Error.toStdString();
          EXPECT_EQ(firstDifference(listed(got.Hits), expected), "");
          if (readSize == 0) { // the same text in an editor
            TSearchHits inText;
            SearchText(decoded, p, TGrepParams(), inText);
            EXPECT_EQ(firstDifference(listed(inText), expected), "");
          }
        }
      }
}

// An invalid expression is refused with the message and the place QRegularExpression gives.
TEST(FolderSearchExpressions, InvalidExpressionsNameTheirError) {
  for (const char *pattern : {"(", "[a", "a{2,1}", "\\", "(?<n>a)(?<n>b)", "*", "(?<=a+)b", "\\p{Nope}"}) {
    const QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
    ASSERT_FALSE(re.isValid()) << pattern;
    try {
      TSearchPattern(QString::fromUtf8(pattern), true, true);
      ADD_FAILURE() << pattern << " was taken";
    } catch (const ERegExError &e) {
      EXPECT_EQ(e.Message, re.errorString() + QStringLiteral(" (") + QString::number(re.patternErrorOffset()) + u')')
          << pattern;
    }
  }
}

} // namespace
