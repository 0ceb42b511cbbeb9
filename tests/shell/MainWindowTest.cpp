// The main window: window menu and tab bar, tab colours, arrangement, menu enabling by kind,
// file dispatch, shutdown order and the stored geometry.
#include "ShellTestSupport.h"

#include <functional>

#include "util/widgets/TDMImages.h"
#include "shell/TTabBar.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include "common/TestDir.h"
#include "editor/EditorCommands.h"
#include "uml/UMLCommandIds.h"
#include <QMenuBar>
#include <QToolBar>
#include <QTest>
#include "sequence/core/SequenceTag.h"

// The first twelve entries (indexes 0 to 11) are fixed and end with a separator, so the documents
// begin at index 12 and are numbered from &1 in the order they were added.
TEST_F(ShellTest, WindowMenuHasTwelveFixedItemsThenNumberedDocuments) {
  const QList<QAction *> items = java->Menus.MIWindow->actions();
  ASSERT_EQ(items.size(), 12);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Mel&dungen ein/aus"));
  EXPECT_TRUE(items[3]->isSeparator());
  EXPECT_EQ(items[7]->text(), QStringLiteral("&Maximieren"));
  EXPECT_TRUE(items[11]->isSeparator());
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  AddDoc(QStringLiteral("/p/b.pas"));
  TFakeDoc *c = AddDoc(QStringLiteral("/p/c.pas"));
  EXPECT_EQ(WindowEntries(),
            (QStringList{QStringLiteral("&1 /p/a.pas"), QStringLiteral("&2 /p/b.pas"), QStringLiteral("&3 /p/c.pas")}));
  // The menu index is the twelve fixed items plus the document's position counted from zero: c is
  // third, so 12 + 2 = 14.
  EXPECT_EQ(java->GibWindowMenueNr(c->Number), 14);
  // Closing the first document moves the others up, from &2 and &3 to &1 and &2, so the document
  // added next gets &3 and the numbering has no gap.
  a->Close();
  EXPECT_EQ(WindowEntries(), (QStringList{QStringLiteral("&1 /p/b.pas"), QStringLiteral("&2 /p/c.pas")}));
  AddDoc(QStringLiteral("/p/d.pas"));
  EXPECT_EQ(WindowEntries().last(), QStringLiteral("&3 /p/d.pas"));
  // only the active document's entry is checked
  const QList<QAction *> now = java->Menus.MIWindow->actions();
  // The entries are now b, c and d at indexes 12, 13 and 14. The document added last, d, is the
  // active one.
  EXPECT_FALSE(now[12]->isChecked());
  EXPECT_TRUE(now[14]->isChecked());
}

// The rename finds its document by number. The menu entry and the tab's data take the full path,
// the tab text just the file name.
TEST_F(ShellTest, RenameChangesEntryAndTab) {
  AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/p/b.pas"));
  java->RenameTabAndWindow(b->Number, QStringLiteral("/q/neu.pas"));
  EXPECT_EQ(WindowEntries().last(), QStringLiteral("&2 /q/neu.pas"));
  const int tab = java->GibTab(b->Number);
  EXPECT_EQ(java->myTabBar->tabText(tab), QStringLiteral("neu.pas"));
  EXPECT_EQ(java->myTabBar->Data(tab)->path, QStringLiteral("/q/neu.pas"));
}

TEST_F(ShellTest, ReadOnlyFileTabShowsWriteProtection) {
  TTestDir dir;
  const QString path = WriteFile(dir.filePath(QStringLiteral("ro.pas")));
  // The write permission goes before the document is added, because the tab text is checked as the
  // adding left it. The file has to exist on disk for this.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
  TFakeDoc *d = AddDoc(path);
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(d->Number)), QStringLiteral("ro.pas (schreibgeschützt)"));
  // Renaming to the same path writes the bare file name: the suffix is gone although the
  // permissions of the file have not changed.
  java->RenameTabAndWindow(d->Number, path);
  EXPECT_EQ(java->myTabBar->tabText(java->GibTab(d->Number)), QStringLiteral("ro.pas"));
}

