// The document-window base: window numbers, the modified mark, state strings, default names.
#include "ShellTestSupport.h"

#include "shell/TTabBar.h"
#include "editor/EditorCommands.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>

// Puts a document into the fixture's main window, changes it, and reads the result back from the
// main window: its list of documents, the tab bar, the window menu, the enabled actions and the
// title. AddDoc supplies a document that already has its tab, while a TFakeDoc built by hand has
// none yet. The state-string tests work in pairs: getState shows how place and window state are
// written, setState how the same text is taken apart again. Tests that close a document run the
// pending events before they look at the list or open the next one.
TEST_F(ShellTest, WindowNumbersAreNeverReused) {
  TFakeDoc *first = AddDoc(QStringLiteral("/p/a.pas"));
  const int n = first->Number;
  first->Close();
  QApplication::processEvents();
  TFakeDoc *second = AddDoc(QStringLiteral("/p/b.pas"));
  EXPECT_EQ(second->Number, n + 1);
  EXPECT_EQ(java->TDIFormsList, QList<TFFormular *>{second});
}

TEST_F(ShellTest, NewDocumentJoinsListAndBecomesActive) {
  auto *d = new TFakeDoc(11, QStringLiteral("%S%"), QStringLiteral("/p/s.jsg"));
  EXPECT_TRUE(java->TDIFormsList.contains(d));
  EXPECT_EQ(java->ActiveTDIChild, d);
  EXPECT_EQ(java->GibTab(d->Number), -1); // no tab before it has content
}

TEST_F(ShellTest, ModifiedMarksTheTabOnlyOnChange) {
  TFakeDoc *d = AddDoc(QStringLiteral("/p/a.pas"));
  const int tab = java->GibTab(d->Number);
  // The save item serves as a probe: it is switched off by hand, so finding it enabled later
  // proves that setModified handled a change.
  java->Menus.MISave->setEnabled(false);
  d->setModified(false); // not modified: nothing happens
  EXPECT_FALSE(java->Menus.MISave->isEnabled());
  EXPECT_FALSE(java->myTabBar->TabIsModified(tab));
  d->setModified(true);
  EXPECT_TRUE(java->myTabBar->TabIsModified(tab));
  EXPECT_TRUE(java->Menus.MISave->isEnabled());
  EXPECT_TRUE(java->Menus.TBSave->isEnabled());
  // The mark is already true here, so the item switched off once more has to stay off after a
  // second true.
  java->Menus.MISave->setEnabled(false);
  d->setModified(true); // unchanged value: the tab is not marked again
  EXPECT_FALSE(java->Menus.MISave->isEnabled());
  d->setModified(false);
  EXPECT_FALSE(java->myTabBar->TabIsModified(tab));
}

// The main window keeps a document's tab and window-menu entry from what the document says:
// its path, its modified mark and whether it is shown.
TEST_F(ShellTest, TabAndWindowEntryFollowTheDocument) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/p/b.pas"));
  AddDoc(QStringLiteral("/p/c.pas"));
  // Looked up by number at each use, because the index moves: b is at 1 after opening, at -1 while
  // hidden and at 2 when it comes back behind c.
  const auto tabOf = [this](TFFormular *d) { return java->GibTab(d->Number); };

  b->Enter();
  b->Pathname = QStringLiteral("/q/neu.pas");
  // The new path is announced by this call; the entry keeps its place as number 2 and only its
  // text changes.
  b->NotifyChanged();
  EXPECT_EQ(WindowEntries(), (QStringList{QStringLiteral("&1 /p/a.pas"), QStringLiteral("&2 /q/neu.pas"),
                                          QStringLiteral("&3 /p/c.pas")}));
  EXPECT_EQ(java->myTabBar->tabText(tabOf(b)), QStringLiteral("neu.pas"));
  EXPECT_EQ(java->myTabBar->Data(tabOf(b))->path, QStringLiteral("/q/neu.pas"));
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - /q/neu.pas"));

  // Hidden, it has neither; shown again, both come back at the end, with its modified mark.
  b->setModified(true);
  // Hiding b closes the gap in the menu, so c moves up from number 3 to number 2.
  b->HideDoc();
  EXPECT_EQ(tabOf(b), -1);
  EXPECT_EQ(WindowEntries(), (QStringList{QStringLiteral("&1 /p/a.pas"), QStringLiteral("&2 /p/c.pas")}));
  b->ShowDoc();
  ASSERT_EQ(tabOf(b), 2);
  EXPECT_TRUE(java->myTabBar->TabIsModified(tabOf(b)));
  EXPECT_EQ(WindowEntries().last(), QStringLiteral("&3 /q/neu.pas"));

  // The document that comes to the front has the selected tab and the only checked entry.
  a->Enter();
  EXPECT_EQ(java->myTabBar->currentIndex(), tabOf(a));
  const QList<QAction *> items = java->Menus.MIWindow->actions();
  // The first FixedWindowItems actions are not document entries and are left out. GibWindowMenueNr
  // counts from the start of the menu, so it compares directly with k.
  for (int k = TFJava::FixedWindowItems; k < items.size(); ++k)
    EXPECT_EQ(items[k]->isChecked(), k == java->GibWindowMenueNr(a->Number)) << k;
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - /p/a.pas"));
}

TEST_F(ShellTest, StateStringOfMaximizedDocument) {
  TFakeDoc *d = AddDoc(QStringLiteral("/p/a.pas"));
  QApplication::processEvents();
  const QSize panel = java->MainPanel->viewport()->size();
  // A maximized document reports the panel's viewport as its bounds, followed by 2 for the state:
  // a viewport of 800 by 600 gives W0)0)800)600)2).
  EXPECT_EQ(d->getState(), QStringLiteral("W0)0)%1)%2)2)").arg(panel.width()).arg(panel.height()));
}

