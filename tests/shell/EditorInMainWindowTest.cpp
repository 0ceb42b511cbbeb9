// Source editors as documents of the main window, with a configuration in a sandbox.
#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "config/store/FontSettings.h"
#include "editor/TFEditForm.h"
#include "platform/Registry.h"
#include "platform/ScriptedDialogs.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "shell/TTabBar.h"
#include "MainWindowSupport.h"
#include "common/WhenModal.h"
#include "uml/UMLCommandIds.h"
#include "editor/EditorCommands.h"

#include <Qsci/qscilexerjava.h>
#include <Qsci/qscilexerpascal.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <memory>
#include "compare/core/TextDiffTag.h"
#include "uml/core/UMLTag.h"

namespace {

class EditorInMainWindow : public ::testing::Test {
protected:
  ConfigSandbox box;
  std::unique_ptr<TFKonfiguration> config;
  TFJava *java = nullptr;

  void SetUp() override {
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    java = NewShownMainWindow();
  }
  void TearDown() override {
    delete java;
    config.reset();
    QApplication::processEvents();
  }
  QString Make(const QString &name, const QByteArray &bytes) {
    const QString path = box.home + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  TFEditForm *OpenFile(const QString &path) {
    EXPECT_TRUE(java->Open(path));
    return java->EditorForm;
  }
};

} // namespace

TEST_F(EditorInMainWindow, EachKindGetsTheHighlighterOfItsExtension) {
  TFEditForm *pas = OpenFile(Make("a.pas", "program a;\nbegin\nend.\n"));
  ASSERT_NE(pas, nullptr);
  EXPECT_NE(qobject_cast<QsciLexerPascal *>(pas->Editor->Highlighter()), nullptr);
  EXPECT_TRUE(pas->TBStructure->isVisible());
  TFEditForm *java_ = OpenFile(Make("B.java", "class B {}\n"));
  EXPECT_NE(qobject_cast<QsciLexerJava *>(java_->Editor->Highlighter()), nullptr);
  EXPECT_FALSE(java_->TBStructure->isVisible());
  TFEditForm *txt = OpenFile(Make("d.txt", "text\n"));
  EXPECT_EQ(txt->Editor->Highlighter(), nullptr);
  TFEditForm *other = OpenFile(Make("e.cfg", "x=1\n"));
  EXPECT_NE(other->Editor->Highlighter(), nullptr);
  EXPECT_EQ(java->TDIEditFormCount(), 4);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + other->Pathname);
}

// Free Pascal's units, programs and include files get the Pascal highlighter; only the sources
// are Pascal sources (outline, class commands).
TEST_F(EditorInMainWindow, FreePascalFilesGetThePascalHighlighter) {
  const struct {
    const char *name;
    bool source, pascalHighlighter;
  } cases[] = {{"a.pas", true, true}, {"b.pp", true, true},   {"c.lpr", true, true},   {"d.dpr", true, true},
               {"E.PP", true, true},  {"f.inc", false, true}, {"g.php", false, false}, {"h.txt", false, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TFEditForm *e = OpenFile(Make(QString::fromLatin1(c.name), "unit a;\ninterface\nimplementation\nend.\n"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->isPascal(), c.source);
    EXPECT_EQ(qobject_cast<QsciLexerPascal *>(e->Editor->Highlighter()) != nullptr, c.pascalHighlighter);
    EXPECT_EQ(e->TBStructure->isVisible(), c.source);
  }
}

TEST_F(EditorInMainWindow, TypingMarksTheTabAndClosingSavesWithBackup) {
  new TFMessages(java);
  const QString path = Make("Unit1.pas", "unit Unit1;\nend.\n");
  TFEditForm *f = OpenFile(path);
  OpenFile(Make("other.txt", "x\n"));
  java->WechsleZumFenster(f);
  const int tab = java->GibTab(f->Number);
  ASSERT_GE(tab, 0);
  EXPECT_FALSE(java->myTabBar->TabIsModified(tab));
  f->Editor->SetCaretXY(1, 1);
  f->Editor->insert(QStringLiteral("// changed\n"));
  EXPECT_TRUE(java->myTabBar->TabIsModified(tab));

  java->TimerStatus = 0;
  EXPECT_TRUE(f->Close());
  // One document is left: the menus are refreshed once.
  EXPECT_EQ(java->TimerStatus, 2);
  QFile saved(path);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), QByteArray("// changed\nunit Unit1;\nend.\n"));
  EXPECT_TRUE(QFileInfo::exists(box.home + "Unit1.~as"));
  // The messages window tells where the text went.
  EXPECT_EQ(FMessages->StatusBar->text(), QStringLiteral("  ") + path + QStringLiteral(" gespeichert"));
}

