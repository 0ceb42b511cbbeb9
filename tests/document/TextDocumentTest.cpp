// A text document without any window: it loads a file with its encoding and line break, keeps
// the modified mark, saves atomically through links and onto full disks as before, reads a file
// changed on disk after the question, loads a big file off the GUI thread, and the open
// documents answer for it.
#include "document/TFFormular.h"
#include "TestKinds.h"
#include "document/TOpenDocuments.h"
#include "document/TTextDocument.h"

#include "platform/Exception.h"
#include "platform/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"
#include <gtest/gtest.h>

#include "tests/common/SmallDisk.h"
#include "tests/common/TestBytes.h"
#include <functional>
#include <memory>

namespace {

class TextDocumentTest : public ::testing::Test {
protected:
  TTestDir dir;

  QString Path(const QString &name) { return dir.filePath(name); }
  void Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray Read(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
  }
  // A document of the file with these bytes.
  std::unique_ptr<TTextDocument> Load(const QString &name, const QByteArray &bytes) {
    Write(Path(name), bytes);
    auto document = std::make_unique<TTextDocument>();
    document->Load(Path(name));
    return document;
  }
  // Moves the file's time so that the age check sees a change.
  void Touch(const QString &path, int secondsLater) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(path).lastModified().addSecs(secondsLater), QFileDevice::FileModificationTime));
  }
  // Runs the event loop until done, at most a while; false when it never was.
  static bool WaitFor(const std::function<bool()> &done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
  // Changes the text as an edit does: through the lines.
  static void Edit(TTextDocument &document, const QString &firstLine) {
    document.Lines().SetLine(0, firstLine);
    document.Lines().MarkModified();
  }
};

} // namespace

TEST_F(TextDocumentTest, RealFreePascalSourcesSaveBackByteForByte) {
  const std::pair<const char *, bool> files[] = {
      // UTF-8 with a byte-order mark, which the compiler reads: the mark stays
      {"/usr/share/fpcsrc/3.2.2/rtl/objpas/unicodedata.pas", true},
      {"/usr/share/fpcsrc/3.2.2/packages/numlib/src/typ.pas", false}, // ANSI with byte 0xFD
  };
  int found = 0;
  for (const auto &[source, marked] : files) {
    const QString src = QString::fromLatin1(source);
    if (!QFileInfo::exists(src))
      continue;
    ++found;
    const QByteArray original = Read(src);
    auto d = Load(QFileInfo(src).fileName(), original);
    EXPECT_EQ(d->EncodingName().toStdString(), marked ? "UTF-8 BOM" : "ANSI") << source;
    EXPECT_EQ(d->LinebreakAsString(), QStringLiteral("Unix")) << source;
    EXPECT_FALSE(d->Modified()) << source;
    EXPECT_EQ(d->Save(false), TTextDocument::TSaveResult::Written) << source;
    EXPECT_TRUE(Read(d->Pathname) == original) << source;
  }
  if (found == 0)
    GTEST_SKIP() << "Free Pascal sources are not installed";
}

// Each file is saved with the encoding, byte-order mark and line break it was read with (UTF-16
// always little-endian with its mark).
TEST_F(TextDocumentTest, EncodingsAndLineBreaksAsReadAreWrittenBack) {
  struct Case {
    const char *name;
    QByteArray in;
    const char *read; // encoding, mark and line break as the status bar shows them
    bool mark;        // the file began with a byte-order mark
    QByteArray out;
  };
  const Case cases[] = {
      {"be.txt", Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE4, 0, '\r', 0, '\n'}), "UTF-16/Dos", true,
       Bytes({0xFF, 0xFE, 'a', 0, 0xE4, 0, '\r', 0, '\n', 0})},
      {"le.txt", Bytes({0xFF, 0xFE, 'a', 0, '\n', 0}), "UTF-16/Unix", true, Bytes({0xFF, 0xFE, 'a', 0, '\n', 0})},
      {"bom.pas", Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA4, '\n'}), "UTF-8 BOM/Unix", true,
       Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA4, '\n'})},
      {"bomascii.pas", Bytes({0xEF, 0xBB, 0xBF, 'a', '\r', '\n'}), "UTF-8 BOM/Dos", true,
       Bytes({0xEF, 0xBB, 0xBF, 'a', '\r', '\n'})},
      {"utf8.pas", Bytes({0xC3, 0xA4, '\n'}), "UTF-8/Unix", false, Bytes({0xC3, 0xA4, '\n'})},
      {"ascii.pas", "begin\r\nend.\r\n", "UTF-8/Dos", false, "begin\r\nend.\r\n"},
      {"mac.txt", "a\rb", "UTF-8/Mac", false, "a\rb"},
      {"ansi.txt", Bytes({'x', 0xE4, '\n'}), "ANSI/Unix", false, Bytes({'x', 0xE4, '\n'})},
  };
  for (const Case &c : cases) {
    auto d = Load(QString::fromLatin1(c.name), c.in);
    EXPECT_EQ(d->EncodingChoice().toStdString(), c.read) << c.name;
    EXPECT_EQ(d->ByteOrderMark, c.mark) << c.name;
    d->SetModified(true);
    d->Save(false);
    EXPECT_EQ(Read(d->Pathname).toHex().toStdString(), c.out.toHex().toStdString()) << c.name;
  }
}