// The folder of the active document decides. c is added last and so is active, which makes /p the
// folder that does not stand out and /q the one that does.
TEST_F(ShellTest, TabsOfOtherFoldersArePaleYellow) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/q/b.pas"));
  TFakeDoc *diff = AddDoc(QStringLiteral("/r/compare"), 4, QStringLiteral("%D%"));
  TFakeDoc *c = AddDoc(QStringLiteral("/p/c.pas"));
  const QColor yellow(0xFF, 0xFF, 0xCF);
  // Finds the tab through the document's number at every call, so the lambda stays right after
  // another document has come to the front.
  const auto color = [&](TFFormular *f) { return java->myTabBar->TabColor(java->GibTab(f->Number)); };
  EXPECT_NE(color(a), yellow); // same folder as the active one
  EXPECT_EQ(color(b), yellow);
  EXPECT_NE(color(diff), yellow); // text compares never stand out
  EXPECT_NE(color(c), color(a));  // the selected tab has its own colour
  // With b active the reference folder becomes /q: a and c turn yellow, and b loses the colour.
  b->OpenWindow();
  EXPECT_EQ(color(a), yellow);
  EXPECT_EQ(color(c), yellow);
  EXPECT_NE(color(b), yellow);
}

// A document saved under another folder takes that folder's colours at once: the tabs of its old
// folder stand out, those of its new one no longer do.
TEST_F(ShellTest, TabColoursFollowADocumentSavedInAnotherFolder) {
  // c is active, so the reference folder is /p at first and b in /q is yellow.
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/q/b.pas"));
  TFakeDoc *c = AddDoc(QStringLiteral("/p/c.pas"));
  const QColor yellow(0xFF, 0xFF, 0xCF);
  const auto color = [&](TFFormular *f) { return java->myTabBar->TabColor(java->GibTab(f->Number)); };
  ASSERT_EQ(color(b), yellow);
  // Setting the path tells nobody; the notification after it makes the window colour the tabs
  // again. The colours are read without running events in between, so they have to be right when
  // the call returns.
  c->Pathname = QStringLiteral("/q/c.pas");
  c->NotifyChanged();
  EXPECT_EQ(color(a), yellow);
  EXPECT_NE(color(b), yellow);
}

TEST_F(ShellTest, ClosingATabClosesItsDocumentNotTheSelectedOne) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/p/b.pas"));
  // b was added last and is selected, so the click below meets a tab that is not the current one.
  ASSERT_EQ(java->getSelectedTabForm(), b);
  // A click on the close button of a tab that is not selected.
  const QRect close = java->myTabBar->CloseButtonRect(java->GibTab(a->Number));
  // Both checks stop the test if the button's rectangle is empty or lies on another tab. Otherwise
  // the click would land elsewhere and the checks after it would say nothing about closing.
  ASSERT_TRUE(close.isValid());
  ASSERT_EQ(java->myTabBar->tabAt(close.center()), java->GibTab(a->Number));
  QTest::mouseClick(java->myTabBar, Qt::LeftButton, {}, close.center());
  // The journal holds one entry, which shows that the selected document b got no close of its own.
  EXPECT_EQ(journal, QStringList{QStringLiteral("close /p/a.pas")});
  EXPECT_EQ(java->TDIFormsList, QList<TFFormular *>{b});
  EXPECT_EQ(java->ActiveTDIChild, b);
  EXPECT_EQ(java->myTabBar->count(), 1);
}

// The tab bar, the active document, the panel's active frame and the caption each hold the front
// document, and they have to agree again after it has closed.
TEST_F(ShellTest, ClosingTheActiveDocumentActivatesTheSelectedTab) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/p/b.pas"));
  TFakeDoc *c = AddDoc(QStringLiteral("/p/c.pas"));
  b->OpenWindow();
  java->MICloseClick();
  TFFormular *now = java->getSelectedTabForm();
  // Which neighbour takes over is left open: a or c will do, as long as the other views name the
  // same one. The assertion also keeps a null pointer from the lines that follow.
  ASSERT_TRUE(now == a || now == c);
  EXPECT_EQ(java->ActiveTDIChild, now);
  EXPECT_EQ(java->MainPanel->activeSubWindow(), now->Frame());
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + now->Pathname);
}

