// Every document kind with a file against what the disk does: a full disk, a file that another
// program changed or deleted, a file that is not of its kind, a folder without write rights.
#include "ShellTestSupport.h"
#include "tests/config/ConfigSandbox.h"

#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "platform/ScriptedDialogs.h"
#include "shell/TTabBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"

#include <functional>
#include <sys/stat.h>

#include "tests/common/SmallDisk.h"
#include "sequence/core/SequenceTag.h"

namespace {

const QByteArray SequenceText =
    "\xEF\xBB\xBF[Participants]\r\n# Object | x-position\r\nActor1 | 20\r\nKasse | 200\r\n\r\n"
    "[Messages]\r\nActor1 -> Kasse | bezahle\r\n\r\n[Diagram]\r\nTop=30\r\n"
    "FontName=Segoe UI\r\nFontSize=12\r\n";
const QByteArray DiagramText = "\xEF\xBB\xBF[Diagram]\r\nOffsetX=0\r\nOffsetY=0\r\n\r\n";

class DiskFilesTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    config = new TFKonfiguration(nullptr, {}, world.prog);
    config->Init();
  }
  void TearDown() override {
    ShellTest::TearDown();
    delete config;
  }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A file of each kind with a document's content.
  QStringList MakeFiles(const QString &folder) {
    const QString pas = WriteFile(folder + QStringLiteral("/u.pas"), "unit u;\ninterface\nimplementation\nend.\n");
    const QString uml = WriteFile(folder + QStringLiteral("/d.uml"), DiagramText);
    const QString jsd = WriteFile(folder + QStringLiteral("/s.jsd"), SequenceText);
    const QString jsg = folder + QStringLiteral("/g.jsg");
    java->StructogramFromText(QStringLiteral("x := 1;"), jsg);
    java->ActiveTDIChild->Close(); // its close writes the file
    QApplication::processEvents();
    return {pas, uml, jsd, jsg};
  }
  TFFormular *OpenModified(const QString &path) {
    if (!java->Open(path))
      return nullptr;
    TFFormular *f = java->ActiveTDIChild;
    if (f)
      f->setModified(true);
    return f;
  }
  // Closes the document without a save.
  static void Forget(TFFormular *f) {
    if (!f)
      return;
    f->setModified(false);
    f->AlreadySavedAs = true;
    f->Close();
    QApplication::processEvents();
  }
  // Moves the file's time, as another program's write would.
  static void ChangeOnDisk(const QString &path, const QByteArray &bytes) {
    const QDateTime before = QFileInfo(path).lastModified();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // Written out first: the buffered bytes reaching the file at close would set the time to now.
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
  }
  ConfigSandbox world; // the registry and the user's folders, before the configuration exists
  TTestDir files;
  TFKonfiguration *config = nullptr;
};

} // namespace

// A save onto a full disk: the message says why, the file and its backup stay as they were and
// the document keeps its edit marked, for every kind.
TEST_F(DiskFilesTest, AFullDiskKeepsEveryKindsFileAndModifiedMark) {
  TSmallDisk disk(512);
  SKIP_WITHOUT_SMALL_DISK(disk);
  for (const QString &path : MakeFiles(disk.Path(QString()))) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray before = Read(path);
    TFFormular *f = OpenModified(path);
    ASSERT_NE(f, nullptr);
    disk.Fill();
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    f->Save(true);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].text.contains(QStringLiteral("Datenträger voll")))
        << dialogs.questions[0].text.toStdString();
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(Read(path), before);
    disk.Free();
    Forget(f);
  }
}

