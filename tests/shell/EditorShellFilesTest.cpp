// Files in the main window with real source editors: new documents and their names, saving, dropped and opened files,
// files that cannot be read, the history, shutdown, and long lines and large files shown.
#include "EditorShellSupport.h"
#include "common/OddNamedFile.h"
#include "document/TDocumentKinds.h"
#include "document/TTextDocument.h"
#include "document/TTextDocuments.h"

#include "platform/ScriptedDialogs.h"
#include "platform/widgets/QtDialogService.h"
#include "shell/TFMessages.h"

#include <Qsci/qscilexer.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <functional>

TEST_F(EditorShellTest, SaveAsOnTheRealDialogNamesTheFileAfterTheChosenFilter) {
  QtDialogService service;
  SetDialogService(&service);
  struct Restore {
    ~Restore() { SetDialogService(nullptr); }
  } restore;
  java->MINewClick(1);
  auto *doc = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(doc, nullptr);
  bool answered = false;
  // the user picks "Text (*.txt)" and types a name without extension
  std::function<void()> answer = [&] {
    auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
    if (!dlg)
      return QTimer::singleShot(10, answer);
    auto *combo = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (combo && name) {
      const int text = combo->findText(QStringLiteral("Text"), Qt::MatchStartsWith);
      while (combo->currentIndex() < text)
        QTest::keyClick(combo, Qt::Key_Down);
      name->setText(QStringLiteral("notes"));
      answered = true;
      static_cast<QDialog *>(dlg)->accept();
    } else {
      dlg->reject();
    }
  };
  QTimer::singleShot(0, answer);
  java->MISaveAsClick();
  EXPECT_TRUE(answered);
  EXPECT_EQ(doc->Pathname, files.filePath(QStringLiteral("notes.txt")));
  EXPECT_TRUE(QFileInfo::exists(files.filePath(QStringLiteral("notes.txt"))));
  EXPECT_EQ(doc->Editor->lexer(), nullptr); // a text file, not Pascal
}

TEST_F(EditorShellTest, ANewDocumentsFolderIsMadeAndItsTextSurvivesAFailedWrite) {
  // a fresh home: the documents folder does not exist yet
  const QString documents = files.filePath(QStringLiteral("Documents"));
  config->Sourcepath = documents;
  java->MINewClick(1);
  auto *doc = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Pathname, documents + QStringLiteral("/Datei1.pas"));
  EXPECT_TRUE(QFileInfo(documents).isDir());
  doc->Editor->setText(QStringLiteral("program lost;\n"));
  doc->setModified(true);
  // the folder goes away before the quit, a file takes its name; the Save As keeps the proposed
  // name
  ASSERT_TRUE(QDir(documents).removeRecursively());
  File(QStringLiteral("Documents"));
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes).AnswerSave(doc->Pathname);
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->close());
  ASSERT_GE(dialogs.questions.size(), 3);
  EXPECT_EQ(dialogs.questions[1].kind, ScriptedDialogs::Kind::Save);
  EXPECT_TRUE(QFileInfo(dialogs.questions[1].request.initialDir).isAbsolute());
  EXPECT_TRUE(QFileInfo(dialogs.questions[1].request.fileName).isAbsolute());
  // in the program's own words: why the file cannot be written
  EXPECT_TRUE(dialogs.questions[2].text.contains(QStringLiteral("kann nicht geschrieben werden: ") + documents +
                                                 QStringLiteral(" ist kein Ordner")))
      << dialogs.questions[2].text.toStdString();
  // the program stays with the document and its text
  ASSERT_EQ(java->TDIFormsList.size(), 1);
  EXPECT_EQ(java->TDIFormsList[0], doc);
  EXPECT_EQ(doc->Editor->text(), QStringLiteral("program lost;\n"));
  EXPECT_TRUE(doc->Modified());
  // a name of the user's own in the missing folder fails as well, also at the next quit
  dialogs.AnswerMessage(mrYes).AnswerSave(documents + QStringLiteral("/Mine.pas"));
  EXPECT_FALSE(java->close());
  EXPECT_TRUE(java->TDIFormsList.contains(doc));
  dialogs.AnswerMessage(mrCancel);
  EXPECT_FALSE(java->close());
  EXPECT_TRUE(java->TDIFormsList.contains(doc));
  EXPECT_TRUE(doc->Modified());
  // saved elsewhere, it lets the program go
  dialogs.AnswerSave(files.filePath(QStringLiteral("Mine.pas")));
  java->EditorSaveAs(doc, false);
  EXPECT_TRUE(java->close());
  QFile f(files.filePath(QStringLiteral("Mine.pas")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("program lost;\n"));
}