// Arranging the windows leaves the document in front where it was: active, its tab selected, its
// frame the panel's active one, its name in the caption.
TEST_F(ShellTest, ArrangingTheWindowsKeepsTheActiveDocument) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  AddDoc(QStringLiteral("/p/b.pas"));
  AddDoc(QStringLiteral("/p/c.pas"));
  // Pairs a command with the name shown in a failure message, so that one loop can run the four
  // arrangements.
  const struct {
    const char *command;
    std::function<void(TFJava *)> run;
  } cases[] = {{"Nebeneinander", [](TFJava *j) { j->MITileVerticalClick(); }},
               {"Untereinander", [](TFJava *j) { j->MITileHorizontalClick(); }},
               {"Überlappend", [](TFJava *j) { j->MICascadeClick(); }},
               {"Maximieren", [](TFJava *j) { j->MIMaximizedClick(); }}};
  for (const auto &c : cases) {
    // Brings a to the front before every command, so that a case does not depend on what the one
    // before it left active.
    a->OpenWindow();
    c.run(java);
    // Queued events run before the checks, so an activation that arrives after the command has
    // returned is noticed too.
    QApplication::processEvents();
    EXPECT_EQ(java->ActiveTDIChild, a) << c.command;
    EXPECT_EQ(java->getSelectedTabForm(), a) << c.command;
    EXPECT_EQ(java->MainPanel->activeSubWindow(), a->Frame()) << c.command;
    EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - /p/a.pas")) << c.command;
  }
}

// The document panel writes the title of a maximized window that changes its own into the main
// window's ("Velmora - [UML]"); the caption goes on naming the active document.
TEST_F(ShellTest, TheCaptionIgnoresTitlesOfTheDocumentWindows) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/p/b.pas"));
  a->OpenWindow();
  QApplication::processEvents();
  // Changes the title of the window in the background first and then that of the active one. The
  // caption shows a's path both times, so even the active document's own window title does not
  // reach it.
  for (TFFormular *f : {static_cast<TFFormular *>(b), static_cast<TFFormular *>(a)}) {
    f->SetCaption(QStringLiteral("UML"));
    QApplication::processEvents();
    EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - /p/a.pas"));
  }
}

// A diagram and its text in a tab of its own are told apart in the window menu as on the tabs.
TEST_F(ShellTest, TheWindowMenuTellsADiagramFromItsTextTab) {
  AddDoc(QStringLiteral("/p/Q.jsd"), TagSequence, QStringLiteral("%Q%"));
  // The same path is open twice, told apart by type: the first document is given the sequence tag
  // and %Q%, this one takes the defaults of AddDoc, the source text kind. It alone gets the
  // suffix.
  TFakeDoc *text = AddDoc(QStringLiteral("/p/Q.jsd"));
  EXPECT_EQ(WindowEntries(), (QStringList{QStringLiteral("&1 /p/Q.jsd"), QStringLiteral("&2 /p/Q.jsd (Text)")}));
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - /p/Q.jsd (Text)"));
  text->Close();
  EXPECT_EQ(WindowEntries(), QStringList{QStringLiteral("&1 /p/Q.jsd")});
}

TEST_F(ShellTest, TabClickSwitchesToItsDocument) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  AddDoc(QStringLiteral("/p/b.pas"));
  // The click handler is given no tab, so the selection has to stand before it is called.
  java->myTabBar->setCurrentIndex(java->GibTab(a->Number));
  java->myTabBarClick();
  EXPECT_EQ(java->ActiveTDIChild, a);
  EXPECT_EQ(java->MainPanel->activeSubWindow(), a->Frame());
}

// Expected rectangles for a panel of the given size. With two documents, true puts them one above
// the other and false side by side.
TEST(TileRects, FollowTheLayoutTable) {
  const int W = 600, H = 300;
  // Takes right and bottom as exclusive edges. QRect's corner constructor counts the bottom right
  // point as inside, hence the minus 1: rect(0, 0, 600, 300) is 600 wide and 300 high.
  const auto rect = [](int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r - 1, b - 1)); };
  EXPECT_EQ(TDocumentList::TileRects(1, W, H, false), QList<QRect>{rect(0, 0, W, H)});
  EXPECT_EQ(TDocumentList::TileRects(2, W, H, true), (QList<QRect>{rect(0, 0, W, 150), rect(0, 150, W, H)}));
  EXPECT_EQ(TDocumentList::TileRects(2, W, H, false), (QList<QRect>{rect(0, 0, 300, H), rect(300, 0, W, H)}));
  // 601 / 3 gives 200, and the last column takes the rest: it runs from 400 to 601 and is 201
  // wide, so no strip stays uncovered.
  EXPECT_EQ(TDocumentList::TileRects(3, 601, 301, false),
            (QList<QRect>{rect(0, 0, 200, 301), rect(200, 0, 400, 301), rect(400, 0, 601, 301)}));
  // Five documents stand in two columns, filled from top to bottom: two of height 300 / 2 = 150 on
  // the left, three of height 300 / 3 = 100 on the right.
  EXPECT_EQ(TDocumentList::TileRects(5, W, H, true),
            (QList<QRect>{rect(0, 0, 300, 150), rect(0, 150, 300, H), rect(300, 0, W, 100), rect(300, 100, W, 200),
                          rect(300, 200, W, H)}));
  // The fifth rectangle is the top of the third column and a third of the height, so the last
  // column holds three and the first two share the other four.
  EXPECT_EQ(TDocumentList::TileRects(7, W, H, false)[4], rect(400, 0, W, 100));
  // Eight make four columns of two. 602 / 4 gives 150, so the last column starts at 450 and is 152
  // wide. Index 3 is already at the right edge of the top row: here the count runs along the rows.
  EXPECT_EQ(TDocumentList::TileRects(8, 602, H, false)[3], rect(450, 0, 602, 150));
  EXPECT_EQ(TDocumentList::TileRects(9, W, H, false)[8], rect(400, 200, W, H));
  // the rectangles of each count cover the panel without overlap
  for (int n = 1; n <= 9; ++n) {
    int area = 0;
    // The odd size 601 x 301 brings out pixels lost in division. The last argument changes with n,
    // so even counts are checked with true and odd ones with false.
    const QList<QRect> rects = TDocumentList::TileRects(n, 601, 301, n % 2 == 0);
    // Has to stop the test on a wrong count, because the loops below index up to n - 1.
    ASSERT_EQ(rects.size(), n);
    for (int i = 0; i < n; ++i) {
      area += rects[i].width() * rects[i].height();
      for (int j = i + 1; j < n; ++j)
        EXPECT_FALSE(rects[i].intersects(rects[j])) << n;
    }
    // No two rectangles overlap, so their areas may be added up; a sum equal to the panel's area
    // means that nothing is left uncovered.
    EXPECT_EQ(area, 601 * 301) << n;
  }
}

