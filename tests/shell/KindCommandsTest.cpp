// A kind's commands reach the main window through their registration alone: the items and
// buttons it names stand where it says, run its handler by id, and follow its enabling.
#include "MainWindowSupport.h"
#include "ShellTestSupport.h"

#include "document/TDocumentKinds.h"
#include "platform/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

constexpr TCommand Tidy{"Tidy"}, Chart{"Chart"}, Sketch{"Sketch"};
constexpr int TagSketch = 77;

QStringList Names(const QList<QAction *> &actions) {
  QStringList out;
  for (const QAction *a : actions)
    out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
  return out;
}

class KindCommandsTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterDocumentKinds();
    saved = DocumentKinds().All();
    TDocumentKind sketch;
    sketch.Tag = TagSketch;
    sketch.FormType = QStringLiteral("%K%");
    sketch.Menus = {{QStringLiteral("MISketch"), QStringLiteral("S&kizze")}};
    TKindCommand tidy;
    tidy.Id = Tidy;
    tidy.Run = [this](TFFormular *from) { ran << QStringLiteral("tidy") + (from ? "+doc" : ""); };
    tidy.Enabled = [this] { return tidyEnabled; };
    tidy.Entry = {QStringLiteral("MIEdit"), QStringLiteral("MITidy"), QStringLiteral("&Aufräumen"),
                  QStringLiteral("Strg+Alt+T")};
    TKindCommand chart;
    chart.Id = Chart;
    chart.Run = [this](TFFormular *) { ran << QStringLiteral("chart"); };
    chart.Entry = {QStringLiteral("MISketch"), QStringLiteral("MIChart"), QStringLiteral("&Diagramm")};
    chart.Button = {QStringLiteral("TBNew"), QStringLiteral("TBChart"), QStringLiteral("Neues Diagramm")};
    TKindCommand sketchItem;
    sketchItem.Id = Sketch;
    sketchItem.Run = [this](TFFormular *) { ran << QStringLiteral("sketch"); };
    sketchItem.Entry = {QStringLiteral("MISketch"), QStringLiteral("MISketchNew"), QStringLiteral("&Neu")};
    sketch.Commands = {tidy, chart, sketchItem};
    // Of the main window's Edit items it answers the copy and the search, which it enables.
    sketch.ViewCommands = {
        {TCommand::CopyNormal, [this](TFFormular &f) { ran << QStringLiteral("copy ") + f.Pathname; }},
        {TCommand::Search, [this](TFFormular &f) { ran << QStringLiteral("search ") + f.Pathname; },
         [this](TFFormular &) { return searchEnabled; }}};
    sketch.Saves = false;
    DocumentKinds().Register(sketch);
    java = NewShownMainWindow();
  }
  void TearDown() override {
    delete java;
    QApplication::processEvents();
    DocumentKinds().Clear();
    for (const TDocumentKind &k : saved)
      DocumentKinds().Register(k);
  }
  QList<TDocumentKind> saved;
  TFJava *java = nullptr;
  QStringList ran;
  bool tidyEnabled = false;
  bool searchEnabled = false;
};

TEST_F(KindCommandsTest, TheItemsStandWhereTheKindSays) {
  QStringList bar;
  for (const QAction *a : java->menuBar()->actions())
    bar << a->objectName();
  // The kinds' menus stand after the Edit menu in the order of the kinds, this one last.
  EXPECT_EQ(bar, (QStringList{"MIFile", "MIEdit", "MIUML", "MISketch", "MITools", "MIWindow", "MIHelp"}));
  const QMenu *sketch = java->findChild<QMenu *>(QStringLiteral("MISketch"));
  ASSERT_NE(sketch, nullptr);
  EXPECT_EQ(sketch->title(), QStringLiteral("S&kizze"));
  EXPECT_EQ(Names(sketch->actions()), (QStringList{"MIChart", "MISketchNew"}));
  // Into the Edit menu at the kinds' place, after the source editor's items.
  const QStringList edit = Names(java->Menus.MIEdit->actions());
  const qsizetype tidy = edit.indexOf(QStringLiteral("MITidy"));
  ASSERT_GE(tidy, 0);
  EXPECT_EQ(edit.at(tidy - 1), QStringLiteral("MICommentOnOff"));
  EXPECT_EQ(edit.at(tidy + 1), QStringLiteral("-"));
  QAction *item = java->Menus.ItemOf(Tidy);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("&Aufräumen"));
  EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_T));
  EXPECT_FALSE(java->CommandShortcutText(Tidy).isEmpty());
  // Its button after the new Pascal file's, behind the buttons the kinds before it put there.
  const QStringList buttons = Names(java->Menus.MainToolBar->actions());
  const qsizetype chart = buttons.indexOf(QStringLiteral("TBChart"));
  ASSERT_GE(chart, 2);
  EXPECT_EQ(buttons.mid(chart - 2, 4), (QStringList{"TBNew", "TBClass", "TBChart", "TBStructogram"}));
  EXPECT_EQ(java->Menus.ButtonOf(Chart), java->findChild<QAction *>(QStringLiteral("TBChart")));
}