TEST_F(EditorShellTest, ANewDocumentInAFolderThatCannotBeMadeIsNamedInTheHome) {
  const QString blocked = File(QStringLiteral("plain")); // a file where the folder should be
  config->Sourcepath = blocked + QStringLiteral("/Documents");
  java->MINewClick(1);
  ASSERT_NE(java->ActiveTDIChild, nullptr);
  EXPECT_EQ(java->ActiveTDIChild->Pathname, QDir::homePath() + QStringLiteral("/Datei1.pas"));
}

TEST_F(EditorShellTest, AFileThatCannotBeReadLeavesNoWindowBehind) {
  const QString a = File(QStringLiteral("a.pas"));
  ASSERT_TRUE(java->Open(a));
  // Larger than any source the editor reads; sparse, so it costs no disk.
  const QString big = File(QStringLiteral("big.pas"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(65 * 1024 * 1024));
  }
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->Open(big));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  ASSERT_EQ(java->TDIFormsList.size(), 1);
  QApplication::processEvents();
  EXPECT_EQ(java->MainPanel->subWindowList().size(), 1);
  EXPECT_EQ(TabPaths(), QStringList{a});
  EXPECT_EQ(java->ActiveTDIChild, java->TDIFormsList[0]);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + a);
}

// A large file read in the background and refused for its lines: the messages line, which said
// it was coming, says why it does not.
TEST_F(EditorShellTest, ARefusedBackgroundLoadShowsTheRefusalInTheMessagesLine) {
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.pas"));
  ASSERT_TRUE(java->Open(a));
  for (const char *name : {"long.pas", "long.txt"}) {
    const QString big = File(QString::fromLatin1(name));
    {
      QFile f(big);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(QByteArray(5 * 1024 * 1024, 'x')); // one line past every limit
    }
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    java->Open(big);
    QTRY_COMPARE_WITH_TIMEOUT(java->TDIFormsList.size(), 1, 20000);
    ASSERT_TRUE(FMessages);
    const QString line = FMessages->StatusBar->text();
    EXPECT_FALSE(line.contains(TFEditForm::LNGLoading)) << line.toStdString();
    EXPECT_TRUE(line.contains(big)) << line.toStdString();
    EXPECT_EQ(FMessages->Status(), 2);
  }
}

TEST_F(EditorShellTest, DroppedFilesOpenOnceAndSetTheSourceFolder) {
  const QString a = File(QStringLiteral("a.pas")), t = File(QStringLiteral("t.txt"));
  java->Open(a);
  auto *mime = new QMimeData;
  mime->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(t), QUrl(QStringLiteral("https://x.org/y.pas"))});
  config->Sourcepath = QStringLiteral("/elsewhere");
  const QStringList dropped = TFJava::FilesOfDrop(mime);
  EXPECT_EQ(dropped, (QStringList{a, t}));
  java->OpenFileList(dropped, true);
  EXPECT_EQ(TabPaths(), (QStringList{a, t}));
  EXPECT_EQ(config->Sourcepath, files.path());
  EXPECT_EQ(java->getActiveForm()->Pathname, t);
  delete mime;
}