TEST_F(TextDocumentTest, TheSaveAsChoiceSetsEncodingAndLineBreak) {
  auto d = Load(QStringLiteral("a.txt"), "one\ntwo\n");
  d->SetEncoding(QStringLiteral("UTF-16/Dos"));
  EXPECT_EQ(d->Encoding, QStringLiteral("UTF-16"));
  EXPECT_EQ(d->LinebreakAsString(), QStringLiteral("Dos"));
  d->Save(false);
  EXPECT_EQ(Read(d->Pathname),
            Bytes({0xFF, 0xFE, 'o', 0, 'n', 0, 'e', 0, '\r', 0, '\n', 0, 't', 0, 'w', 0, 'o', 0, '\r', 0, '\n', 0}));
  d->SetEncoding(QStringLiteral("ANSI/Mac"));
  d->Save(false);
  EXPECT_EQ(Read(d->Pathname), QByteArray("one\rtwo\r"));
}

// The save dialog's choice decides the mark: "UTF-8 BOM" writes it, "UTF-8" drops it, UTF-16
// always has its own and ANSI none; the choice then names the document's encoding.
TEST_F(TextDocumentTest, TheSaveChoiceKeepsAddsOrDropsTheByteOrderMark) {
  const QByteArray marked = Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA4, '\n'});
  struct Case {
    const char *name;
    QByteArray in;
    const char *choice;
    QByteArray out;
  };
  const Case cases[] = {
      {"drop.pas", marked, "UTF-8/Unix", Bytes({0xC3, 0xA4, '\n'})},
      {"keep.pas", marked, "UTF-8 BOM/Dos", Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA4, '\r', '\n'})},
      {"add.pas", Bytes({0xC3, 0xA4, '\n'}), "UTF-8 BOM/Unix", marked},
      {"ansi.pas", marked, "ANSI/Unix", Bytes({0xE4, '\n'})},
      {"utf16.pas", marked, "UTF-16/Unix", Bytes({0xFF, 0xFE, 0xE4, 0, '\n', 0})},
      // the mark of a UTF-16 file is UTF-16's: UTF-8 chosen from there has none
      {"from16.pas", Bytes({0xFF, 0xFE, 0xE4, 0, '\n', 0}), "UTF-8/Unix", Bytes({0xC3, 0xA4, '\n'})},
  };
  for (const Case &c : cases) {
    auto d = Load(QString::fromLatin1(c.name), c.in);
    d->SetEncoding(QString::fromLatin1(c.choice));
    EXPECT_EQ(d->EncodingChoice().toStdString(), c.choice) << c.name;
    d->SetModified(true);
    EXPECT_EQ(d->Save(false), TTextDocument::TSaveResult::Written) << c.name;
    EXPECT_EQ(Read(d->Pathname).toHex().toStdString(), c.out.toHex().toStdString()) << c.name;
    // read again, the file says the same
    auto again = std::make_unique<TTextDocument>();
    again->Load(d->Pathname);
    EXPECT_EQ(again->EncodingChoice().toStdString(), c.choice) << c.name;
  }
}

TEST_F(TextDocumentTest, ANewFileGetsLFAndTabsAreExpandedOnLoading) {
  TTextDocument made;
  made.Pathname = Path(QStringLiteral("Datei1.pas"));
  made.SetText(QStringLiteral("program p;\nbegin\nend."));
  EXPECT_FALSE(made.Modified());
  EXPECT_FALSE(made.ByteOrderMark);
  EXPECT_EQ(made.Save(false), TTextDocument::TSaveResult::Written);
  EXPECT_EQ(Read(made.Pathname), QByteArray("program p;\nbegin\nend."));

  auto tabs = Load(QStringLiteral("tabs.pas"), "\tx;\r\n");
  EXPECT_EQ(tabs->Text(), QStringLiteral("  x;\r\n"));
  EXPECT_FALSE(tabs->Modified());
}