TEST_F(EditorInMainWindow, AFileThatCannotBeWrittenKeepsItsChanges) {
  ASSERT_TRUE(QDir(box.home).mkdir("sub"));
  TFEditForm *lost = OpenFile(Make("sub/Lost.pas", "unit Lost;\nend.\n"));
  TFEditForm *kept = OpenFile(Make("Kept.pas", "unit Kept;\nend.\n"));
  ASSERT_TRUE(lost && kept);
  // A file in place of the folder: the editor's file can no longer be written, even by root.
  ASSERT_TRUE(QDir(box.home + "sub").removeRecursively());
  Make("sub", "x");
  for (TFEditForm *f : {lost, kept}) {
    f->Editor->SetCaretXY(1, 1);
    f->Editor->insert(QStringLiteral("// changed\n"));
  }
  ScriptedDialogs dialogs; // takes the error boxes

  // Quitting writes what it can and stays for the rest.
  EXPECT_FALSE(java->close());
  EXPECT_TRUE(java->TDIFormsList.contains(lost));
  EXPECT_TRUE(lost->GetModified());
  EXPECT_FALSE(kept->GetModified());
  QFile k(kept->Pathname);
  ASSERT_TRUE(k.open(QIODevice::ReadOnly));
  EXPECT_EQ(k.readAll(), QByteArray("// changed\nunit Kept;\nend.\n"));
  EXPECT_FALSE(dialogs.questions.isEmpty());

  // A saved document changed again is saved again by the next close.
  kept->Editor->SetCaretXY(1, 1);
  kept->Editor->insert(QStringLiteral("// again\n"));
  EXPECT_TRUE(kept->Close());
  k.close();
  ASSERT_TRUE(k.open(QIODevice::ReadOnly));
  EXPECT_TRUE(k.readAll().startsWith("// again\n"));

  // The document that could not be written is never let go unsaved: the next quit stays too,
  // and its Save As still saves it elsewhere.
  EXPECT_FALSE(java->close());
  EXPECT_TRUE(java->TDIFormsList.contains(lost));
  dialogs.AnswerSave(box.home + "Found.pas");
  java->EditorSaveAs(lost, false);
  EXPECT_FALSE(lost->GetModified());
  EXPECT_TRUE(java->close());
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  QFile found(box.home + "Found.pas");
  ASSERT_TRUE(found.open(QIODevice::ReadOnly));
  EXPECT_TRUE(found.readAll().startsWith("// changed\n"));
}