// A dropped file whose name is no UTF-8 opens nothing under another name: the drop opens the
// others and says, naming it, why not that one.
TEST_F(EditorShellTest, ADroppedNameThatIsNoUtf8IsRefusedByName) {
  const QString a = File(QStringLiteral("a.pas"));
  const OddNamedFile odd(files.path(), "bad\xFF\xFEname.pas");
  ASSERT_TRUE(odd.made);
  QMimeData mime;
  mime.setData(QStringLiteral("text/uri-list"), "file://" + odd.path.toPercentEncoding("/") + "\r\nfile://" +
                                                    QFile::encodeName(a).toPercentEncoding("/") + "\r\n");
  QStringList unnamed;
  EXPECT_EQ(TFJava::FilesOfDrop(&mime, &unnamed), QStringList{a});
  const QString shown = files.path() + QStringLiteral("/bad\\xFF\\xFEname.pas");
  EXPECT_EQ(unnamed, QStringList{shown});
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  java->OpenDropped(&mime);
  EXPECT_EQ(TabPaths(), QStringList{a});
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains(shown)) << dialogs.questions[0].text.toStdString();
}

TEST_F(EditorShellTest, NewFilesGetTheFirstFreeDefaultName) {
  java->MINewClick(1);
  java->MINewClick(1);
  java->MINewClick(2);
  EXPECT_EQ(TabPaths(),
            (QStringList{files.filePath(QStringLiteral("Datei1.pas")), files.filePath(QStringLiteral("Datei2.pas")),
                         files.filePath(QStringLiteral("Datei1.txt"))}));
  EXPECT_TRUE(java->TDIFormsList[0]->DefaultFilename());
  java->TDIFormsList[0]->Close();
  EXPECT_EQ(java->getFilename(QStringLiteral(".pas")), files.filePath(QStringLiteral("Datei1.pas")));
}

TEST_F(EditorShellTest, OpeningAnOpenFileAgainSwitchesToIt) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  EXPECT_TRUE(java->Open(a));
  EXPECT_TRUE(java->Open(b));
  EXPECT_FALSE(java->Open(a));
  EXPECT_EQ(java->TDIEditFormCount(), 2);
  EXPECT_EQ(java->getActiveForm()->Pathname, a);
  EXPECT_EQ(java->TDIEditFormGet(1)->Pathname, b);
}

TEST_F(EditorShellTest, HiddenEditorHasNoTabAndLeavesTheActiveDocument) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  java->Open(a);
  TFEditForm *hidden = java->OpenEditForm(b, true);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(java->GibTab(hidden->Number), -1);
  EXPECT_EQ(java->ActiveTDIChild->Pathname, a);
  ASSERT_NE(java->EditorForm, nullptr);
  EXPECT_EQ(java->EditorForm->Pathname, a);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + a);
  EXPECT_EQ(java->OpenEditForm(b, false), hidden); // shown again, with its tab
  EXPECT_GE(java->GibTab(hidden->Number), 0);
}

TEST_F(EditorShellTest, ShutdownOffersSaveAsForNewDocumentAndGoesOn) {
  const QString a = File(QStringLiteral("a.pas"), "old\n");
  java->Open(a);
  auto *ea = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ea->Editor->setText(QStringLiteral("new\n"));
  ea->setModified(true);
  java->MINewClick(1); // new and unchanged: cancelling its Save As loses nothing
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(QString()); // the user cancels the Save As of the new document
  java->close();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].kind, ScriptedDialogs::Kind::Save);
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("new\n")); // the named document was saved without a question
}