TEST_F(TextDocumentTest, AnsiTextThatCannotBeHeldAsksAndSavesAsUtf8) {
  auto d = Load(QStringLiteral("greek.txt"), "ab\xE4\n"); // a Windows-1252 byte: ANSI
  ASSERT_EQ(d->Encoding, QStringLiteral("ANSI"));
  d->SetText(QStringLiteral("Ωmega\n"));
  d->SetModified(true);
  {
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrNo);
    EXPECT_EQ(d->Save(false), TTextDocument::TSaveResult::Declined);
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(Read(d->Pathname), QByteArray("ab\xE4\n"));
    EXPECT_TRUE(d->Modified());
    EXPECT_EQ(d->Encoding, QStringLiteral("ANSI"));
  }
  {
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrYes);
    EXPECT_EQ(d->Save(false), TTextDocument::TSaveResult::Written);
    EXPECT_EQ(Read(d->Pathname), QStringLiteral("Ωmega\n").toUtf8());
    EXPECT_EQ(d->Encoding, QStringLiteral("UTF-8"));
    EXPECT_FALSE(d->Modified());
  }
}

TEST_F(TextDocumentTest, SavingWithBackupKeepsThePreviousVersionExceptForXml) {
  auto d = Load(QStringLiteral("Unit1.pas"), "v1\n");
  Write(Path(QStringLiteral("Unit1.~as")), "v0\n");
  d->SetText(QStringLiteral("v2\n"));
  d->Save(true);
  EXPECT_EQ(Read(Path(QStringLiteral("Unit1.~as"))), QByteArray("v1\n"));
  EXPECT_EQ(Read(Path(QStringLiteral("Unit1.pas"))), QByteArray("v2\n"));

  for (const char *name : {"test.xml", "TEST.XML"}) {
    auto x = Load(QString::fromLatin1(name), "<a/>\n");
    x->SetText(QStringLiteral("<b/>\n"));
    x->Save(true);
  }
  EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.~*")}, QDir::Files),
            QStringList({QStringLiteral("Unit1.~as")}));
}

// A document opened through a link: the file the link names takes the text, the link stays.
TEST_F(TextDocumentTest, SavingThroughALinkWritesTheFileItNamesAndKeepsTheLink) {
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("real")));
  const QString real = Path(QStringLiteral("real/u.pas")), link = Path(QStringLiteral("u.pas"));
  Write(real, "old\n");
  ASSERT_TRUE(QFile::link(QStringLiteral("real/u.pas"), link));
  TTextDocument d;
  d.Load(link);
  d.SetText(QStringLiteral("new\n"));
  EXPECT_EQ(d.Save(true), TTextDocument::TSaveResult::Written);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Read(real), QByteArray("new\n"));
  EXPECT_EQ(d.Pathname, link);
  // The file's time it knows is the one the link shows: no question about its own save.
  ScriptedDialogs dialogs;
  EXPECT_FALSE(d.CheckAge());
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// A save onto a full disk: the message says why, the file and its backup stay, and the document
// keeps the edit with its modified mark.
TEST_F(TextDocumentTest, ASaveOntoAFullDiskKeepsTheEditAndTheFiles) {
  TSmallDisk disk;
  SKIP_WITHOUT_SMALL_DISK(disk);
  const QString path = disk.Path(QStringLiteral("Unit1.pas")), backup = disk.Path(QStringLiteral("Unit1.~as"));
  Write(path, "v1\n");
  Write(backup, "v0\n");
  TTextDocument d;
  d.Load(path);
  d.SetText(QStringLiteral("v2\n"));
  d.SetModified(true);
  disk.Fill();
  ScriptedDialogs dialogs;
  for (int save = 0; save < 2; ++save) {
    dialogs.AnswerMessage(mrOk);
    EXPECT_EQ(d.Save(true), TTextDocument::TSaveResult::Failed);
    ASSERT_EQ(dialogs.questions.size(), save + 1);
    EXPECT_TRUE(dialogs.questions[save].text.contains(QStringLiteral("Datenträger voll")))
        << dialogs.questions[save].text.toStdString();
    EXPECT_TRUE(d.Modified());
    EXPECT_EQ(d.Text(), QStringLiteral("v2\n"));
    EXPECT_EQ(Read(path), QByteArray("v1\n"));
    EXPECT_EQ(Read(backup), QByteArray("v0\n"));
  }
  disk.Free();
  d.Save(true);
  EXPECT_FALSE(d.Modified());
  EXPECT_EQ(Read(path), QByteArray("v2\n"));
  EXPECT_EQ(Read(backup), QByteArray("v1\n"));
}