// Save As of every kind with a file: the dialog lists the kind's own file type first, a name typed
// without an extension takes the kind's, and the document goes on under the new name, its file
// written there. A sequence diagram proposes its own path.
TEST_F(DiskFilesTest, SaveAsOfEveryKindOffersItsTypeAndGoesOnUnderTheNewName) {
  const QStringList paths = MakeFiles(files.path());
  const struct {
    int index; // in MakeFiles
    const char *type;
    const char *extension;
  } cases[] = {{0, "Pascal (", ".pas"},
               {1, "UML (*.uml)|", ".uml"},
               {2, "Sequenzdiagramm (*.jsd)|", ".jsd"},
               {3, "Struktogramm (*.jsg)|", ".jsg"}};
  for (const auto &c : cases) {
    const QString path = paths[c.index];
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(java->Open(path));
    TFFormular *f = java->ActiveTDIChild;
    ASSERT_NE(f, nullptr);
    const QString renamed = files.path() + QStringLiteral("/renamed") + QString::number(c.index);
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(renamed);
    java->MISaveAsClick();
    ASSERT_GE(dialogs.questions.size(), 1);
    const FileDialogRequest &r = dialogs.questions[0].request;
    EXPECT_TRUE(r.filter.startsWith(QLatin1String(c.type))) << r.filter.toStdString();
    if (f->FormTag == TagSequence) {
      EXPECT_EQ(r.fileName, path);
    }
    const QString saved = renamed + QLatin1String(c.extension);
    EXPECT_EQ(f->Pathname, saved);
    EXPECT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(java->HistoryFiles().value(0), saved);
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    Forget(f);
  }
}

// Save As of a diagram under a name that cannot be written leaves the document with its own file:
// its path, its tab and the file history do not take the new name.
TEST_F(DiskFilesTest, ADiagramsSaveAsThatCannotWriteKeepsItsOwnFile) {
  const QStringList paths = MakeFiles(files.path());
  const QString notAFolder = files.path() + QStringLiteral("/plain");
  QFile plain(notAFolder);
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  for (int index : {1, 2, 3}) {
    const QString path = paths[index];
    SCOPED_TRACE(path.toStdString());
    ASSERT_TRUE(java->Open(path));
    TFFormular *f = java->ActiveTDIChild;
    ASSERT_NE(f, nullptr);
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(notAFolder + QStringLiteral("/renamed") + QString::number(index));
    dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk).AnswerMessage(mrOk);
    java->MISaveAsClick();
    EXPECT_EQ(f->Pathname, path);
    EXPECT_FALSE(java->HistoryFiles().value(0).startsWith(notAFolder));
    Forget(f);
  }
}

// Save As of a text document under a name typed without an extension keeps the document's own
// one, also for a kind the dialog lists no entry of (a Java file stays a Java file).
TEST_F(DiskFilesTest, SaveAsOfATextKeepsItsExtensionForANameWithoutOne) {
  const struct {
    const char *file, *typed, *saved;
  } cases[] = {{"A.java", "B", "B.java"}, {"n.txt", "m", "m.txt"}, {"u.pp", "v", "v.pp"}, {"w.pas", "x", "x.pas"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = WriteFile(files.path() + u'/' + QLatin1String(c.file), "text\n");
    ASSERT_TRUE(java->Open(path));
    TFFormular *f = java->ActiveTDIChild;
    ASSERT_NE(f, nullptr);
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(files.path() + u'/' + QLatin1String(c.typed));
    java->MISaveAsClick();
    EXPECT_EQ(f->Pathname, files.path() + u'/' + QLatin1String(c.saved));
    EXPECT_TRUE(QFileInfo::exists(files.path() + u'/' + QLatin1String(c.saved)));
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    Forget(f);
  }
}

// A file that another program changed since the document read it is not written over without a
// question; "Nein" keeps the other program's file and the document's edit, "Ja" writes. A file
// deleted meanwhile is reported the same way. For every kind.
TEST_F(DiskFilesTest, AFileChangedOrDeletedOnDiskIsAskedAboutBeforeTheSave) {
  for (const QString &path : MakeFiles(files.path())) {
    SCOPED_TRACE(path.toStdString());
    TFFormular *f = OpenModified(path);
    ASSERT_NE(f, nullptr);
    ChangeOnDisk(path, "the other program's\n");
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrNo);
    f->Save(true);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Die Datei ") + path +
                                             QStringLiteral(" wurde außerhalb geändert. Trotzdem speichern? \"Ja\" "
                                                            "überschreibt die Änderungen der Datei."));
    EXPECT_EQ(dialogs.questions[0].buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_EQ(Read(path), QByteArray("the other program's\n"));
    EXPECT_TRUE(f->Modified());
    dialogs.AnswerMessage(mrYes);
    f->Save(true);
    ASSERT_EQ(dialogs.questions.size(), 2);
    EXPECT_NE(Read(path), QByteArray("the other program's\n"));
    EXPECT_FALSE(f->Modified());
    // the document's own save is no change of somebody else's
    f->setModified(true);
    f->Save(true);
    EXPECT_EQ(dialogs.questions.size(), 2);

    ASSERT_TRUE(QFile::remove(path));
    f->setModified(true);
    dialogs.AnswerMessage(mrNo);
    f->Save(true);
    ASSERT_EQ(dialogs.questions.size(), 3);
    EXPECT_TRUE(dialogs.questions[2].text.contains(QStringLiteral("gelöscht")))
        << dialogs.questions[2].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    dialogs.AnswerMessage(mrYes);
    f->Save(true);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(f->Modified());
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    Forget(f);
  }
}