TEST_F(EditorShellTest, OpenDialogStartsInTheActiveFolderAndOpensInOrder) {
  QDir(files.path()).mkdir(QStringLiteral("sub"));
  const QString a = File(QStringLiteral("a.pas"));
  const QString x = File(QStringLiteral("sub/x.pas")), y = File(QStringLiteral("sub/y.txt"));
  java->Open(a);
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({y, x});
  java->MIOpenClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].request.initialDir, files.path());
  EXPECT_EQ(dialogs.questions[0].request.title, QStringLiteral("Öffne Datei"));
  EXPECT_TRUE(dialogs.questions[0].request.multiSelect);
  EXPECT_EQ(TabPaths(), (QStringList{a, y, x}));
  EXPECT_EQ(config->Sourcepath, files.path() + QStringLiteral("/sub"));
}

TEST_F(EditorShellTest, SaveAsTakesBlanksOutAndRefusesInvalidClassNames) {
  java->MINewClick(1);
  TFFormular *doc = java->ActiveTDIChild;
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(files.filePath(QStringLiteral("1abc.pas")));
  dialogs.AnswerMessage(mrOk);
  java->MISaveAsClick();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].text, QStringLiteral("Ungültiger Klassenname: 1abc"));
  EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("1abc.pas"))));
  dialogs.AnswerSave(files.filePath(QStringLiteral("my class")));
  java->MISaveAsClick();
  EXPECT_EQ(doc->Pathname, files.filePath(QStringLiteral("myclass.pas")));
  EXPECT_TRUE(QFileInfo::exists(doc->Pathname));
  EXPECT_EQ(java->Menus.MIReopen->actions().first()->text(), QStringLiteral("&1 ") + doc->Pathname);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

TEST_F(EditorShellTest, ClosedDocumentsGoToTheTopOfTheHistory) {
  const QString a = File(QStringLiteral("a.pas")), b = File(QStringLiteral("b.pas"));
  java->Open(a);
  java->Open(b);
  java->RearrangeFileHistory(b);
  java->getActiveForm()->Close(); // b is active; closing it keeps b on top
  java->getActiveForm()->Close(); // then a
  EXPECT_EQ(java->Menus.MIReopen->actions().first()->text(), QStringLiteral("&1 ") + a);
  EXPECT_EQ(config->ReadIntegerU(QStringLiteral("History"), QStringLiteral("Files"), 0), 2);
  EXPECT_EQ(config->ReadStringU(QStringLiteral("History"), QStringLiteral("File2"), QString()), b);
}

// "Nein" to saving as UTF-8 a text that ANSI cannot hold writes nothing, and the status line says so.
TEST_F(EditorShellTest, DecliningToSaveAsUTF8SaysTheFileWasNotSaved) {
  new TFMessages(java);
  const QString a = File(QStringLiteral("a.txt"), "gr\xf6\xdf"
                                                  "er\n"); // Windows-1252
  java->Open(a);
  auto *e = qobject_cast<TFEditForm *>(java->EditorForm);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->Document->Encoding, QStringLiteral("ANSI"));
  e->Editor->SetCaretXY(1, 1);
  e->Editor->insert(QString(QChar(0x2713)));
  e->SetModified(true);
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  java->MISaveClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), a + QStringLiteral(" nicht gespeichert"));
  EXPECT_TRUE(e->Modified());
  QFile f(a);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("gr\xf6\xdf"
                                    "er\n"));
}

// A line over 500 characters switches word wrap on, unless the file is larger than the
// control wraps at a bearable cost: then it opens unwrapped and the status bar says why.
TEST_F(EditorShellTest, LongLinesWrapUnlessTheFileIsTooLargeToWrap) {
  new TFMessages(java);
  const QByteArray longLine = "x := '" + QByteArray(600, 'a') + "';\n";
  java->Open(File(QStringLiteral("small.pas"), "unit small;\n" + longLine + "end.\n"));
  QApplication::processEvents();
  TFEditForm *form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->Editor->WordWrap());
  EXPECT_TRUE(form->TBWordWrap->isChecked());
  EXPECT_NE(FMessages->StatusBar->text().trimmed(), form->LNGTooBigToWrap);

  QByteArray big = "unit big;\n" + longLine;
  while (big.size() <= TFEditForm::MaxWrapSize)
    big += "  // a comment line that makes the file large\n";
  big += "end.\n";
  java->Open(File(QStringLiteral("big.pas"), big));
  QApplication::processEvents();
  form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Pathname, files.filePath(QStringLiteral("big.pas")));
  EXPECT_FALSE(form->Editor->WordWrap());
  EXPECT_FALSE(form->TBWordWrap->isChecked());
  EXPECT_NE(form->Editor->lexer(), nullptr);
  EXPECT_TRUE(form->Editor->Utf8Text() == QByteArrayView(big));
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), form->LNGTooBigToWrap);
  // The user may still switch it on.
  form->SBWordWrapClick();
  EXPECT_TRUE(form->Editor->WordWrap());
}