// The tiling has nine places at most. The first nine documents take them in the order they were
// added, and the tenth keeps its bounds.
TEST_F(ShellTest, TileTenDocumentsPlacesNineAndLeavesTheTenth) {
  QList<TFakeDoc *> docs;
  for (int i = 0; i < 10; ++i)
    docs << AddDoc(QStringLiteral("/p/d%1.pas").arg(i));
  // The tenth gets a normal state and odd bounds of its own, so that any move or resize by the
  // tiling would show.
  docs[9]->SetWindowState(TDocWindowState::wsNormal);
  docs[9]->SetBounds(7, 8, 90, 60);
  java->MITileVerticalClick();
  // Measured after the command, and on the viewport, since the frames are placed in that area. The
  // false below matches what the vertical command passes for its layout.
  const QSize panel = java->MainPanel->viewport()->size();
  const QList<QRect> rects = TDocumentList::TileRects(9, panel.width(), panel.height(), false);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(QRect(docs[i]->Left(), docs[i]->Top(), docs[i]->Width(), docs[i]->Height()), rects[i]);
    EXPECT_EQ(docs[i]->WindowState(), TDocWindowState::wsNormal);
  }
  EXPECT_EQ(QRect(docs[9]->Left(), docs[9]->Top(), docs[9]->Width(), docs[9]->Height()), QRect(7, 8, 90, 60));
  // Maximizing has no limit of nine: the tenth document is maximized as well.
  java->MIMaximizedClick();
  for (TFakeDoc *d : docs)
    EXPECT_EQ(d->WindowState(), TDocWindowState::wsMaximized);
}

TEST_F(ShellTest, CascadeStepsEachDocument) {
  java->MICascadeClick(); // no documents: nothing happens
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  TFakeDoc *b = AddDoc(QStringLiteral("/p/b.pas"));
  QApplication::processEvents(); // the tab bar takes its height
  java->MICascadeClick();
  const QSize panel = java->MainPanel->viewport()->size();
  // The first window sits at the origin with three quarters of the panel's width and two thirds of
  // its height, in whole numbers: a panel of 800 x 601 gives 600 x 400.
  EXPECT_EQ(QRect(a->Left(), a->Top(), a->Width(), a->Height()),
            QRect(0, 0, panel.width() * 3 / 4, panel.height() * 2 / 3));
  // The second window is shifted by the same amount right and down. The step itself is left open;
  // it has to be at least 30.
  EXPECT_EQ(b->Left(), b->Top());
  EXPECT_GE(b->Left(), 30);
  EXPECT_EQ(b->Width(), panel.width() * 3 / 4);
}