// A save that cannot write says so in an error box: the error icon, the title of errors.
TEST_F(TextDocumentTest, ASaveThatFailsShowsAnErrorBox) {
  const QString folder = Path(QStringLiteral("locked"));
  QDir().mkpath(folder);
  const QString readOnly = Path(QStringLiteral("ro.pas"));
  Write(readOnly, "keep\n");
  for (const QString &target : {folder + QStringLiteral("/new.pas"), readOnly}) {
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    TTextDocument d;
    d.SetText(QStringLiteral("text\n"));
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    EXPECT_EQ(d.SaveAs(target), TTextDocument::TSaveResult::Failed) << target.toStdString();
    ASSERT_EQ(dialogs.questions.size(), 1) << target.toStdString();
    EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.questions[0].title, QStringLiteral("Fehler"));
  }
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(TextDocumentTest, AReadOnlyFileIsNeverWrittenUntilSavedUnderAnotherName) {
  const QString path = Path(QStringLiteral("ro.pas"));
  Write(path, "keep\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  TTextDocument d;
  d.Load(path);
  EXPECT_TRUE(d.ReadOnly);
  d.SetModified(true);
  EXPECT_EQ(d.Save(true), TTextDocument::TSaveResult::Failed);
  EXPECT_EQ(Read(path), QByteArray("keep\n"));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("ro.~as"))));

  const QString copy = Path(QStringLiteral("copy.java"));
  EXPECT_EQ(d.SaveAs(copy), TTextDocument::TSaveResult::Written);
  EXPECT_FALSE(d.ReadOnly);
  EXPECT_EQ(Read(copy), QByteArray("keep\n"));
  EXPECT_EQ(d.Pathname, copy);
  EXPECT_EQ(d.FileExtension(), QStringLiteral(".java"));
}

// The modified mark: set by an edit of the lines or by hand, cleared by loading, by a new text
// and by saving; told each time the document sets or clears it.
TEST_F(TextDocumentTest, TheModifiedMarkFollowsEditsLoadsAndSaves) {
  auto d = Load(QStringLiteral("m.txt"), "one\ntwo\n");
  QList<bool> told;
  QObject::connect(d.get(), &TTextDocument::ModifiedChanged, [&told](bool modified) { told << modified; });
  EXPECT_FALSE(d->Modified());
  Edit(*d, QStringLiteral("ONE"));
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(d->Text(), QStringLiteral("ONE\ntwo\n")); // the file's own line break between lines
  d->Save(false);
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(Read(d->Pathname), QByteArray("ONE\ntwo\n"));
  d->SetModified(true);
  d->SetModified(true);
  d->SetText(QStringLiteral("x\n"));
  EXPECT_FALSE(d->Modified());
  d->SetModified(true);
  d->Load(d->Pathname);
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(told, QList<bool>({false, true, false, true, false}));
}

TEST_F(TextDocumentTest, AChangedFileAsksOnceToReload) {
  const QString path = Path(QStringLiteral("age.txt"));
  auto d = Load(QStringLiteral("age.txt"), "old\n");
  ScriptedDialogs dialogs;
  EXPECT_FALSE(d->CheckAge());
  EXPECT_TRUE(dialogs.questions.isEmpty()); // unchanged

  Write(path, "new\n");
  Touch(path, 10);
  dialogs.AnswerMessage(mrNo);
  EXPECT_TRUE(d->CheckAge());
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(path));
  EXPECT_EQ(dialogs.questions[0].buttons, TMsgDlgButtons(mbYes | mbNo));
  EXPECT_EQ(d->Text(), QStringLiteral("old\n"));
  d->CheckAge();
  EXPECT_EQ(dialogs.questions.size(), 1); // no further question without a further change

  Write(path, "newer\tx\n");
  Touch(path, 20);
  dialogs.AnswerMessage(mrYes);
  d->CheckAge();
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(d->Text(), QStringLiteral("newer x\n"));
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(d->Encoding, QStringLiteral("UTF-8")); // ASCII alone takes the encoding of new files
  d->CheckAge();
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