// The highlighter is set before the text: a large file is styled where it is shown, not all at
// once. A file with a line longer than the control lays out quickly opens as plain text, whole,
// without word wrap, and the status bar says why.
TEST_F(EditorShellTest, ALargeFileIsStyledWhereShownAndVeryLongLinesOpenPlain) {
  new TFMessages(java);
  QByteArray big = "unit big;\ninterface\nimplementation\n";
  for (int i = 0; i < 40000; ++i)
    big += "procedure P" + QByteArray::number(i) + "; begin { comment } x := 'text'; end;\n";
  big += "end.\n";
  java->Open(File(QStringLiteral("big.pas"), big));
  QApplication::processEvents();
  TFEditForm *form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  ASSERT_NE(form->Editor->lexer(), nullptr);
  const long length = form->Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  EXPECT_EQ(length, big.size());
  EXPECT_LT(form->Editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), length / 10);

  const QByteArray line = "x := 1; " + QByteArray(TFEditForm::LongLine, 'a') + "\n";
  java->Open(File(QStringLiteral("long.pas"), "unit long;\n" + line + "end.\n"));
  QApplication::processEvents();
  form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Pathname, files.filePath(QStringLiteral("long.pas")));
  EXPECT_EQ(form->Editor->lexer(), nullptr);
  EXPECT_EQ(form->Editor->wrapMode(), QsciScintilla::WrapNone);
  EXPECT_EQ(form->Editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH), long(11 + line.size() + 5));
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), form->LNGLongLines);

  // Longer still: refused with the reason, and no window stays behind.
  const int windows = int(java->TDIFormsList.size());
  const QString tooLong = File(QStringLiteral("toolong.pas"), "x" + QByteArray(TFEditForm::MaxLine, 'a') + "\n");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  EXPECT_FALSE(java->Open(tooLong));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[0].text.contains(tooLong)) << dialogs.questions[0].text.toStdString();
  EXPECT_TRUE(dialogs.questions[0].text.contains(QString::number(TFEditForm::MaxLine)));
  EXPECT_EQ(int(java->TDIFormsList.size()), windows);
}