// The editor's question about a file changed outside says what "Ja" throws away.
TEST_F(DiskFilesTest, TheEditorsReloadQuestionSaysThatYesDropsTheEdits) {
  const QString path = WriteFile(files.filePath(QStringLiteral("a.pas")), "old\n");
  auto *e = qobject_cast<TFEditForm *>(OpenModified(path));
  ASSERT_NE(e, nullptr);
  ChangeOnDisk(path, "new\n");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  e->CheckAge();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, QStringLiteral("Datei ") + path +
                                           QStringLiteral(" wurde extern geändert. Neu laden? \"Ja\" verwirft die "
                                                          "ungespeicherten Änderungen in diesem Fenster."));
  Forget(e);
}

// "Ja" to the editor's reload question drops the unsaved edits, as the question says: the window
// shows the file's text and is unmodified, its tab and its status bar too, and closes without a
// save. "Nein" keeps the edits, and a save then asks before it writes over the other program's
// file.
TEST_F(DiskFilesTest, TheEditorsWindowTellsWhatItsReloadAnswerDid) {
  const QString path = WriteFile(files.filePath(QStringLiteral("a.pas")), "old\n");
  ASSERT_TRUE(java->Open(path));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  const auto tabMarked = [&] { return java->myTabBar->TabIsModified(java->GibTab(e->Number)); };
  ScriptedDialogs dialogs;

  e->Editor->SetText(QStringLiteral("mine\n"), true);
  ASSERT_TRUE(tabMarked());
  ChangeOnDisk(path, "theirs\n");
  dialogs.AnswerMessage(mrNo);
  java->EditorAgeTimerTimer();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(e->Modified());
  EXPECT_TRUE(tabMarked());
  dialogs.AnswerMessage(mrNo);
  java->MISaveClick();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].text, QStringLiteral("Die Datei ") + path +
                                           QStringLiteral(" wurde außerhalb geändert. Trotzdem speichern? \"Ja\" "
                                                          "überschreibt die Änderungen der Datei."));
  EXPECT_EQ(Read(path), QByteArray("theirs\n"));
  EXPECT_TRUE(e->Modified());
  dialogs.AnswerMessage(mrYes);
  java->MISaveClick();
  ASSERT_EQ(dialogs.questions.size(), 3);
  EXPECT_EQ(Read(path), QByteArray("mine\n"));
  EXPECT_FALSE(e->Modified());
  EXPECT_FALSE(tabMarked());

  e->Editor->SetText(QStringLiteral("mine again\n"), true);
  ChangeOnDisk(path, "theirs again\n");
  dialogs.AnswerMessage(mrYes);
  java->EditorAgeTimerTimer();
  ASSERT_EQ(dialogs.questions.size(), 4);
  EXPECT_EQ(e->Editor->Text(), QStringLiteral("theirs again\n"));
  EXPECT_FALSE(e->Modified());
  EXPECT_FALSE(tabMarked());
  EXPECT_EQ(e->StatusText(1), e->ModifiedStrs[0]);
  // nothing left to save: a save writes without a question, the close asks nothing
  java->MISaveClick();
  EXPECT_EQ(dialogs.questions.size(), 4);
  EXPECT_TRUE(e->Close());
  EXPECT_EQ(dialogs.questions.size(), 4);
  EXPECT_EQ(Read(path), QByteArray("theirs again\n"));
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

