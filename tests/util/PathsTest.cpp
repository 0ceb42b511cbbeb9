/*
 * Checks helpers that take paths apart, rewrite them and look at the files behind them. The text
 * tests run tables of literal inputs and results, tracing the input or index so that a failure
 * names its row. The file tests share a fixture that supplies a folder, and build files and mode
 * bits in it step by step, so the order of statements inside a test matters: later expectations
 * rest on what earlier lines left on disk.
 */
#include "util/Paths.h"

#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include "common/TestDir.h"

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString Q(const char *s) { return QString::fromUtf8(s); }

// Makes the parent folders first, because opening a file for writing does not create them. The
// ASSERT only leaves this helper, so the calling test goes on after a failed open. The file is
// closed when f goes out of scope, so the bytes are on disk for the caller's next check.
void WriteFile(const QString &path, const QByteArray &bytes = "x") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

void SetMode(const QString &path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0); }

// The rows below fill these fields by position, so a new field needs a new column in the same
// place. notDevice is the inverted one: it is true for ordinary names.
struct KindCase {
  const char *name;
  bool java, pascal, uml, url, unc, chm, cls, notDevice;
};

} // namespace

// A name can be of several kinds: the UNC path ending in .pas is also a Pascal file. Java and
// class extensions count only in lower case, while the others here ignore case. A web address
// counts even in the middle of a text. The device test looks at the name without folder and
// extension, so "/dev/con.txt" is a device but "/x/console.txt" is not.
TEST(PathKinds, FileKindTests) {
  const KindCase cases[] = {
      // name                          java   pas    uml    url    unc    chm    class  !dev
      {"/src/Main.java", true, false, false, false, false, false, false, true},
      {"/src/Main.JAVA", false, false, false, false, false, false, false, true},
      {"/src/unit.PAS", false, true, false, false, false, false, false, true},
      {"/src/unit.pas.bak", false, false, false, false, false, false, false, true},
      {"/src.pas/unit", false, false, false, false, false, false, false, true},
      {"/d/Diagram.Uml", false, false, true, false, false, false, false, true},
      {"/notes/see http://x.org", false, false, false, true, false, false, false, true},
      {"HTTPS://x.org/a", false, false, false, true, false, false, false, true},
      {"res://x.dll/page", false, false, false, true, false, false, false, true},
      {"\\\\server\\share\\a.pas", false, true, false, false, true, false, false, true},
      {"/help/Java.CHM::/a.html", false, false, false, false, false, true, false, true},
      {"/bin/A.class", false, false, false, false, false, false, true, true},
      {"/bin/A.CLASS", false, false, false, false, false, false, false, true},
      {"/dev/con.txt", false, false, false, false, false, false, false, false},
      {"nul", false, false, false, false, false, false, false, false},
      {"/x/Aux.pas", false, true, false, false, false, false, false, false},
      {"/x/console.txt", false, false, false, false, false, false, false, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString n = Q(c.name);
    EXPECT_EQ(HasJavaExtension(n), c.java);
    EXPECT_EQ(IsPascalFile(n), c.pascal);
    EXPECT_EQ(IsUMLFile(n), c.uml);
    EXPECT_EQ(IsURL(n), c.url);
    EXPECT_EQ(IsUNCPath(n), c.unc);
    EXPECT_EQ(IsCHM(n), c.chm);
    EXPECT_EQ(HasClassExtension(n), c.cls);
    EXPECT_EQ(IsNotDeviceName(n), c.notDevice);
  }
}

// Each step works in place on the result of the one before. From "a/b/" the first step gives
// ".../b/", the next takes the mark together with "b/" and leaves ".../", and the last leaves
// nothing. A rooted path keeps its leading "/" one step longer.
TEST(PathText, ShortenPathStepDropsOneLeadingFolderPerStep) {
  const struct {
    const char *start;
    std::vector<const char *> steps;
  } cases[] = {
      {"/Users/me/Docs/", {"/.../me/Docs/", "/.../Docs/", "/.../", "/", ""}},
      {"a/b/", {".../b/", ".../", ""}},
      // A folder of its own that starts with "." is no earlier mark.
      {"/home/.config/x/", {"/.../.config/x/", "/.../x/", "/.../"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.start);
    QString folder = Q(c.start);
    for (const char *step : c.steps) {
      ShortenPathStep(folder);
      EXPECT_EQ(folder, Q(step));
    }
  }
}

// Only a "?" or "#" in the last part of the path cuts, at whichever comes first: "/dir?x/file?y"
// keeps the "?" of its folder, and "p#a?b" becomes "p". The caption is the name that remains,
// "index.html" for a web address ending in "/", and empty for a help file with no topic.
TEST(PathText, QueryAnchorAndTabCaptions) {
  const struct {
    const char *in, *stripped, *caption;
  } cases[] = {
      {"/home/u/prog.pas", "/home/u/prog.pas", "prog.pas"},
      {"file:///home/u/page.html", "file:///home/u/page.html", "page.html"},
      {"http://example.org/a/b.html?x=1#top", "http://example.org/a/b.html", "b.html"},
      {"http://h:8080/p#a?b", "http://h:8080/p", "p"},
      {"http://example.org/", "http://example.org/", "index.html"},
      {"https://example.org/docs/?page=2", "https://example.org/docs/", "index.html"},
      {"/doc/help.chm::/topics/intro.html", "/doc/help.chm::/topics/intro.html", "intro.html"},
      {"/doc/help.CHM", "/doc/help.CHM", ""},
      {"/dir?x/file?y", "/dir?x/file", "file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(StripQueryAndAnchor(Q(c.in)), Q(c.stripped));
    EXPECT_EQ(TabCaptionOf(Q(c.in)), Q(c.caption));
  }
}

// Removing takes off a single delimiter, so "/home/u//" still ends in one, whereas adding leaves
// exactly one at the end. ExtractFilePathEx cuts at the last delimiter and drops it, which makes
// the folder of "/x" empty instead of the root.
TEST(PathText, Delimiters) {
  const struct {
    const char *in, *with, *without, *folder;
  } cases[] = {
      {"http://h/a/", "http://h/a/", "http://h/a", "http://h/a"},
      {"http://h/a/b.html", "http://h/a/b.html/", "http://h/a/b.html", "http://h/a"},
      {"/home/u", "/home/u/", "/home/u", "/home"},
      {"/home/u//", "/home/u/", "/home/u/", "/home/u/"},
      {"dir\\", "dir/", "dir", ""},
      {"/x", "/x/", "/x", ""},
      {"", "/", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(WithTrailingDelimiter(Q(c.in)), Q(c.with));
    EXPECT_EQ(WithoutTrailingDelimiter(Q(c.in)), Q(c.without));
    EXPECT_EQ(ExtractFilePathEx(Q(c.in)), Q(c.folder));
  }
  EXPECT_EQ(ToForwardSlashes("a\\b/c\\"), "a/b/c/");
  EXPECT_EQ(ToBackslashes("a/b\\c/"), "a\\b\\c\\");
  EXPECT_EQ(EncodeSpaces(" a b "), "%20a%20b%20");
}

// ExtractFilePath keeps the trailing delimiter and turns backslashes round; FolderOf drops the
// delimiter and finds no folder in a path with backslashes only. ChangeFileExt leaves the
// delimiters as written, and an empty name stays empty instead of becoming a bare extension.
TEST(PathText, FolderPartsAndExtensions) {
  const struct {
    const char *in, *folder, *folderOf, *ext, *uml;
  } cases[] = {
      {"/home/u/a.pas", "/home/u/", "/home/u", ".pas", "/home/u/a.uml"},
      {"C:\\src\\Unit1.PAS", "C:/src/", "", ".PAS", "C:\\src\\Unit1.uml"},
      {"/home/u.d/Makefile", "/home/u.d/", "/home/u.d", "",
       "/home/u.d/Makefile.uml"},                   // a point in a folder is no extension
      {"/a.tar.gz", "/", "/", ".gz", "/a.tar.uml"}, // the root keeps its "/"
      {"a.", "", "", ".", "a.uml"},
      {"plain", "", "", "", "plain.uml"},
      {"", "", "", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ExtractFilePath(Q(c.in)), Q(c.folder));
    EXPECT_EQ(FolderOf(Q(c.in)), Q(c.folderOf));
    EXPECT_EQ(ExtractFileExt(Q(c.in)), Q(c.ext));
    EXPECT_EQ(ChangeFileExt(Q(c.in), QStringLiteral(".uml")), Q(c.uml));
  }
  // A list written on Windows: the point of a folder named with "\\" is no extension either.
  EXPECT_EQ(ChangeFileExt(QStringLiteral("C:\\src.d\\Makefile"), QStringLiteral(".pas")),
            QStringLiteral("C:\\src.d\\Makefile.pas"));
}

// The browser's path decides the form of a UNC address: the Opera row puts the server in the
// host's place, the empty browser gets localhost and extra slashes. Web addresses and relative
// paths get no scheme, only their spaces encoded.
TEST(PathText, FileURLsForTheBrowser) {
  const struct {
    const char *browser, *path, *url;
  } cases[] = {
      {"/usr/bin/firefox", "/home/u/my page.html", "file:///home/u/my%20page.html"},
      {"", "\\\\srv\\share\\a.html", "file://localhost///srv/share/a.html"},
      {"/opt/Opera/opera", "\\\\srv\\a.html", "file://srv/a.html"},
      {"", "http://x.org/a b", "http://x.org/a%20b"},
      {"", "docs/a b.html", "docs/a%20b.html"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PathToFileURL(Q(c.browser), Q(c.path)), Q(c.url));
  }
}

// Quotes inside a text are doubled when it is wrapped, and Unquote halves them again. A text that
// already begins with a quote is not wrapped a second time. Unquote stops at the closing quote, so
// the option after "a b" is dropped.
TEST(PathText, QuotingRoundTrips) {
  const struct {
    const char *plain, *quoted;
  } cases[] = {
      {"abc", "abc"},
      {"a b", "\"a b\""},
      {"say \"hi\" now", "\"say \"\"hi\"\" now\""},
      {"", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.plain);
    EXPECT_EQ(QuoteIfSpaces(Q(c.plain)), Q(c.quoted));
    EXPECT_EQ(Unquote(QuoteIfSpaces(Q(c.plain))), Q(c.plain));
  }
  EXPECT_EQ(QuoteIfSpaces("\"already quoted\" x"), "\"already quoted\" x");
  EXPECT_EQ(Unquote("\"a b\" -x"), "a b");
  EXPECT_EQ(Unquote("\"unclosed"), "unclosed");
}

// For a program in "/a/b" the split gives three components. Two steps up leave the empty root, so
// "x" becomes "/x/"; a third step uses up the root too and leaves "x/". Relative inputs get a
// trailing "/" even when they name a file, while absolute and UNC paths come back unchanged.
TEST(PathText, AbsolutePathFromExeCountsUpwardSteps) {
  const QString exeDir = QCoreApplication::applicationDirPath();
  const QString parent = exeDir.left(exeDir.lastIndexOf('/'));
  const int components = exeDir.split('/').size(); // the root counts as an empty first one
  const struct {
    QString in, expected;
  } cases[] = {
      {"../Data", parent + "/Data/"},
      {"../Data/", parent + "/Data/"},
      {"languages/english.ini", exeDir + "/languages/english.ini/"},
      {"/abs/file.ini", "/abs/file.ini"},
      {"\\\\srv\\share", "\\\\srv\\share"},
      {QString("../").repeated(components - 1) + "x", "/x/"},
      {QString("../").repeated(components) + "x", "x/"},
      {"", exeDir + "/"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(AbsolutePathFromExe(c.in), c.expected);
  }
}

TEST(PathText, ExpandUserNameReplacesTheFirstOnly) {
  const QString user = GetWindowsUserName();
  ASSERT_FALSE(user.isEmpty());
  EXPECT_EQ(ExpandUserName("/home/%username%/x/%USERNAME%"), "/home/" + user + "/x/%USERNAME%");
  EXPECT_EQ(ExpandUserName("/plain"), "/plain");
}

// Indexes count the description and pattern pairs from 1, and 0 means no match: "*.*" is not taken
// as a match for "x.xyz". In the other direction the first pattern of the pair gives the
// extension, so index 2 adds ".html". The passed default serves for "*.*" and for indexes outside
// the list, and a name that has an extension keeps it.
TEST(PathText, FilterIndexAndDefaultExtension) {
  const QString filter = "Pascal (*.pas)|*.pas|HTML (*.html)|*.html;*.htm|Text (*.txt)|*.txt|Alle (*.*)|*.*";
  const struct {
    const char *file;
    int index;
  } indexes[] = {{"/a/x.pas", 1}, {"/a/x.htm", 2}, {"/a/x.html", 2},   {"/a/X.TXT", 3},
                 {"/a/x.xyz", 0}, {"/a/noext", 0}, {"/a.pas/noext", 0}};
  for (const auto &c : indexes) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(FilterIndexOf(filter, Q(c.file)), c.index);
  }
  const struct {
    const char *file;
    int index;
    const char *expected;
  } names[] = {{"/a/x", 1, "/a/x.pas"}, {"/a/x", 2, "/a/x.html"},      {"/a/x", 3, "/a/x.txt"},
               {"/a/x", 4, "/a/x.uml"}, {"/a/x.java", 2, "/a/x.java"}, {"/a/x", 9, "/a/x.uml"},
               {"/a/x", 0, "/a/x.uml"}};
  for (const auto &c : names) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(AddDefaultExtension(Q(c.file), filter, ".uml", c.index), Q(c.expected));
  }
}

TEST(PathSystem, FoldersAndNames) {
  EXPECT_TRUE(GetTempDir().endsWith('/'));
  EXPECT_TRUE(QDir(GetTempDir()).exists());
  EXPECT_FALSE(GetTempDir().endsWith("//"));
  EXPECT_FALSE(GetAppDataFolder().isEmpty());
  EXPECT_FALSE(GetComputerName().isEmpty());
  // Joined from pieces, because a single literal would end at its null when converted. The string
  // has seven characters before the trim and three after.
  QString s = QString("abc") + QChar(0) + "def";
  TrimAtNull(s);
  EXPECT_EQ(s, "abc");
  s = "abc";
  TrimAtNull(s);
  EXPECT_EQ(s, "abc");
}

// GoogleTest builds a new fixture for each test, so files of one test are not seen by another. If
// the folder could not be made, the ASSERT in SetUp keeps the test body from running.
class PathFiles : public ::testing::Test {
protected:
  TTestDir tmp;
  QString dir;
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    dir = tmp.path();
  }
};

TEST_F(PathFiles, ReadOnlyAndAttributesFollowTheModeBits) {
  const QString file = dir + "/Data.txt";
  const QString hidden = dir + "/.hidden";
  WriteFile(file);
  WriteFile(hidden);
  SetMode(file, 0444);
  EXPECT_TRUE(IsReadOnlyFile(file));
  EXPECT_TRUE(HasFileAttr(file, faReadOnly));
  // All the asked attributes must be present; having one of them is not enough.
  EXPECT_FALSE(HasFileAttr(file, faReadOnly | faDirectory));
  SetMode(file, 0644);
  EXPECT_FALSE(IsReadOnlyFile(file));
  EXPECT_FALSE(HasFileAttr(file, faReadOnly));
  EXPECT_FALSE(IsReadOnlyFile(dir + "/missing"));
  // A mask of 0 asks for nothing, yet a missing file still gives false.
  EXPECT_FALSE(HasFileAttr(dir + "/missing", 0));
  EXPECT_TRUE(HasFileAttr(hidden, faHidden));
  EXPECT_FALSE(HasFileAttr(file, faHidden));
  EXPECT_TRUE(HasFileAttr(dir, faDirectory));
  EXPECT_FALSE(IsReadOnlyFile(dir)); // a folder is no file
}

// For an ordinary user another user's file is read-only even with write bits: a file counts as
// read-only exactly when the save would refuse it.
TEST_F(PathFiles, AnotherUsersFileIsReadOnlyForTheUser) {
  const passwd *nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody)
    GTEST_SKIP() << "needs root and the user nobody";
  struct Row {
    mode_t mode;
    bool ownedByUser;
    bool readOnly;
  };
  // The two 0644 rows differ only in the owner, and so does the answer. With 0666 the write bit
  // for others is enough.
  const Row rows[] = {{0644, false, true}, {0664, false, true}, {0666, false, false},
                      {0444, true, true},  {0644, true, false}, {0600, true, false}};
  // The other user needs search permission on the folder, or the child could not reach the files
  // in it.
  SetMode(dir, 0755);
  int i = 0;
  for (const Row &row : rows) {
    const QString file = dir + QString("/f%1.pas").arg(i++);
    WriteFile(file);
    SetMode(file, row.mode);
    if (row.ownedByUser) {
      ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    }
    // Giving up root cannot be undone, so a child does it and the parent stays root for the next
    // row. The child answers by its exit code: 1 for read-only, 0 for writable, 3 if the change of
    // user failed.
    const pid_t child = ::fork();
    if (child == 0) {
      // The group goes first, since after setuid the process may no longer change it. _exit leaves
      // without running the exit handlers and flushing the buffers copied from the parent.
      if (::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0)
        ::_exit(3);
      ::_exit(IsReadOnlyFile(file) ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so this must hold before the code is read as an
    // answer.
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 3);
    EXPECT_EQ(WEXITSTATUS(status) == 1, row.readOnly)
        << std::oct << row.mode << " owned by the user " << row.ownedByUser;
  }
}

TEST_F(PathFiles, WriteableDirProbesAndCleansUp) {
  EXPECT_TRUE(IsWriteableDir(dir));
  EXPECT_TRUE(IsWriteableDir(dir + "/"));
  EXPECT_FALSE(QFile::exists(dir + "/wa_test.$$$"));
  EXPECT_FALSE(IsWriteableDir(dir + "/missing"));
  const QString locked = dir + "/locked";
  QDir().mkpath(locked);
  SetMode(locked, 0555);
  EXPECT_FALSE(IsWriteableDir(locked)); // also for root
  // Write permission comes back so that the leftover probe can be created by an ordinary user too.
  SetMode(locked, 0755);
  WriteFile(locked + "/wa_test.$$$"); // a leftover probe: the exclusive creation fails
  EXPECT_FALSE(IsWriteableDir(locked));
}

TEST_F(PathFiles, FileExistsCaseSensitive) {
  WriteFile(dir + "/Data.txt");
  EXPECT_TRUE(FileExistsCaseSensitive(dir + "/Data.txt"));
  EXPECT_FALSE(FileExistsCaseSensitive(dir + "/data.txt"));
  EXPECT_FALSE(FileExistsCaseSensitive(dir));
  EXPECT_FALSE(FileExistsCaseSensitive(dir + "/"));
}

// Each row expects its own input back: parts that do not exist, a trailing "/" and a relative
// start are kept as written.
TEST_F(PathFiles, ExpandToRealCaseKeepsTheShapeOfThePath) {
  WriteFile(dir + "/Sub/File.txt");
  const struct {
    QString in, expected;
  } cases[] = {
      {"", ""},
      {"/", ""},
      {dir + "/Sub/File.txt", dir + "/Sub/File.txt"},
      {dir + "/Sub/", dir + "/Sub/"},
      {dir + "/Sub/missing/x", dir + "/Sub/missing/x"},
      {"relative/x", "relative/x"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(ExpandToRealCase(c.in), c.expected);
  }
}

// The class files are added in the reverse of the search order, so each new one must win over
// those already there. Moving a block up would hide the lower-ranked places.
TEST_F(PathFiles, FindClassFileLooksBesideThenInTheClassPathThenBelowTheOutputFolder) {
  const QString source = dir + "/src/pkg/A.java";
  WriteFile(source);
  EXPECT_EQ(FindClassFile("", "", source), "");

  WriteFile(dir + "/out/pkg/A.class");
  EXPECT_EQ(FindClassFile("", "-g -d " + dir + "/out -nowarn", source), dir + "/out/pkg/A.class");
  // An option without a folder finds nothing, although the class file under "out" exists.
  EXPECT_EQ(FindClassFile("", "-d   ", source), "");

  WriteFile(dir + "/cp/A.class");
  // Class path entries are split at ";", and one that does not exist is passed over. The file is
  // found directly in the entry, without the package folder.
  EXPECT_EQ(FindClassFile(dir + "/none;" + dir + "/cp", "-d " + dir + "/out", source), dir + "/cp/A.class");

  WriteFile(dir + "/src/pkg/A.class");
  EXPECT_EQ(FindClassFile(dir + "/cp", "", source), dir + "/src/pkg/A.class");
}

TEST_F(PathFiles, CreateEmptyFileMakesFoldersAndKeepsExistingFiles) {
  ScriptedDialogs dialogs;
  const QString file = dir + "/a/b/log.txt";
  CreateEmptyFile(file);
  ASSERT_TRUE(QFile::exists(file));
  EXPECT_EQ(QFileInfo(file).size(), 0);

  WriteFile(file, "kept");
  CreateEmptyFile(file);
  // Four bytes are the length of "kept": the existing file was not emptied.
  EXPECT_EQ(QFileInfo(file).size(), 4);

  CreateEmptyFile("");
  EXPECT_TRUE(dialogs.questions.isEmpty());

  WriteFile(dir + "/plain");
  CreateEmptyFile(dir + "/plain/below/x.txt"); // a file stands where a folder must be
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.contains("plain/below"));
}