// "Ja" to the question drops the unsaved edits, as it says: the document holds the file's text
// and is unmodified, with the file's mark and line break as before; "Nein" keeps the edits.
TEST_F(TextDocumentTest, ReloadingAChangedFileLeavesNoUnsavedEdit) {
  const QString path = Path(QStringLiteral("edited.pas"));
  auto d = Load(QStringLiteral("edited.pas"), Bytes({0xEF, 0xBB, 0xBF, 'o', 'l', 'd', '\r', '\n'}));
  QList<bool> told;
  QObject::connect(d.get(), &TTextDocument::ModifiedChanged, [&told](bool modified) { told << modified; });
  ScriptedDialogs dialogs;
  for (const TModalResult answer : {mrNo, mrYes}) {
    Edit(*d, QStringLiteral("mine"));
    Write(path, Bytes({0xEF, 0xBB, 0xBF, 'n', 'e', 'w', '\r', '\n'}));
    Touch(path, answer == mrNo ? 10 : 20);
    dialogs.AnswerMessage(answer);
    EXPECT_TRUE(d->CheckAge());
    EXPECT_TRUE(dialogs.questions.last().text.contains(QStringLiteral("verwirft"))) << answer;
  }
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(d->Text(), QStringLiteral("new\r\n"));
  EXPECT_FALSE(d->Modified());
  EXPECT_EQ(told, QList<bool>({false})); // a view hears that the mark went
  EXPECT_EQ(d->EncodingChoice(), QStringLiteral("UTF-8 BOM/Dos"));
  d->SetModified(true);
  d->Save(false);
  EXPECT_EQ(Read(path), Bytes({0xEF, 0xBB, 0xBF, 'n', 'e', 'w', '\r', '\n'}));
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

// A file deleted outside is told once; the document keeps its text as an unsaved edit, and a
// save writes the file again.
TEST_F(TextDocumentTest, ADeletedFileIsKeptAsAnUnsavedEdit) {
  auto d = Load(QStringLiteral("gone.txt"), "kept\n");
  ASSERT_TRUE(QFile::remove(d->Pathname));
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_TRUE(d->CheckAge());
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtWarning);
  EXPECT_TRUE(d->Modified());
  EXPECT_EQ(d->Text(), QStringLiteral("kept\n"));
  EXPECT_FALSE(d->CheckAge());
  d->Save(false);
  EXPECT_EQ(Read(d->Pathname), QByteArray("kept\n"));
  EXPECT_EQ(dialogs.questions.size(), 1);
}

TEST_F(TextDocumentTest, ADocumentNeverSavedIsNeverAskedAboutChanges) {
  TTextDocument d;
  d.Pathname = Path(QStringLiteral("Datei1.txt"));
  Write(d.Pathname, "made elsewhere\n");
  ScriptedDialogs dialogs;
  EXPECT_FALSE(d.CheckAge());
  EXPECT_TRUE(dialogs.questions.isEmpty());
}

// A file that cannot be read leaves the document as it was; so does a file its reader refuses
// after seeing what it holds.
TEST_F(TextDocumentTest, AFileThatCannotBeReadOrIsRefusedLeavesTheDocumentAsItWas) {
  auto d = Load(QStringLiteral("first.txt"), "first\n");
  const QString first = d->Pathname;
  EXPECT_THROW(d->Load(Path(QStringLiteral("missing.pas"))), EFileError);
  // A folder holds no text: refused by name, never read as an empty one.
  for (const char *name : {"folder", "folder.pas", "folder.txt"}) {
    const QString folder = Path(QString::fromLatin1(name));
    ASSERT_TRUE(QDir().mkpath(folder));
    try {
      d->Load(folder);
      ADD_FAILURE() << name << " was read";
    } catch (const EFileError &e) {
      EXPECT_EQ(e.Message, u'"' + folder + QStringLiteral("\" ist keine Datei.")) << e.Message.toStdString();
    }
  }
  Write(Path(QStringLiteral("wide.txt")), QByteArray(50, 'w') + '\n');
  EXPECT_THROW(d->Load(Path(QStringLiteral("wide.txt")),
                       [](const SourceFile::TextFacts &facts) {
                         if (facts.LongestLine > 40)
                           throw EFileError(QStringLiteral("too wide"));
                       }),
               EFileError);
  EXPECT_EQ(d->Pathname, first);
  EXPECT_EQ(d->Text(), QStringLiteral("first\n"));
}