// The file-age check of the main window's timer for every kind with a file. A change of a file
// without unsaved edits is read in (the source editor asks first); with unsaved edits the
// question says that "Ja" drops them and "Nein" keeps them and writes nothing; a deleted file is
// reported once, the window keeps its content as an unsaved edit and the next save writes it.
TEST_F(DiskFilesTest, EveryKindNoticesAFileChangedOrDeletedOnDisk) {
  const QStringList paths = MakeFiles(files.path());
  const QByteArray structogram = Read(paths[3]);
  ASSERT_TRUE(structogram.contains("x = 1|")) << structogram.toStdString();
  struct Kind {
    QString path;
    bool asksFirst;                       // asks even without unsaved edits
    std::function<QByteArray(int)> other; // the other program's version n
    std::function<QByteArray(int)> mark;  // what the window writes back after reading version n
    QString question;
  };
  const auto replaced = [](QByteArray bytes, const char *from, const QByteArray &to) {
    return bytes.replace(from, to);
  };
  const QString lose = QStringLiteral(" \"Ja\" verwirft die ungespeicherten Änderungen in diesem Fenster.");
  const Kind kinds[] = {
      {paths[0], true,
       [](int n) { return "unit u;\n// version " + QByteArray::number(n) + "\ninterface\nimplementation\nend.\n"; },
       [](int n) { return "// version " + QByteArray::number(n); },
       QStringLiteral("Datei %s wurde extern geändert. Neu laden?")},
      {paths[1], false, [&](int n) { return DiagramText + "[Diagram]\r\nFontsize=1" + QByteArray::number(n) + "\r\n"; },
       [](int n) { return "Fontsize=1" + QByteArray::number(n); },
       QStringLiteral("Die Datei %s wurde außerhalb geändert. Neu laden?")},
      {paths[2], false, [&](int n) { return replaced(SequenceText, "Kasse", "Kasse" + QByteArray::number(n)); },
       [](int n) { return "Kasse" + QByteArray::number(n); },
       QStringLiteral("Die Datei %s wurde außerhalb geändert. Neu laden?")},
      {paths[3], false,
       [&](int n) { return replaced(structogram, "x = 1|", "x = " + QByteArray::number(n * 11) + '|'); },
       [](int n) { return "x = " + QByteArray::number(n * 11) + '|'; },
       QStringLiteral("Die Datei %s wurde außerhalb geändert. Neu laden?")},
  };
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.path.toStdString());
    ASSERT_TRUE(java->Open(k.path));
    TFFormular *f = java->ActiveTDIChild;
    ASSERT_NE(f, nullptr);
    ASSERT_FALSE(f->Modified());
    ScriptedDialogs dialogs;
    java->EditorAgeTimerTimer();
    EXPECT_TRUE(dialogs.questions.isEmpty()); // nothing changed

    // changed, no unsaved edits: read in
    ChangeOnDisk(k.path, k.other(1));
    if (k.asksFirst)
      dialogs.AnswerMessage(mrYes);
    java->EditorAgeTimerTimer();
    java->EditorAgeTimerTimer();
    ASSERT_EQ(dialogs.questions.size(), k.asksFirst ? 1 : 0);
    EXPECT_FALSE(f->Modified());
    f->setModified(true);
    f->Save(true); // the version read is the window's own: no question
    ASSERT_EQ(dialogs.questions.size(), k.asksFirst ? 1 : 0);
    EXPECT_TRUE(Read(k.path).contains(k.mark(1))) << Read(k.path).toStdString();
    const QByteArray mine = Read(k.path);

    // changed, with unsaved edits: "Nein" keeps the edit and writes nothing
    f->setModified(true);
    ChangeOnDisk(k.path, k.other(2));
    dialogs.AnswerMessage(mrNo);
    java->EditorAgeTimerTimer();
    java->EditorAgeTimerTimer();
    const int asked = k.asksFirst ? 2 : 1;
    ASSERT_EQ(dialogs.questions.size(), asked);
    EXPECT_EQ(dialogs.questions.last().text, QString(k.question).replace(QLatin1String("%s"), k.path) + lose);
    EXPECT_EQ(dialogs.questions.last().buttons, TMsgDlgButtons(mbYes | mbNo));
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(Read(k.path), k.other(2));

    // deleted: reported once, kept as an unsaved edit, written again by the save
    ASSERT_TRUE(QFile::remove(k.path));
    f->setModified(false);
    dialogs.AnswerMessage(mrOk);
    java->EditorAgeTimerTimer();
    java->EditorAgeTimerTimer();
    ASSERT_EQ(dialogs.questions.size(), asked + 1);
    EXPECT_EQ(dialogs.questions.last().type, TMsgDlgType::mtWarning);
    EXPECT_TRUE(dialogs.questions.last().text.contains(QStringLiteral("gelöscht")))
        << dialogs.questions.last().text.toStdString();
    EXPECT_TRUE(f->Modified());
    f->Save(true);
    EXPECT_EQ(dialogs.questions.size(), asked + 1);
    EXPECT_EQ(Read(k.path), mine);
    EXPECT_FALSE(f->Modified());
    java->EditorAgeTimerTimer();
    EXPECT_EQ(dialogs.questions.size(), asked + 1);
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    Forget(f);
  }
  // A window read in behind another stays behind it.
  for (const Kind &k : kinds) {
    SCOPED_TRACE(k.path.toStdString());
    ASSERT_TRUE(java->Open(k.path));
    TFFormular *behind = java->ActiveTDIChild;
    ASSERT_TRUE(java->Open(k.path == paths[1] ? paths[2] : paths[1]));
    TFFormular *front = java->ActiveTDIChild;
    ASSERT_NE(front, behind);
    ScriptedDialogs dialogs;
    if (k.asksFirst)
      dialogs.AnswerMessage(mrYes);
    ChangeOnDisk(k.path, k.other(3));
    java->EditorAgeTimerTimer();
    EXPECT_EQ(java->ActiveTDIChild, front);
    behind->setModified(true);
    behind->Save(true);
    EXPECT_TRUE(Read(k.path).contains(k.mark(3)));
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
    Forget(front);
    Forget(behind);
  }
}