namespace {
// Pairs the short name used in the expected strings with the object name by which the action is
// found.
struct Enabling {
  const char *name;
  const char *item; // its object name
};
// The order here is the order of the names in the result, so the expected strings below have to
// follow it. A new row also has to be added to every string in which its item is enabled.
const Enabling kItems[] = {{"Save", "MISave"},         {"SaveAs", "MISaveAs"},      {"Close", "MIClose"},
                           {"Export", "MIExport"},     {"Search", "MISearch"},      {"GotoLine", "MIGotoLine"},
                           {"Indent", "MIIndent"},     {"Comment", "MINewComment"}, {"Font", "MIFont"},
                           {"TBFont", "TBFont"},       {"Undo", "MIUndo"},          {"Paste", "MIPaste"},
                           {"Tile", "MITileVertical"}, {"TBSave", "TBSave"}};
// Returns the short names of the enabled items with a space between them, or an empty string if
// none is. The pointer found is used at once, so the table may name existing actions only.
QString EnabledItems(TFJava *j) {
  QStringList on;
  for (const Enabling &e : kItems)
    if (j->findChild<QAction *>(QLatin1String(e.item))->isEnabled())
      on << QString::fromLatin1(e.name);
  return on.join(u' ');
}
} // namespace

TEST_F(ShellTest, MenuEnablingFollowsTheActiveKind) {
  // Undo and Paste are switched on by hand first, so that the empty result shows the update
  // switching them off and not that they were off already.
  java->Menus.MIUndo->setEnabled(true);
  java->Menus.MIPaste->setEnabled(true);
  java->UpdateMenuItems();
  EXPECT_EQ(EnabledItems(java), QString()); // nothing open
  const struct {
    int tag;
    const char *type;
    const char *enabled;
  } cases[] = {
      {4, "%D%", "Save Close Search GotoLine Font TBFont Tile TBSave"},
      {2, "%U%", "Save SaveAs Close Comment Font TBFont Tile TBSave"},
      {11, "%S%", "Save SaveAs Close Export Font TBFont Tile TBSave"},
      {14, "%Q%", "Save SaveAs Close Font TBFont Tile TBSave"},
      {6, "%X%", "Close Font TBFont Tile"},
  };
  for (const auto &c : cases) {
    // Each kind is open alone and is closed at the end of its round, so the next one starts from
    // an empty window. Adding the document has to update the menus by itself; no update is called
    // here.
    TFakeDoc *d = AddDoc(QStringLiteral("/p/x"), c.tag, QString::fromLatin1(c.type));
    EXPECT_EQ(EnabledItems(java), QString::fromLatin1(c.enabled)) << c.type;
    d->Close();
  }
}

// With this document alone both font items are enabled, as the table above shows. A tool window
// overrides that: 16 leaves the menu item, 9 leaves the button.
TEST_F(ShellTest, ToolWindowsDecideFontItems) {
  AddDoc(QStringLiteral("/p/x"), 6, QStringLiteral("%X%"));
  java->setActiveTool(16); // structure window
  java->UpdateMenuItems();
  EXPECT_TRUE(java->Menus.MIFont->isEnabled());
  EXPECT_FALSE(java->Menus.TBFont->isEnabled());
  java->setActiveTool(9); // code templates
  // Switched on by hand so that the update under tool 9 has something to switch off.
  java->Menus.MIUndo->setEnabled(true);
  java->UpdateMenuItems();
  EXPECT_FALSE(java->Menus.MIFont->isEnabled());
  EXPECT_TRUE(java->Menus.TBFont->isEnabled());
  EXPECT_FALSE(java->Menus.MIUndo->isEnabled());
}

// A document that comes to the front takes the menus back from the tool window clicked before.
TEST_F(ShellTest, AnEnteredDocumentEndsTheToolWindowsTurn) {
  auto *doc = AddDoc(QStringLiteral("/p/x"), 6, QStringLiteral("%X%"));
  // While a tool window has its turn, its tag is the active one. After Enter the document's tag 6
  // counts again, and -1 stands for no tool.
  for (int tool : {7, 16}) {
    java->setActiveTool(tool);
    ASSERT_EQ(java->GetActiveFormTag(), tool);
    doc->Enter();
    EXPECT_EQ(java->GetActiveFormTag(), 6) << tool;
    EXPECT_EQ(java->ActiveTool(), -1) << tool;
  }
}

// Suspensions nest. Two calls need two releases: after the first, one is still pending and Save
// stays disabled although a document is open; the second brings the update that was held back.
TEST_F(ShellTest, SuspendedMenuUpdatesRunOnceAtTheEnd) {
  java->DisableUpdateMenuItems();
  java->DisableUpdateMenuItems();
  AddDoc(QStringLiteral("/p/x"), 4, QStringLiteral("%D%"));
  EXPECT_FALSE(java->Menus.MISave->isEnabled());
  java->EnableUpdateMenuItems();
  EXPECT_FALSE(java->Menus.MISave->isEnabled());
  java->EnableUpdateMenuItems();
  EXPECT_TRUE(java->Menus.MISave->isEnabled());
}