TEST_F(EditorInMainWindow, ClosingADocumentThatCannotBeWrittenStops) {
  ASSERT_TRUE(QDir(box.home).mkdir("sub"));
  TFEditForm *f = OpenFile(Make("sub/Lost.pas", "unit Lost;\nend.\n"));
  ASSERT_TRUE(f);
  ASSERT_TRUE(QDir(box.home + "sub").removeRecursively());
  Make("sub", "x");
  f->Editor->SetCaretXY(1, 1);
  f->Editor->insert(QStringLiteral("// changed\n"));
  ScriptedDialogs dialogs;
  // The file is gone: the close asks whether to write it anew, and "Ja" meets the error.
  dialogs.AnswerMessage(mrYes).AnswerMessage(mrOk);
  EXPECT_FALSE(f->Close());
  ASSERT_TRUE(java->TDIFormsList.contains(f));
  EXPECT_TRUE(f->GetModified());
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.questions[0].text.contains(QStringLiteral("gelöscht")))
      << dialogs.questions[0].text.toStdString();
  EXPECT_FALSE(dialogs.questions[1].text.contains(QStringLiteral("gelöscht"))); // why the write failed
  dialogs.AnswerMessage(mrYes).AnswerMessage(mrOk);
  EXPECT_FALSE(f->Close()); // again: the changes are not dropped
  EXPECT_EQ(dialogs.questions.size(), 4);
  ASSERT_TRUE(java->TDIFormsList.contains(f));
  QFile::remove(box.home + "sub");
  EXPECT_TRUE(QDir(box.home).mkdir("sub"));
  dialogs.AnswerMessage(mrYes);
  EXPECT_TRUE(f->Close()); // the folder is back: written and closed
  EXPECT_EQ(dialogs.questions.size(), 5);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

TEST_F(EditorInMainWindow, TheLanguageFileTranslatesHintsMenuAndTexts) {
  config.reset();
  {
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Language", VEL_FIXTURES "/editor/english.ini");
  }
  config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
  TFEditForm *f = OpenFile(Make("t.pas", "x\n"));
  EXPECT_EQ(f->TBClose->toolTip(), QStringLiteral("Close file"));
  EXPECT_EQ(f->MIClassOpen->text(), QStringLiteral("Open class"));
  EXPECT_EQ(TFEditForm::LNGLine, QStringLiteral("Line"));
  EXPECT_EQ(TFEditForm::LNGWriteProtected, QStringLiteral("schreibgeschützt")); // not in the file
  EXPECT_TRUE(f->StatusText(0).startsWith(QStringLiteral("Line:")));
  f->SetLanguage();
  f->SetLanguage();
  const QString hint = f->TBBookmark->toolTip();
  EXPECT_TRUE(hint.startsWith(QStringLiteral("Set a bookmark - "))) << hint.toStdString();
  EXPECT_EQ(hint.count(QStringLiteral("<i>")), 1) << hint.toStdString();
}

TEST_F(EditorInMainWindow, SelectionAndUndoEnableTheMainWindowsCommands) {
  TFEditForm *f = OpenFile(Make("sel.txt", "alpha beta\n"));
  EXPECT_FALSE(java->Menus.ItemOf(EditorCommand::CopyRTF)->isEnabled());
  EXPECT_FALSE(java->Menus.MIUndo->isEnabled());
  f->Editor->SetCaretXY(1, 1);
  f->Editor->insert(QStringLiteral("x"));
  f->Editor->SetCaretXY(2, 1); // typing moves the caret
  EXPECT_TRUE(java->Menus.MIUndo->isEnabled());
  f->Undo();
  f->Editor->setSelection(0, 0, 0, 5);
  EXPECT_TRUE(java->Menus.ItemOf(EditorCommand::CopyRTF)->isEnabled());
  EXPECT_TRUE(java->Menus.MICut->isEnabled());
  EXPECT_TRUE(java->Menus.ItemOf(EditorCommand::CopyNumbered)->isEnabled());
  f->Editor->removeSelectedText();
  EXPECT_FALSE(java->Menus.ItemOf(EditorCommand::CopyRTF)->isEnabled());
  EXPECT_TRUE(java->Menus.MIUndo->isEnabled());
  EXPECT_TRUE(java->Menus.TBUndo->isEnabled());
}

