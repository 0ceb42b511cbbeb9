// The text compare of the main window's source editors.
#include "EditorShellSupport.h"
#include "common/WhenModal.h"

#include "platform/ScriptedDialogs.h"
#include "shell/ShellConfig.h"
#include "shell/TFMessages.h"
#include "editor/TFSearch.h"
#include "editor/TSynEditSearch.h"
#include "editor/core/TSearchOptions.h"
#include "compare/TSynEditExDiff.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

// With a comparison in front, the main window's Open puts the chosen file into the comparison's
// side instead of opening an editor of it.
TEST_F(EditorShellTest, OpenWithAComparisonInFrontLoadsTheFileIntoItsSide) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\nbegin\nend.\n");
  const QString c = File(QStringLiteral("c.pas"), "unit c;\nbegin\nend.\n");
  java->Open(a);
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({c});
  java->MIOpenClick();
  EXPECT_EQ(java->GibTDIFensterTyp(c, QStringLiteral("%E%")), nullptr);
  EXPECT_EQ(TabPaths().count(c), 0);
  EXPECT_TRUE(diff->CodeEdit1->Pathname == c || diff->CodeEdit2->Pathname == c);
  EXPECT_EQ(java->ActiveTDIChild, diff);
}

// "Textvergleich" with two open editors compares their files, whichever document is active, and
// saves a modified editor first; closing the comparison gives the editor the saved text.
TEST_F(EditorShellTest, TextCompareOfTwoOpenEditorsComparesTheirFiles) {
  const QString a = File(QStringLiteral("a.pas"), "unit a;\nbegin\nend.\n");
  const QString b = File(QStringLiteral("b.pas"), "unit b;\nbegin\nend.\n");
  java->Open(a);
  java->Open(b);
  auto *ea = qobject_cast<TFEditForm *>(java->TDIEditFormGet(0));
  ASSERT_NE(ea, nullptr);
  ea->Editor->SetText(QStringLiteral("unit a;\nbegin\n  x;\nend.\n"));
  ea->SetModified(true);
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->getFormType(), QStringLiteral("%D%"));
  EXPECT_EQ(diff->CodeEdit1->Pathname, a);
  EXPECT_EQ(diff->CodeEdit2->Pathname, b);
  EXPECT_FALSE(ea->Modified());
  EXPECT_EQ(diff->linesMod + diff->linesAdd + diff->linesDel, 2);
  EXPECT_FALSE(java->EditorAgeTimer->isActive());

  // An edit in the comparison is in the editor of the file at once; closing the comparison
  // leaves it there, unsaved, and writes nothing.
  diff->CodeEdit2->setFocus();
  diff->CodeEdit2->SetCaretXY(1, 1);
  diff->CodeEdit2->insert(QStringLiteral("// "));
  diff->CodeEdit2->SetzeModified(true);
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  auto *eb = qobject_cast<TFEditForm *>(java->TDIEditFormGet(1));
  ASSERT_NE(eb, nullptr);
  EXPECT_TRUE(eb->Editor->Text().startsWith(QStringLiteral("// unit b;")));
  EXPECT_TRUE(eb->Modified());
  QFile written(b);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll().startsWith("unit b;"));
  EXPECT_EQ(java->TDIFormsList.size(), 2);
  EXPECT_EQ(java->EditorAgeTimer->isActive(), config->CheckAge);
}

// Closing the comparison never reloads an editor behind the user: an editor with unsaved edits
// keeps them, those made in the comparison among them, and the comparison writes no file.
TEST_F(EditorShellTest, ClosingTheTextCompareKeepsUnsavedEditsOfTheEditors) {
  const auto [a, b, ea, eb, diff] = CompareTwoFiles(QStringLiteral("a.pas"), "unit a;\nbegin\nend.\n",
                                                    QStringLiteral("b.pas"), "unit b;\nbegin\nend.\n");
  ASSERT_TRUE(ea && eb && diff);
  // Typed into both tabs while the comparison is open; side 2 is edited too.
  TypeAtStart(ea, QStringLiteral("{typed} "));
  TypeAtStart(eb, QStringLiteral("{mine} "));
  diff->CodeEdit2->SetCaretXY(1, 1);
  diff->CodeEdit2->insert(QStringLiteral("// "));
  diff->CodeEdit2->SetzeModified(true);
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(ea->Editor->Text(), QStringLiteral("{typed} unit a;\nbegin\nend.\n"));
  EXPECT_TRUE(ea->Modified());
  EXPECT_EQ(eb->Editor->Text(), QStringLiteral("// {mine} unit b;\nbegin\nend.\n"));
  EXPECT_TRUE(eb->Modified());
  for (const QString &path : {a, b}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("unit ")) << "the comparison wrote " << path.toStdString();
  }
}