// While a dialog is open the check waits: the dialog may be at work on a piece of the window.
TEST_F(DiskFilesTest, TheCheckWaitsForAnOpenDialog) {
  const QString path = WriteFile(files.filePath(QStringLiteral("s.jsd")), SequenceText);
  ASSERT_TRUE(java->Open(path));
  TFFormular *f = java->ActiveTDIChild;
  QByteArray other = SequenceText;
  ChangeOnDisk(path, other.replace("Kasse", "Bank"));
  ScriptedDialogs dialogs;
  auto *dialog = new QDialog(java);
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->show();
  java->EditorAgeTimerTimer();
  delete dialog;
  f->setModified(true);
  dialogs.AnswerMessage(mrNo).AnswerMessage(mrNo);
  f->Save(true); // not read in: the save asks before it writes over the other program's file
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(Read(path), other);
  java->EditorAgeTimerTimer();
  ASSERT_EQ(dialogs.questions.size(), 2); // now the check asks about the unsaved edit
  EXPECT_TRUE(dialogs.questions[1].text.contains(QStringLiteral("Neu laden?")));
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
  Forget(f);
}

// A pipe or a device chosen in the open dialog has no text to show: an error box says so and
// names it, and no window, tab or history entry comes of it; the program goes on.
TEST_F(DiskFilesTest, APipeOrADeviceChosenToOpenIsRefusedByName) {
  const QString pipe = files.filePath(QStringLiteral("pipe.pas"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const QString shown = WriteFile(files.filePath(QStringLiteral("shown.pas")), "x\n");
  ASSERT_TRUE(java->Open(shown));
  TFFormular *front = java->ActiveTDIChild;
  for (const QString &path : {pipe, QStringLiteral("/dev/null")}) {
    SCOPED_TRACE(path.toStdString());
    ScriptedDialogs dialogs;
    dialogs.AnswerOpen({path}).AnswerMessage(mrOk);
    java->MIOpenClick();
    ASSERT_EQ(dialogs.questions.size(), 2);
    EXPECT_EQ(dialogs.questions[1].type, TMsgDlgType::mtError);
    EXPECT_EQ(dialogs.questions[1].text, u'"' + path + QStringLiteral("\" ist keine Datei."));
    EXPECT_EQ(java->TDIFormsList.size(), 1);
    EXPECT_EQ(java->ActiveTDIChild, front);
    for (const QAction *entry : java->Menus.MIReopen->actions())
      EXPECT_FALSE(entry->text().endsWith(path)) << entry->text().toStdString();
    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
  }
}

// Files not of their kind are refused with the format error and leave no window whose save could
// replace them; a binary file in the editor opens read-only with a message and stays unchanged.
TEST_F(DiskFilesTest, FilesNotOfTheirKindAreRefusedOrOpenReadOnly) {
  QByteArray garbage;
  for (int i = 0; i < 600; ++i)
    garbage.append(char((i * 37 + 11) % 256));
  const QByteArray text = "just some text\nwithout sections\n";
  for (const char *name : {"g.uml", "t.uml", "g.jsd", "t.jsd"}) {
    SCOPED_TRACE(name);
    const QString path =
        WriteFile(files.filePath(QString::fromLatin1(name)), QByteArray(name).startsWith('g') ? garbage : text);
    const QByteArray before = Read(path);
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    EXPECT_FALSE(java->Open(path));
    QApplication::processEvents();
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].text.contains(QStringLiteral("Ungültiges Dateiformat")))
        << dialogs.questions[0].text.toStdString();
    if (path.endsWith(QLatin1String(".uml"))) {
      EXPECT_TRUE(dialogs.questions[0].text.contains(path)) << dialogs.questions[0].text.toStdString();
    }
    EXPECT_TRUE(java->TDIFormsList.isEmpty());
    EXPECT_EQ(Read(path), before);
  }
  {
    // A class diagram stored as UTF-16 with its mark has NUL bytes, yet is one.
    const QString diagram = QString::fromUtf8(DiagramText.mid(3));
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char *>(diagram.utf16()), diagram.size() * 2);
    const QString path = WriteFile(files.filePath(QStringLiteral("w.uml")), utf16);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(java->Open(path));
    EXPECT_TRUE(dialogs.questions.isEmpty()) << dialogs.questions.value(0).text.toStdString();
    Forget(java->ActiveTDIChild);
  }

  const QByteArray binary("MZ\x90\0\x03\0\0\0\x04\0\t\r\nrest\r", 17);
  const QString path = WriteFile(files.filePath(QStringLiteral("a.pas")), binary);
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  ASSERT_TRUE(java->Open(path));
  auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(path + QStringLiteral(" enthält Binärdaten")))
      << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(e->Editor->isReadOnly());
  e->setModified(true);
  e->Save(true);
  EXPECT_EQ(Read(path), binary);
  Forget(e);
}

// Saving into a folder without write rights names the folder as the reason (also as root).
TEST_F(DiskFilesTest, AReadOnlyFolderIsNamedWhenTheSaveFails) {
  const QString folder = files.filePath(QStringLiteral("ro"));
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString path = WriteFile(folder + QStringLiteral("/a.pas"), "old\n");
  TFFormular *f = OpenModified(path);
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  f->Save(true);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(QStringLiteral("Keine Schreibrechte im Ordner ") + folder))
      << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(f->Modified());
  EXPECT_EQ(Read(path), QByteArray("old\n"));
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  Forget(f);
}