// True enlarges by one step, false reduces by one. The second UML window goes from 0 to 1 and back
// to 0, while the other two stay at 0 in the first round and end at -1.
TEST_F(ShellTest, FontButtonSizesDocumentsByActiveKind) {
  TFakeDoc *uml1 = AddDoc(QStringLiteral("/p/a.uml"), 2, QStringLiteral("%U%"));
  TFakeDoc *x = AddDoc(QStringLiteral("/p"), 6, QStringLiteral("%X%"));
  TFakeDoc *uml2 = AddDoc(QStringLiteral("/p/b.uml"), 2, QStringLiteral("%U%"));
  java->TBFontMouseDown(true); // a UML window is active: only it changes
  EXPECT_EQ(uml1->fontDelta, 0);
  EXPECT_EQ(uml2->fontDelta, 1);
  x->OpenWindow();
  java->TBFontMouseDown(false); // an explorer is active: every document changes
  EXPECT_EQ(uml1->fontDelta, -1);
  EXPECT_EQ(x->fontDelta, -1);
  EXPECT_EQ(uml2->fontDelta, 0);
}

TEST_F(ShellTest, OpenDispatchByPath) {
  TTestDir dir;
  const QString path = WriteFile(dir.filePath(QStringLiteral("A.pas")));
  // A path that does not exist gives false and adds no document.
  EXPECT_FALSE(java->Open(dir.filePath(QStringLiteral("missing.pas"))));
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  TFakeDoc *a = AddDoc(path);
  AddDoc(QStringLiteral("/p/b.pas"));
  // False does not have to mean failure: the result says that no new document was opened, and a
  // comes to the front while the count stays at two.
  EXPECT_FALSE(java->Open(path)); // already open: brought to the front
  EXPECT_EQ(java->ActiveTDIChild, a);
  EXPECT_EQ(java->TDIFormsList.size(), 2);
  // The lookup by type needs path and type to match. The same path with %U% finds nothing, since a
  // is a source text.
  EXPECT_EQ(java->GibTDIFensterTyp(path, QStringLiteral("%E%")), a);
  EXPECT_EQ(java->GibTDIFensterTyp(path, QStringLiteral("%U%")), nullptr);
  EXPECT_EQ(java->GibTDIFenster(dir.filePath(QStringLiteral("a.PAS"))), nullptr); // paths keep case
}

// One document is open, yet the editor count is 0. The index runs over source editors, so 0 is
// already out of range and gives null, as does -1.
TEST_F(ShellTest, EditorQueriesCountOnlySourceEditors) {
  AddDoc(QStringLiteral("/p/a.uml"), 2, QStringLiteral("%U%"));
  EXPECT_EQ(java->TDIEditFormCount(), 0);
  EXPECT_FALSE(java->HatEditoren());
  EXPECT_EQ(java->TDIEditFormGet(0), nullptr);
  EXPECT_EQ(java->TDIEditFormGet(-1), nullptr);
}

TEST_F(ShellTest, ShutdownClosesComparesFirstThenSavesModifiedThenClosesAll) {
  TFakeDoc *a = AddDoc(QStringLiteral("/p/a.pas"));
  AddDoc(QStringLiteral("/p/cmp"), 4, QStringLiteral("%D%"));
  TFakeDoc *c = AddDoc(QStringLiteral("/p/c.uml"), 2, QStringLiteral("%U%"));
  a->setModified(true);
  c->setModified(true);
  java->close();
  // The compare goes first and is not saved. The modified documents are then saved in the order
  // they were opened, a before c, and closed from the last to the first, c before a.
  EXPECT_EQ(journal, (QStringList{QStringLiteral("close /p/cmp"), QStringLiteral("save /p/a.pas"),
                                  QStringLiteral("save /p/c.uml"), QStringLiteral("close /p/c.uml"),
                                  QStringLiteral("close /p/a.pas")}));
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  EXPECT_TRUE(java->myTabBar->count() == 0);
}