TEST_F(ShellTest, StateStringWithoutParentEndsInNil) {
  // a document outside the panel has no frame
  TFFormular bare(nullptr);
  bare.setGeometry(5, 6, 70, 80);
  // The four bounds are followed by 0 for the normal state, and nil takes the place of a parent.
  // Read back by setState, the same ending sets released.
  EXPECT_EQ(bare.getState(), QStringLiteral("W5)6)70)80)0)nil)"));
}

TEST_F(ShellTest, SetStateReadsAndRemovesTheWindowPart) {
  // The window part is W, four bounds and a state, each closed by a bracket. setState cuts it off
  // the string it is given, and rest is what must remain for the next reader; text that does not
  // begin with W stays whole.
  struct Case {
    const char *in;
    const char *rest;
    TDocWindowState state;
    bool released;
  } cases[] = {
      {"", "", TDocWindowState::wsNormal, false},
      {"X10)20)", "X10)20)", TDocWindowState::wsNormal, false},
      {"W10)20)300)200)2)P7%P%", "P7%P%", TDocWindowState::wsMaximized, false},
      {"W10)20)300)200)5)", "", TDocWindowState::wsMaximized, false},
      {"W10)20)300)200)0)nil)T1)", "T1)", TDocWindowState::wsNormal, true},
      // a malformed number leaves the window as it was and still consumes the window part
      {"W1x)20)300)200)2)rest", "rest", TDocWindowState::wsNormal, false},
      {"W10)20", "", TDocWindowState::wsNormal, false},
  };
  for (const Case &c : cases) {
    TFakeDoc *d = AddDoc(QStringLiteral("/p/a.pas"));
    // A known starting point for each row. A fresh document is maximized, so without this the rows
    // that expect wsNormal could not show that a malformed part changes nothing.
    d->SetWindowState(TDocWindowState::wsNormal);
    d->SetBounds(1, 2, 33, 44);
    QString s = QString::fromLatin1(c.in);
    d->setState(s);
    EXPECT_EQ(s, QString::fromLatin1(c.rest)) << c.in;
    EXPECT_EQ(d->WindowState(), c.state) << c.in;
    EXPECT_EQ(d->released, c.released) << c.in;
    // Only the row ending in nil is both well formed and left in the normal state, so its four
    // numbers can be compared with the bounds.
    if (c.released) {
      EXPECT_EQ(QRect(d->Left(), d->Top(), d->Width(), d->Height()), QRect(10, 20, 300, 200));
    }
    d->Close();
    QApplication::processEvents();
  }
}

TEST_F(ShellTest, OpenWindowKeepsLeftWithinMainWindow) {
  TFakeDoc *d = AddDoc(QStringLiteral("/p/a.pas"));
  d->SetWindowState(TDocWindowState::wsNormal);
  // The left edge starts 50 beyond the main window's right edge. With a main window 1000 wide,
  // 1050 has to become 800, where the 200 wide document just fits.
  d->SetBounds(java->width() + 50, 10, 200, 100);
  d->OpenWindow();
  EXPECT_EQ(d->Left(), java->width() - 200);
}

TEST_F(ShellTest, OpenWindowOfHiddenDocumentGivesItsTabBack) {
  TFakeDoc *d = AddDoc(QStringLiteral("/p/a.pas"));
  // The tab and the menu entry are taken away before the document is hidden, so OpenWindow has to
  // create both again and not merely show the window.
  java->DeleteTabAndWindow(d->Number);
  d->HideDoc();
  d->OpenWindow();
  EXPECT_GE(java->GibTab(d->Number), 0);
  EXPECT_EQ(WindowEntries(), QStringList{QStringLiteral("&1 /p/a.pas")});
  EXPECT_EQ(java->ActiveTDIChild, d);
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - /p/a.pas"));
}

// A generated name is the given stem in any case, then digits for a number from 1 up to the end of
// the base name. Signs are refused although a plain number conversion would take "+3", and a
// matching folder name does not count.
TEST(DefaultFilename, RecognisesGeneratedNames) {
  const struct {
    const char *path;
    bool isDefault;
  } cases[] = {{"/home/u/Datei3.pas", true}, {"/x/DATEI12", true},      {"/x/datei7.txt", true},
               {"/x/Datei0.pas", false},     {"/x/Datei.pas", false},   {"/x/Datei3a.pas", false},
               {"/x/Klasse1.pas", false},    {"/x/Datei-3.pas", false}, {"/x/Datei+3.pas", false},
               {"/Datei1/x.pas", false}};
  for (const auto &c : cases)
    EXPECT_EQ(IsDefaultFilename(QString::fromLatin1(c.path), QStringLiteral("Datei")), c.isDefault) << c.path;
}

TEST_F(ShellTest, UpdateStateDisablesUndoRedoAndSpecialCopies) {
  TFakeDoc *d = AddDoc(QStringLiteral("/p/a.pas"));
  // Everything is switched on first, so that a disabled action afterwards is the work of
  // UpdateState.
  for (QAction *a : {java->Menus.MIUndo, java->Menus.MIRedo, java->Menus.ItemOf(EditorCommand::CopyRTF),
                     java->Menus.ItemOf(EditorCommand::CopyNumbered), java->Menus.TBUndo})
    a->setEnabled(true);
  d->UpdateState();
  for (QAction *a : {java->Menus.MIUndo, java->Menus.MIRedo, java->Menus.ItemOf(EditorCommand::CopyRTF),
                     java->Menus.ItemOf(EditorCommand::CopyNumbered), java->Menus.TBUndo})
    EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
}