// Off the GUI thread: the text comes with Loaded, the facts as a load at once finds them; the
// reader's refusal and a missing file come as LoadError, leaving the document as it was.
TEST_F(TextDocumentTest, ABackgroundLoadEndsAsALoadAtOnce) {
  QByteArray bytes;
  for (int i = 0; i < 20000; ++i)
    bytes += "line\t" + QByteArray::number(i) + "\r\n";
  Write(Path(QStringLiteral("big.txt")), bytes);
  TTextDocument atOnce;
  atOnce.Load(Path(QStringLiteral("big.txt")));

  struct Case {
    const char *name;
    bool refuse;
    bool loads;
  };
  ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("folder.txt"))));
  const Case cases[] = {
      {"big.txt", false, true}, {"big.txt", true, false}, {"missing.txt", false, false}, {"folder.txt", false, false}};
  for (const Case &c : cases) {
    TTextDocument d;
    d.Pathname = Path(QStringLiteral("before.txt"));
    d.SetText(QStringLiteral("before\n"));
    int loaded = 0;
    QObject::connect(&d, &TTextDocument::Loaded, [&loaded] { ++loaded; });
    d.LoadInBackground(Path(QString::fromLatin1(c.name)), [&c](const SourceFile::TextFacts &) {
      if (c.refuse)
        throw EFileError(QStringLiteral("refused"));
    });
    EXPECT_TRUE(d.Loading()) << c.name;
    ASSERT_TRUE(WaitFor([&loaded] { return loaded > 0; })) << c.name;
    EXPECT_EQ(loaded, 1);
    EXPECT_FALSE(d.Loading());
    EXPECT_EQ(d.LoadError.isEmpty(), c.loads) << c.name;
    if (c.loads) {
      EXPECT_EQ(d.Pathname, atOnce.Pathname);
      EXPECT_TRUE(d.Text() == atOnce.Text());
      EXPECT_EQ(d.LineBreak, atOnce.LineBreak);
      EXPECT_EQ(d.Encoding, atOnce.Encoding);
      EXPECT_FALSE(d.Modified());
      EXPECT_TRUE(d.DiskFile.Known(d.Pathname));
    } else {
      EXPECT_EQ(d.Pathname, Path(QStringLiteral("before.txt"))) << c.name;
      EXPECT_EQ(d.Text(), QStringLiteral("before\n")) << c.name;
    }
  }
  // A document that goes while its file is read leaves the reading to run out.
  auto gone = std::make_unique<TTextDocument>();
  gone->LoadInBackground(Path(QStringLiteral("big.txt")));
  gone.reset();
  WaitFor([] { return false; }, 300); // nothing is told to a document that is gone
}

TEST_F(TextDocumentTest, TheOpenDocumentsAnswerForADocumentWithoutAWindow) {
  TScopedKinds kinds;
  kinds.RegisterTextKind();
  auto d = Load(QStringLiteral("alone.pas"), "unit alone;\n");
  d->SetModified(true);
  const QList<TOpenDocument> docs = OpenDocuments::All();
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].Pathname, d->Pathname);
  EXPECT_EQ(docs[0].Tag, TagEditor);
  EXPECT_TRUE(docs[0].Modified);
  EXPECT_EQ(docs[0].Text, QStringLiteral("unit alone;\n"));
  EXPECT_EQ(docs[0].Encoding, QStringLiteral("UTF-8"));
  EXPECT_EQ(docs[0].Form, nullptr);
  EXPECT_EQ(docs[0].Document, d.get());
  QString text;
  EXPECT_TRUE(OpenDocuments::EditorText(d->Pathname, nullptr, text));
  EXPECT_EQ(text, QStringLiteral("unit alone;\n"));
  QByteArray stream;
  EXPECT_TRUE(OpenDocuments::EditorStream(QString(), d.get(), stream));
  EXPECT_EQ(stream.size(), (text.size() + 1) * 2);
  EXPECT_FALSE(OpenDocuments::EditorText(Path(QStringLiteral("other.pas")), nullptr, text));
  d.reset();
  EXPECT_TRUE(OpenDocuments::All().isEmpty());
}