TEST_F(ShellTest, HistoryReplacesOnlyTheEntryOfTheSamePath) {
  // This path begins with the whole of /p/a.pas, so a comparison by prefix would wrongly drop it
  // when that file is entered.
  java->RearrangeFileHistory(QStringLiteral("/p/a.pas2"));
  java->RearrangeFileHistory(QStringLiteral("/p/a.pas"));
  java->RearrangeFileHistory(QStringLiteral("/p/b.pas"));
  java->RearrangeFileHistory(QStringLiteral("/p/a.pas"));
  QStringList captions;
  for (QAction *a : java->Menus.MIReopen->actions())
    captions << a->text();
  // The newest entry stands first. After three calls the list is b, a, a.pas2; entering a again
  // takes out its old entry and puts it in front, so the numbers are given anew and nothing
  // appears twice.
  EXPECT_EQ(captions, (QStringList{QStringLiteral("&1 /p/a.pas"), QStringLiteral("&2 /p/b.pas"),
                                   QStringLiteral("&3 /p/a.pas2")}));
}

TEST(FitToScreen, KeepsTheWindowOnTheScreen) {
  // With this screen the largest left edge for a window 800 wide is 1280 - 800 = 480 and the
  // largest top for a height of 600 is 900 - 600 = 300. Negative positions become 0, and a window
  // larger than the screen is cut to its size.
  const QRect screen(0, 0, 1280, 900);
  const struct {
    QRect stored, expected;
  } cases[] = {
      {QRect(10, 20, 800, 600), QRect(10, 20, 800, 600)},
      {QRect(0, 5000, 800, 600), QRect(0, 300, 800, 600)}, // Top limited, window kept on screen
      {QRect(-300, -40, 800, 600), QRect(0, 0, 800, 600)},
      {QRect(2000, 10, 800, 600), QRect(480, 10, 800, 600)},
      {QRect(0, 0, 3000, 2000), QRect(0, 0, 1280, 900)},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TFJava::FitToScreen(c.stored, screen), c.expected) << c.stored.x() << "," << c.stored.y();
}

TEST_F(ShellTest, MenuCaptionsAndShortcuts) {
  const struct {
    const char *item; // its object name
    const char *caption;
    QKeySequence key;
  } cases[] = {
      {"MINewPascal", "&Pascal", QKeySequence(Qt::CTRL | Qt::Key_N)},
      {"MIOpen", "Ö&ffnen...", QKeySequence(Qt::CTRL | Qt::Key_O)},
      {"MIClose", "S&chließen", QKeySequence(Qt::CTRL | Qt::Key_F4)},
      {"MIExit", "&Beenden", QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {"MIRedo", "&Widerrufen", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {"MICopyRTF", "&RTF", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C)},
      {"MISearchAgain", "Weitersuc&hen", QKeySequence(Qt::Key_F3)},
      {"MIUnindent", "Ausr&ücken", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)},
      {"MIIndent", "Ei&nrücken", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
      {"MIStructuredIndent", "Strukturiert einrü&cken", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I)},
      {"MICommentOnOff", "Ein-/Auskommen&tieren", QKeySequence(Qt::CTRL | Qt::Key_K)},
      {"MIFileStructure", "S&truktur ein/aus", QKeySequence(Qt::CTRL | Qt::Key_D)},
      {"MICascade", "Ü&berlappend", QKeySequence()},
  };
  // Captions are read as UTF-8 because of their umlauts; object names are plain ASCII. An empty
  // key sequence in the table means that the item must have no shortcut.
  for (const auto &c : cases) {
    QAction *a = java->findChild<QAction *>(QLatin1String(c.item));
    EXPECT_EQ(a->text(), QString::fromUtf8(c.caption));
    EXPECT_EQ(a->shortcut(), c.key) << c.caption;
  }
  // The item has its caption and shortcut as listed above but stays hidden.
  EXPECT_FALSE(java->Menus.ItemOf(EditorCommand::StructuredIndent)->isVisible());
}