TEST_F(EditorInMainWindow, StatusPanelsKeepTheirTextsApartInTiledWindows) {
  QList<TFEditForm *> forms;
  for (int i = 0; i < 6; ++i)
    forms << OpenFile(Make(QStringLiteral("s%1.pas").arg(i), "program a;\nbegin\nend.\n"));
  forms[0]->SetModified(true); // "verändert" beside the caret position
  for (const int width : {560, 1400}) {
    java->resize(width, 600);
    java->MITileVerticalClick();
    QApplication::processEvents();
    for (TFEditForm *f : forms) {
      SCOPED_TRACE(QStringLiteral("window %1, form %2").arg(width).arg(f->Number).toStdString());
      f->Editor->SetCaretXY(19, 3);
      int right = -1;
      for (QLabel *panel : f->StatusPanels) {
        const QRect g = panel->geometry();
        EXPECT_GT(g.left(), right) << panel->text().toStdString();
        right = g.right();
        if (panel != f->StatusPanels[3]) {
          EXPECT_LE(panel->fontMetrics().horizontalAdvance(panel->text()), g.width()) << panel->text().toStdString();
        }
      }
      // The last panel reaches the bar's right edge when there is room.
      if (width > 1000) {
        EXPECT_GE(f->StatusPanels[3]->mapTo(f->StatusBar, QPoint(f->StatusPanels[3]->width(), 0)).x(),
                  f->StatusBar->contentsRect().right() - 10);
      }
    }
  }
}