// A text with characters beyond ASCII costs the control more for each of them: it opens plain,
// with the status saying why, and is refused at lower lengths than ASCII text. The lengths count
// characters, whatever bytes they take.
TEST_F(EditorShellTest, TextBeyondAsciiOpensPlainAndIsRefusedAtLowerLengths) {
  new TFMessages(java);
  const auto times = [](const QString &s, qsizetype n) {
    QString line;
    while (line.size() < n)
      line += s;
    return line.left(n);
  };
  const QString han = QStringLiteral(u"编辑器显示"), umlaut = QStringLiteral(u"// ä\n");
  enum Outcome { Styled, Plain, Refused };
  struct Case {
    const char *name;
    QString text;
    Outcome outcome;
    const QString *status; // read once a window has set the texts
    QString limit;
  };
  const qsizetype wide = TFEditForm::LongLineNonAscii, wideMax = TFEditForm::MaxLineNonAscii;
  const Case cases[] = {
      {"Chinese just within the plain limit", times(han, wide), Styled, nullptr, {}},
      {"Chinese past it", times(han, wide + 1), Plain, &TFEditForm::LNGLongLinesNonAscii, {}},
      {"ASCII past it, beside an umlaut",
       umlaut + times(QStringLiteral("ab "), wide + 1),
       Plain,
       &TFEditForm::LNGLongLinesNonAscii,
       {}},
      {"ASCII alone past it", times(QStringLiteral("ab "), wide + 1), Styled, nullptr, {}},
      {"Chinese past the ASCII limit", times(han, TFEditForm::LongLine + 1), Plain, &TFEditForm::LNGLongLines, {}},
      {"Chinese at its longest", times(han, wideMax), Plain, &TFEditForm::LNGLongLines, {}},
      {"Chinese too long", times(han, wideMax + 1), Refused, nullptr, QString::number(wideMax)},
      {"ASCII beyond the Chinese longest",
       times(QStringLiteral("ab "), wideMax + 1),
       Plain,
       &TFEditForm::LNGLongLines,
       {}},
      {"ASCII too long",
       times(QStringLiteral("ab "), TFEditForm::MaxLine + 1),
       Refused,
       {},
       QString::number(TFEditForm::MaxLine)},
  };
  int n = 0;
  for (const Case &c : cases) {
    const QString path = File(QStringLiteral("wide%1.pas").arg(n++), (c.text + u'\n').toUtf8());
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    FMessages->StatusBar->clear();
    const bool opened = java->Open(path);
    QApplication::processEvents();
    if (c.outcome == Refused) {
      EXPECT_FALSE(opened) << c.name;
      ASSERT_EQ(dialogs.questions.size(), 1) << c.name;
      EXPECT_TRUE(dialogs.questions[0].text.contains(c.limit)) << c.name;
      continue;
    }
    EXPECT_TRUE(opened) << c.name;
    EXPECT_TRUE(dialogs.questions.isEmpty()) << c.name;
    TFEditForm *form = java->EditorForm;
    ASSERT_NE(form, nullptr) << c.name;
    ASSERT_EQ(form->Pathname, path) << c.name;
    EXPECT_EQ(form->Editor->lexer() == nullptr, c.outcome == Plain) << c.name;
    if (c.outcome == Plain) {
      EXPECT_EQ(FMessages->StatusBar->text().trimmed().toStdString(), c.status->toStdString()) << c.name;
    }
  }
}

// The highlighter follows the file's kind as the file is saved under other names, and each one
// the control takes shows the editor's font in every style it names; a font set while the file
// is open stays through a change of kind.
TEST_F(EditorShellTest, TheHighlighterFollowsTheFilesKindWithTheEditorsFont) {
  java->Open(File(QStringLiteral("notes.txt"), "program p;\nbegin\nend.\n"));
  TFEditForm *form = java->EditorForm;
  ASSERT_NE(form, nullptr);
  ASSERT_EQ(form->Editor->lexer(), nullptr);
  QFont font = form->GetFont();
  font.setFamily(QStringLiteral("Monospace"));
  font.setPointSize(13);
  form->SetFont(font);
  const QByteArray family = form->GetFont().family().toUtf8();
  struct Case {
    const char *name;
    const char *language; // of the highlighter, none for plain text
  } cases[] = {{"p.pas", "Pascal"}, {"p.java", "Java"}, {"p.txt", nullptr}, {"p.html", "HTML"}, {"p2.pas", "Pascal"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    form->SaveAs(files.filePath(QString::fromLatin1(c.name)));
    ASSERT_EQ(form->Pathname, files.filePath(QString::fromLatin1(c.name)));
    QsciLexer *lexer = form->Editor->lexer();
    EXPECT_EQ(lexer ? QByteArray(lexer->language()) : QByteArray(), QByteArray(c.language));
    if (!lexer)
      continue;
    for (int style = 0; style < 128; ++style) {
      if (lexer->description(style).isEmpty())
        continue;
      char used[128] = {};
      form->Editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETFONT, style, used);
      EXPECT_EQ(QByteArray(used), family) << style;
      EXPECT_EQ(form->Editor->SendScintilla(QsciScintillaBase::SCI_STYLEGETSIZE, style), 13) << style;
    }
  }
}