// The menus and the tool bar stand as the user knows them, whichever of their items the document
// kinds put in: every menu's items by object name in their order ("-" a separator), the tool
// bar's buttons, which are hidden and which have an image.
TEST_F(ShellTest, TheMenusAndTheToolBarStandInTheirOrder) {
  // Separators are written as "-", so one that is missing or in the wrong place fails the
  // comparison just as an item would.
  const auto names = [](const QList<QAction *> &actions) {
    QStringList out;
    for (const QAction *a : actions)
      out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
  };
  QStringList bar;
  for (const QAction *a : java->menuBar()->actions())
    bar << a->objectName();
  EXPECT_EQ(bar, (QStringList{"MIFile", "MIEdit", "MIUML", "MITools", "MIWindow", "MIHelp"}));
  const struct {
    const char *menu;
    QStringList items;
  } menus[] = {
      {"MINew",
       {"MINewPascal", "MINewText", "MINewHtml", "-", "MINewClass", "MINewStructogram", "MINewSequencediagram"}},
      {"MIFile",
       {"MINew", "MIOpen", "MIReopen", "-", "MISave", "MISaveAs", "MIClose", "MIExport", "-", "MIPrint", "MIPrintSetup",
        "-", "MIExit"}},
      {"MIEdit",
       {"MIUndo", "MIRedo", "-", "MICut", "MICopy", "MIPaste", "-", "MISearch", "MISearchAgain", "MIReplace",
        "MISearchInFiles", "-", "MIUnindent", "MIIndent", "MIStructuredIndent", "MICommentOnOff", "-", "MIGotoLine",
        "MIUnicode"}},
      {"MICopy",
       {"MICopyNormal", "MICopyRTF", "MICopyRtfNumbered", "MICopyHTML", "MICopyHTMLAsText", "MICopyNumbered"}},
      {"MIUML",
       {"MINewUML", "MINewUMLClass", "MIClassOpen", "MIClassEditor", "MINewComment", "MINewLayout", "MIRefresh",
        "MIDiagramFromOpenFiles", "MIDiagramFromFolder", "MIUMLCreateSequencediagram", "MISaveAsPicture"}},
      {"MITools", {"MICompare"}},
      {"MIHelp", {"MIWebsite", "MIUpdate", "MIAbout"}},
  };
  for (const auto &m : menus) {
    // Adds the menu's name to any failure in this round, as the checks below do not print it.
    SCOPED_TRACE(m.menu);
    const QMenu *menu = java->findChild<QMenu *>(QLatin1String(m.menu));
    // Stops before the pointer is used in the next check if no menu has that name.
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(names(menu->actions()), m.items);
  }
  // The tool bar has no separators, so any that turned up would appear as "-" and break the match.
  EXPECT_EQ(names(java->Menus.MainToolBar->actions()),
            (QStringList{"TBOpen", "TBSave", "TBSaveAll", "TBRedo", "TBUndo", "TBFont", "TBDiagramFromOpenFiles",
                         "TBMessages", "TBNew", "TBClass", "TBStructogram", "TBSequence"}));
  EXPECT_FALSE(java->findChild<QAction *>(QStringLiteral("MIStructuredIndent"))->isVisible());
  const TDMImages images;
  java->Menus.ApplyImages(false);
  for (const char *item : {"MIIndent", "MIUnindent", "MICommentOnOff", "TBClass", "TBDiagramFromOpenFiles", "MIUndo"})
    EXPECT_FALSE(java->findChild<QAction *>(QLatin1String(item))->icon().isNull()) << item;
  // Each item and button of a kind's command runs it by its id.
  for (const TCommand c : {EditorCommand::Indent, EditorCommand::CopyRTF, UMLCommand::NewUML, UMLCommand::NewClass})
    EXPECT_NE(java->Menus.ItemOf(c), nullptr) << c.Name();
  // A command can have a menu item and a button. Both are found by the same id, and here the
  // object name shows that it is the right button.
  EXPECT_EQ(java->Menus.ButtonOf(UMLCommand::NewClass)->objectName(), QStringLiteral("TBClass"));
  EXPECT_EQ(java->Menus.ButtonOf(UMLCommand::DiagramFromOpenFiles)->objectName(),
            QStringLiteral("TBDiagramFromOpenFiles"));
}

TEST(DMImages, EveryImageIsDrawnInBothSets) {
  // Counts through the enumeration by number, so its values have to run from 0 without gaps and
  // StructConstructor has to stay the last one; an image added after it would not be drawn here.
  for (int i = 0; i <= int(TImage::StructConstructor); ++i) {
    const auto image = TImage(i);
    const QImage light = TDMImages::Draw(image, false, 16).toImage();
    const QImage dark = TDMImages::Draw(image, true, 16).toImage();
    const QImage disabled = TDMImages::Draw(image, false, 16, true).toImage();
    // Counts the pixels that are not fully transparent. More than 8 of the 16 x 16 = 256 have to
    // be drawn, so an empty or nearly empty image fails.
    int inked = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        inked += qAlpha(light.pixel(x, y)) > 0;
    EXPECT_GT(inked, 8) << i;
    // The dark and the disabled drawing each have to differ from the light one in content, so a
    // set that just repeats the light image is noticed.
    EXPECT_NE(light, dark) << i;
    EXPECT_NE(light, disabled) << i;
  }
}