// Loading expands the tabs to the configured width with no undo step; a paste with tabs is
// expanded in place, the caret behind the pasted text, and one undo gives the tabs back.
TEST_F(EditorInMainWindow, TabsFollowTheConfiguredWidthOnLoadingAndPasting) {
  const struct {
    int width;
    const char *loaded;
    const char *pasted;
  } cases[] = {
      {2, "program t;\n  begin\n    x :=  1;\nend.\n", "  z := 1;\n  w\nprogram t;\n"},
      {4, "program t;\n    begin\n        x :=    1;\nend.\n", "    z := 1;\n    w\nprogram t;\n"},
      {8, "program t;\n        begin\n                x :=    1;\nend.\n", "        z := 1;\n        w\nprogram t;\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.width);
    config->TabWidth = c.width;
    TFEditForm *f =
        OpenFile(Make(QStringLiteral("tabs%1.pas").arg(c.width), "program t;\n\tbegin\n\t\tx :=\t1;\nend.\n"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Editor->Text(), QString::fromLatin1(c.loaded));
    EXPECT_FALSE(f->Editor->isUndoAvailable());
    EXPECT_FALSE(f->GetModified());

    QApplication::clipboard()->setText(QStringLiteral("\tz := 1;\n\tw\n"));
    f->Editor->SetCaretXY(1, 1);
    f->Editor->setFocus();
    QTest::keyClick(f->Editor, Qt::Key_V, Qt::ControlModifier);
    const QString expected = QString::fromLatin1(c.pasted);
    EXPECT_TRUE(f->Editor->Text().startsWith(expected)) << f->Editor->Text().toStdString();
    EXPECT_EQ(f->Editor->CaretY(), 3);
    EXPECT_EQ(f->Editor->CaretX(), 1);
    f->Undo();
    EXPECT_TRUE(f->Editor->Text().startsWith(QStringLiteral("\tz := 1;\n\tw\nprogram t;\n")));
    f->Undo();
    EXPECT_EQ(f->Editor->Text(), QString::fromLatin1(c.loaded));
    f->Close();
  }
}

// A hit of the folder search opens its file at the line with numbers shown in their own margin;
// the bookmark margin stays a symbol margin.
TEST_F(EditorInMainWindow, OpeningAHitShowsNumbersOnlyInTheNumberMargin) {
  const QString path = Make("hit.pas", "unit hit;\ninterface\nimplementation\nend.\n");
  config->LineNumbering = false;
  java->ChangeWindowWithPositioning(path, 3, 2, false);
  TFEditForm *e = java->EditorForm;
  ASSERT_TRUE(e && e->Pathname == path);
  EXPECT_EQ(e->Editor->CaretY(), 2);
  EXPECT_TRUE(e->Editor->ShowLineNumbers());
  EXPECT_FALSE(e->Editor->marginLineNumbers(0));
  EXPECT_EQ(e->Editor->marginType(0), QsciScintilla::SymbolMargin);
  EXPECT_TRUE(e->Editor->marginLineNumbers(1));
}

// The hit's line stays in view once the window has settled, also when its editor is the first
// document, whose tab bar takes room from it after the caret was placed.
TEST_F(EditorInMainWindow, AHitOpenedIntoAnEmptyWindowStaysInView) {
  QByteArray text;
  for (int i = 1; i <= 300; ++i)
    text += "  x" + QByteArray::number(i) + " := " + QByteArray::number(i) + ";\n";
  const QString path = Make("long.pas", text);
  for (const int line : {40, 48, 150, 300}) {
    SCOPED_TRACE(line);
    java->ChangeWindowWithPositioning(path, 3, line, false);
    TFEditForm *e = java->EditorForm;
    ASSERT_TRUE(e && e->Pathname == path);
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
    const int top = e->Editor->TopLine();
    const int shown = int(e->Editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    EXPECT_EQ(e->Editor->CaretY(), line);
    EXPECT_GE(line, top);
    EXPECT_LT(line, top + shown) << "top " << top << ", lines shown " << shown;
    e->Close();
    QApplication::processEvents();
  }
}

// New files are UTF-8 with LF here; a file read keeps its own encoding and breaks, and a file of
// ASCII alone takes the encoding of new files, so a character typed later is written as UTF-8.
TEST_F(EditorInMainWindow, NewFilesAreUtf8WithLFAndReadFilesKeepTheirForm) {
  java->MINewClick(1);
  TFEditForm *created = java->EditorForm;
  ASSERT_TRUE(created);
  EXPECT_EQ(created->Document->Encoding, "UTF-8");
  EXPECT_EQ(created->Document->LineBreak, "\n");
  const struct {
    const char *name;
    QByteArray bytes;
    const char *encoding;
    QByteArray saved;
  } cases[] = {
      {"ascii.pas", "a\nb\n", "UTF-8",
       "\xC3\xA4"
       "a\nb\n"},
      {"crlf.pas", "a\r\nb\r\n", "UTF-8",
       "\xC3\xA4"
       "a\r\nb\r\n"},
      {"ansi.pas", "\xE4\n", "ANSI", "\xE4\xE4\n"},
      {"utf8.pas", "\xC3\xB6\n", "UTF-8", "\xC3\xA4\xC3\xB6\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TFEditForm *e = OpenFile(Make(c.name, c.bytes));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->Document->Encoding, c.encoding);
    e->Editor->SetCaretXY(1, 1);
    e->Editor->insert(QStringLiteral("ä"));
    e->Save(false);
    QFile f(e->Pathname);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), c.saved);
  }
}

// The status line speaks of the document in front: the note that a file opened without
// highlighting goes when another file comes to the front, and does not come back with the next one.
TEST_F(EditorInMainWindow, TheStatusLineKeepsNoMessageOfAnotherFile) {
  new TFMessages(java);
  const QString longLine = Make("long.txt", QByteArray(TFEditForm::LongLine + 10, 'x') + "\n");
  TFEditForm *longOne = OpenFile(longLine);
  ASSERT_TRUE(longOne);
  const QString note = QStringLiteral("  ") + TFEditForm::LNGLongLines;
  ASSERT_EQ(FMessages->StatusBar->text(), note);
  TFEditForm *other = OpenFile(Make("b.pas", "unit b;\nend.\n"));
  ASSERT_TRUE(other);
  EXPECT_NE(FMessages->StatusBar->text(), note);
  java->WechsleZumFenster(longOne);
  java->WechsleZumFenster(other);
  EXPECT_NE(FMessages->StatusBar->text(), note);
  // A message of no document (a search's count) stays when the documents change.
  FMessages->StatusMessage(QStringLiteral("3 Fundstellen"), 0);
  java->WechsleZumFenster(longOne);
  EXPECT_EQ(FMessages->StatusBar->text(), QStringLiteral("  3 Fundstellen"));
}

// A closed text compare is no file: the history keeps only what its items can open.
TEST_F(EditorInMainWindow, AClosedTextCompareStaysOutOfTheFileHistory) {
  const QString a = Make("a.pas", "unit a;\nend.\n"), b = Make("b.pas", "unit b;\nend.\n");
  OpenFile(a);
  OpenFile(b);
  java->MICompareClick();
  TFFormular *compare = java->ActiveTDIChild;
  ASSERT_TRUE(compare && compare->FormTag == TagTextDiff);
  const QStringList before = java->HistoryFiles();
  ASSERT_TRUE(compare->Close());
  QApplication::processEvents();
  EXPECT_EQ(java->HistoryFiles(), before);
  java->WechsleZumFenster(a);
  ASSERT_TRUE(java->ActiveTDIChild->Close());
  EXPECT_EQ(java->HistoryFiles().value(0), a);
}

// The caption names the document in front: a diagram just made of the open files, and whichever
// document comes to the front when a tab is closed by its button or by the menu.
TEST_F(EditorInMainWindow, TheCaptionNamesTheActiveDocument) {
  OpenFile(Make("a.pas", "unit a;\ninterface\ntype\n  TA = class\n  end;\nimplementation\nend.\n"));
  OpenFile(Make("b.pas", "unit b;\ninterface\ntype\n  TB = class\n  end;\nimplementation\nend.\n"));
  java->Menus.ItemOf(UMLCommand::DiagramFromOpenFiles)->trigger();
  QApplication::processEvents();
  TFFormular *uml = java->ActiveTDIChild;
  ASSERT_TRUE(uml && uml->FormTag == TagUML);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + uml->Pathname);
  const auto expectActiveNamed = [&](const char *after) {
    QApplication::processEvents();
    ASSERT_TRUE(java->ActiveTDIChild) << after;
    EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + java->ActiveTDIChild->Pathname) << after;
  };
  java->WechsleZumFenster(box.home + "a.pas");
  const QRect close = java->myTabBar->CloseButtonRect(java->GibTab(uml->Number));
  QTest::mouseClick(java->myTabBar, Qt::LeftButton, {}, close.center());
  expectActiveNamed("a tab behind closed");
  java->MICloseClick();
  expectActiveNamed("the active document closed");
  java->MICloseClick();
  QApplication::processEvents();
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora"));
}