// A tab's modified mark is its document's: a side of the comparison that takes the focus marks no
// editor's tab and clears none, and a side that changes marks the tab of its file's editor, whose
// document it shows.
TEST_F(EditorShellTest, TheTextCompareMarksOnlyTheTabOfTheFileItChanges) {
  const auto [a, b, ea, eb, diff] = CompareTwoFiles(QStringLiteral("A.pas"), "unit a;\nbegin\n  x;\nend.\n",
                                                    QStringLiteral("B.pas"), "unit a;\nbegin\nend.\n");
  ASSERT_TRUE(ea && eb && diff);
  TypeAtStart(ea, QStringLiteral("{typed} "));
  const auto marked = [this](TFEditForm *e) { return java->myTabBar->TabIsModified(java->GibTab(e->Number)); };
  ASSERT_TRUE(marked(ea));
  ASSERT_FALSE(marked(eb));
  // The left side takes the focus and its line goes to the right: only the right side changed.
  diff->CodeEdit1->setFocus();
  QApplication::processEvents();
  diff->CodeEdit1->SetCaretXY(1, 3);
  diff->CopyBlockRightClick();
  ASSERT_TRUE(diff->CodeEdit2->Modified());
  EXPECT_TRUE(marked(ea));
  EXPECT_TRUE(marked(eb));
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(ea->Modified());
  EXPECT_TRUE(marked(ea));
  EXPECT_TRUE(eb->Modified());
  EXPECT_TRUE(marked(eb));
  EXPECT_EQ(eb->Editor->Text(), QStringLiteral("unit a;\nbegin\n  x;\nend.\n"));
}

// A side of the comparison names the encoding of an ASCII file as the editor does, and its save
// says "gespeichert" in the status line as the editor's does.
TEST_F(EditorShellTest, TheTextCompareShowsTheEditorsEncodingAndSaysSaved) {
  new TFMessages(java);
  const auto [a, b, ea, eb, diff] =
      CompareTwoFiles(QStringLiteral("a.txt"), "one\ntwo\n", QStringLiteral("b.txt"), "one\nthree\n");
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(diff, nullptr);
  diff->CodeEdit1->setFocus();
  QApplication::processEvents();
  EXPECT_EQ(diff->StatusPanels[3]->text().trimmed(), ea->Document->Encoding + QStringLiteral("/Unix"));
  EXPECT_EQ(diff->CodeEdit1->Encoding, ea->Document->Encoding);
  diff->CodeEdit1->SetCaretXY(1, 1);
  diff->CodeEdit1->insert(QStringLiteral("// "));
  diff->CodeEdit1->SetzeModified(true);
  diff->Save(false);
  EXPECT_EQ(FMessages->StatusBar->text().trimmed(), a + QStringLiteral(" gespeichert"));
}

// The open dialog of a comparison lists every Pascal extension, as the main open dialog does.
TEST_F(EditorShellTest, TheTextComparesOpenDialogListsEveryPascalFile) {
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({});
  java->MICompareClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].request.filter.startsWith(
      QStringLiteral("Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)|*.pas;*.pp;*.lpr;*.dpr;*.inc|")))
      << dialogs.questions[0].request.filter.toStdString();
  EXPECT_TRUE(ShellConfig::OpenFilter().contains(QStringLiteral("|*.pas;*.pp;*.lpr;*.dpr;*.inc|")));
}

// With one editor open, the open dialog gives the second file.
TEST_F(EditorShellTest, TextCompareOfOneEditorAsksForTheOtherFile) {
  const QString a = File(QStringLiteral("a.txt"), "one\ntwo\n");
  const QString b = File(QStringLiteral("b.txt"), "one\nthree\n");
  java->Open(a);
  ScriptedDialogs dialogs;
  dialogs.AnswerOpen({b});
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  EXPECT_EQ(diff->CodeEdit1->Pathname, a);
  EXPECT_EQ(diff->CodeEdit2->Pathname, b);
  EXPECT_EQ(diff->linesMod, 1);
  // Quitting closes the comparison before anything else; it leaves no window record.
  const QPointer<TFTextDiff> watch(diff);
  EXPECT_TRUE(java->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
}

TEST_F(EditorShellTest, TheTextCompareSearchesItsSideThroughTheSameDialog) {
  for (const char *name : {"a.txt", "b.txt"})
    java->Open(File(QString::fromLatin1(name), "one\ntwo\n"));
  java->MICompareClick();
  auto *diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  ASSERT_NE(diff, nullptr);
  EditorSearch::Options() = TSearchOptions();
  java->UpdateMenuItems();
  ASSERT_TRUE(java->Menus.MISearch->isEnabled());
  WhenModal([](QWidget *w) {
    auto *d = qobject_cast<TFSearch *>(w);
    ASSERT_NE(d, nullptr);
    d->CBSearchText->setCurrentText(QStringLiteral("o"));
    d->BOK->click();
  });
  java->Menus.MISearch->trigger();
  const bool first = diff->CodeEdit1->hasSelectedText() && diff->CodeEdit1->selectedText() == QStringLiteral("o");
  const bool second = diff->CodeEdit2->hasSelectedText() && diff->CodeEdit2->selectedText() == QStringLiteral("o");
  EXPECT_TRUE(first || second);
}