TEST_F(KindCommandsTest, ItemsAndButtonsRunTheKindsHandlerAndFollowItsEnabling) {
  java->Menus.ItemOf(Chart)->trigger();
  java->Menus.ButtonOf(Chart)->trigger();
  java->Menus.ItemOf(Sketch)->trigger();
  EXPECT_EQ(ran, (QStringList{"chart", "chart", "sketch"}));
  // The kind's enabling is asked whenever the menus follow the active document.
  java->UpdateMenuItems();
  EXPECT_FALSE(java->Menus.ItemOf(Tidy)->isEnabled());
  java->TriggerCommand(Tidy); // a disabled item does not run
  EXPECT_EQ(ran.size(), 3);
  tidyEnabled = true;
  java->UpdateMenuItems();
  EXPECT_TRUE(java->Menus.ItemOf(Tidy)->isEnabled());
  java->TriggerCommand(Tidy);
  EXPECT_EQ(ran.last(), QStringLiteral("tidy"));
  // A document's own button runs it on the document, by id, whatever the item's state.
  tidyEnabled = false;
  java->UpdateMenuItems();
  auto *doc = reinterpret_cast<TFFormular *>(&ran); // only passed on, never used
  EXPECT_TRUE(DocumentKinds().RunCommand(Tidy, doc));
  EXPECT_EQ(ran.last(), QStringLiteral("tidy+doc"));
  // A document enables an item by id as it enables the main window's own.
  java->SetCommandEnabled(Chart, false);
  EXPECT_FALSE(java->Menus.ItemOf(Chart)->isEnabled());
  EXPECT_FALSE(java->Menus.ButtonOf(Chart)->isEnabled());
  java->SetCommandEnabled(Chart, true);
  EXPECT_TRUE(java->Menus.ButtonOf(Chart)->isEnabled());
}

// The main window's own items run what the kind of the document in front answers, on that
// document, and follow what the kind registers: its search's enabling, whether it saves.
TEST_F(KindCommandsTest, TheEditItemsRunWhatTheKindOfTheDocumentInFrontAnswers) {
  const auto enabled = [this] {
    QStringList on;
    for (QAction *a : {java->Menus.MISearch, java->Menus.MISearchAgain, java->Menus.MIReplace, java->Menus.MIGotoLine,
                       java->Menus.MISave, java->Menus.MISaveAs, java->Menus.MIFont})
      if (a->isEnabled())
        on << a->objectName();
    return on.join(u' ');
  };
  auto *a = new TFakeDoc(TagSketch, QStringLiteral("%K%"), QStringLiteral("/p/a.sk"));
  a->JoinTabs();
  a->Enter();
  EXPECT_EQ(enabled(), QStringLiteral("MISaveAs MIFont"));
  searchEnabled = true;
  java->UpdateMenuItems();
  EXPECT_EQ(enabled(), QStringLiteral("MISearch MISearchAgain MIReplace MIGotoLine MISaveAs MIFont"));
  emit java->Menus.MICopyNormal->triggered();
  emit java->Menus.MISearch->triggered();
  emit java->Menus.MISearchAgain->triggered(); // answered by none: nothing runs
  emit java->Menus.MIUndo->triggered();
  EXPECT_EQ(ran, (QStringList{"copy /p/a.sk", "search /p/a.sk"}));
  // A document of another kind in front: the sketch's commands are not its.
  auto *b = new TFakeDoc(TagUML, QStringLiteral("%U%"), QStringLiteral("/p/b.uml"));
  b->JoinTabs();
  b->Enter();
  EXPECT_EQ(enabled(), QStringLiteral("MISave MISaveAs MIFont"));
  emit java->Menus.MICopyNormal->triggered();
  emit java->Menus.MISearch->triggered();
  EXPECT_EQ(ran.size(), 2);
  a->OpenWindow();
  emit java->Menus.MICopyNormal->triggered();
  EXPECT_EQ(ran.last(), QStringLiteral("copy /p/a.sk"));
}

} // namespace