// A folder holds no text. Whichever way its path comes, no document, tab, text or history entry
// comes of it, and the document in front stays there. The main window passes over a path that
// is no file without a word, as over one that is gone; the source editor, asked to open it, says
// that it is no file.
TEST_F(EditorShellTest, AFolderOpensNoTextDocumentWhicheverWayItsPathComes) {
  const QString shown = File(QStringLiteral("shown.pas"), "unit shown;\n");
  ASSERT_TRUE(java->Open(shown));
  TFFormular *front = java->ActiveTDIChild;
  const QStringList historyBefore = [this] {
    QStringList l;
    for (const QAction *a : java->Menus.MIReopen->actions())
      l << a->data().toString();
    return l;
  }();
  struct TWay {
    const char *name;
    std::function<void(const QString &, ScriptedDialogs &)> open;
    bool editorSays; // the source editor itself was asked to open the path
  };
  const TWay ways[] = {
      {"command line",
       [this](const QString &p, ScriptedDialogs &) {
         java->CommandLineFiles = {p};
         java->OpenFiles();
       },
       false},
      {"file history",
       [this](const QString &p, ScriptedDialogs &) {
         QAction item;
         item.setData(p);
         java->MIMenuOpenClick(&item);
       },
       false},
      {"drag and drop",
       [this](const QString &p, ScriptedDialogs &) {
         QMimeData mime;
         mime.setUrls({QUrl::fromLocalFile(p)});
         java->OpenDropped(&mime);
       },
       false},
      {"Datei öffnen",
       [this](const QString &p, ScriptedDialogs &dialogs) {
         dialogs.AnswerOpen({p});
         java->MIOpenClick();
       },
       false},
      {"last run's window record",
       [this](const QString &p, ScriptedDialogs &) { java->OpenFileWithState(QStringLiteral("%E%") + p); }, false},
      {"a search result",
       [this](const QString &p, ScriptedDialogs &) { java->ChangeWindowWithPositioning(p, 1, 1, false); }, false},
      {"the source editor's kind",
       [](const QString &p, ScriptedDialogs &) {
         const TDocumentKind *kind = DocumentKinds().ForFile(p);
         ASSERT_NE(kind, nullptr);
         EXPECT_EQ(kind->Factory(p, QString()), nullptr);
       },
       true},
  };
  for (const char *name : {"folder", "folder.pas", "Folder.TXT"}) {
    const QString folder = files.filePath(QString::fromLatin1(name));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const TWay &way : ways) {
      SCOPED_TRACE(std::string(name) + " by " + way.name);
      ScriptedDialogs dialogs;
      dialogs.AnswerMessage(mrOk);
      way.open(folder, dialogs);
      QApplication::processEvents();
      EXPECT_EQ(TabPaths(), QStringList{shown});
      EXPECT_EQ(java->TDIFormsList.size(), 1);
      EXPECT_EQ(java->ActiveTDIChild, front);
      for (TTextDocument *d : java->TextDocuments().Documents())
        EXPECT_EQ(d->Pathname, shown);
      QStringList history;
      for (const QAction *a : java->Menus.MIReopen->actions())
        history << a->data().toString();
      EXPECT_EQ(history, historyBefore);
      if (way.editorSays) {
        ASSERT_EQ(dialogs.questions.size(), 1);
        EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
        EXPECT_EQ(dialogs.questions[0].text, u'"' + folder + QStringLiteral("\" ist keine Datei."));
      } else {
        EXPECT_EQ(dialogs.questions.size(), way.name == std::string("Datei öffnen") ? 1 : 0) << "the open dialog alone";
      }
    }
  }
}