// A configured family that this system lacks is drawn in a substitute; the font dialog opens on
// that substitute in its upright style and at the size in use, so confirming it changes nothing.
// Where the substitute is not of fixed pitch, which the editor's dialog does not offer, it opens on
// the built-in editor font.
TEST_F(EditorInMainWindow, TheFontDialogOpensOnTheFontTheEditorDrawsWith) {
  TFEditForm *e = OpenFile(Make("a.pas", "program a;\nbegin\nend.\n"));
  ASSERT_NE(e, nullptr);
  for (const char *family : {"Consolas", "No Such Family Here"}) {
    e->SetFont(QFont(QString::fromLatin1(family), 13));
    const QFontInfo inUse(e->GetFont());
    const QString expected =
        inUse.fixedPitch() ? inUse.family() : QString::fromUtf8(TFontSettings::DefaultEditFontName());
    QFont offered;
    WhenModal([&](QWidget *w) {
      auto *dialog = qobject_cast<QFontDialog *>(w);
      ASSERT_NE(dialog, nullptr);
      offered = dialog->currentFont();
      dialog->accept();
    });
    java->MIFontClick();
    EXPECT_EQ(offered.family(), expected) << family;
    EXPECT_FALSE(offered.italic()) << family;
    EXPECT_EQ(offered.weight(), QFont::Normal) << family;
    EXPECT_EQ(offered.pointSize(), 13) << family;
    EXPECT_FALSE(QFontInfo(e->GetFont()).italic()) << family;
    EXPECT_EQ(QFontInfo(e->GetFont()).family(), expected) << family;
  }
}
