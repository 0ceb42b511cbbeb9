// The main window's tool windows: the docking zones, the two dock panels with their sizes and
// commands, floating and docking back, the stored layout; the messages window's tree, status
// line, popup and settings; the structure window fed by a Pascal editor.
#include "ToolWindowSupport.h"
#include "document/TDocumentKinds.h"

#include "ShellTestSupport.h"
#include "editor/TFEditForm.h"
#include "shell/TTabBar.h"
#include "uml/UMLCommandIds.h"

#include <QAction>
#include <functional>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTabBar>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QTreeView>
#include "uml/core/UMLTag.h"

// ---------------------------------------------------------------- docking zones

TEST(DockingZones, FifthsOfTheClientAreaGiveAlignmentAndPreview) {
  // 503 x 300: a fifth is 100 wide and 60 high, four fifths 400 and 240 (not 402).
  const QSize client(503, 300);
  // The zones are half-open: x below 100 is left, x from 400 is right, and only between them do y
  // below 60 and y from 240 count as top and bottom. So the corner point (99, 299) is left, not
  // bottom. Half of 503 is 251; the right preview starts there and takes the remaining 252, so the
  // two halves cover the whole width. The points at x = 503 and y = 300 are the first ones
  // outside.
  const struct {
    QPoint p;
    TDockAlign align;
    QRect preview;
  } cases[] = {
      {{0, 0}, TDockAlign::alLeft, QRect(0, 0, 251, 300)},
      {{99, 299}, TDockAlign::alLeft, QRect(0, 0, 251, 300)},
      {{100, 0}, TDockAlign::alTop, QRect(0, 0, 503, 150)},
      {{399, 59}, TDockAlign::alTop, QRect(0, 0, 503, 150)},
      {{400, 150}, TDockAlign::alRight, QRect(251, 0, 252, 300)},
      {{502, 0}, TDockAlign::alRight, QRect(251, 0, 252, 300)},
      {{100, 240}, TDockAlign::alBottom, QRect(0, 150, 503, 150)},
      {{399, 299}, TDockAlign::alBottom, QRect(0, 150, 503, 150)},
      {{100, 60}, TDockAlign::alClient, QRect(100, 60, 300, 180)},
      {{399, 239}, TDockAlign::alClient, QRect(100, 60, 300, 180)},
      {{503, 10}, TDockAlign::alNone, QRect()},
      {{200, 300}, TDockAlign::alNone, QRect()},
      {{-1, 10}, TDockAlign::alNone, QRect()},
  };
  for (const auto &c : cases) {
    // The preview starts with a meaningless value, so the alNone rows also show that it is emptied
    // and not just left alone.
    QRect preview(1, 2, 3, 4);
    EXPECT_EQ(TDockableForm::DockingZone(client, c.p, preview), c.align) << c.p.x() << "," << c.p.y();
    EXPECT_EQ(preview, c.preview) << c.p.x() << "," << c.p.y();
  }
}

TEST(DockingZones, PreviewInScreenCoordinates) {
  TDockableForm form(QStringLiteral("x"));
  form.setFloating(true);
  // The form is 500 wide, so a fifth is 100 and the point (5, 5) falls into the left zone, whose
  // preview is 250 x 400.
  form.setGeometry(300, 200, 500, 400);
  form.show();
  QApplication::processEvents();
  QRect r;
  ASSERT_EQ(form.ComputeDockingRect(r, QPoint(5, 5)), TDockAlign::alLeft);
  // The point goes in as form coordinates, but the preview comes back in screen coordinates. The
  // origin is read from the shown window, since a window manager may place it elsewhere than at
  // 300, 200.
  const QPoint origin = form.mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(r, QRect(origin, QSize(form.width() / 2, form.height())));
  // r still holds the left preview here, so a null rectangle afterwards means that a point outside
  // clears it.
  EXPECT_EQ(form.ComputeDockingRect(r, QPoint(-5, 5)), TDockAlign::alNone);
  EXPECT_TRUE(r.isNull());
}

// ---------------------------------------------------------------- dock panels

TEST_F(ToolWindowTest, StartDocksMessagesAtTheBottomAndStructureAtAQuarterOfTheRight) {
  // The fixture creates the messages window itself; the structure window exists only after the
  // deferred start in OpenFiles. At the fixture's width of 1000 the right panel gets 250 pixels.
  ASSERT_NE(FMessages, nullptr);
  ASSERT_NE(FFileStructure, nullptr);
  EXPECT_EQ(java->dockWidgetArea(FMessages), Qt::BottomDockWidgetArea);
  EXPECT_FALSE(FMessages->isFloating());
  EXPECT_TRUE(FMessages->myIsVisible());
  EXPECT_EQ(Bottom(), config->BottomDockPanelHeight);
  EXPECT_EQ(java->dockWidgetArea(FFileStructure), Qt::RightDockWidgetArea);
  EXPECT_FALSE(FFileStructure->isHidden());
  EXPECT_EQ(Right(), java->width() / 4);
  EXPECT_EQ(config->RightDockPanelWidth, java->width() / 4);
  // the bottom panel runs under the right one
  EXPECT_GT(FMessages->width(), java->width() - 20);
  // each window docks only where it belongs
  EXPECT_EQ(FMessages->allowedAreas(), Qt::BottomDockWidgetArea);
  EXPECT_EQ(FFileStructure->allowedAreas(), Qt::RightDockWidgetArea);
}

TEST_F(ToolWindowTest, StructureToggleCollapsesThePanelAndComesBackAtAQuarter) {
  EXPECT_EQ(java->Menus.MIFileStructure->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
  EXPECT_EQ(java->Menus.MIMessages->shortcut(), QKeySequence(QStringLiteral("Ctrl+M")));
  java->Menus.MIFileStructure->trigger();
  Settle();
  EXPECT_TRUE(FFileStructure->isHidden());
  EXPECT_EQ(Right(), 0);
  // The main window changes its width while the panel is hidden. The 300 expected below is
  // therefore 1200 / 4, worked out when the panel is shown, and not the width it had before.
  java->resize(1200, 700);
  Settle();
  java->Menus.MIFileStructure->trigger();
  Settle();
  EXPECT_FALSE(FFileStructure->isHidden());
  EXPECT_EQ(Right(), 300);
  // resizing the main window while it shows keeps the quarter
  java->resize(800, 700);
  Settle();
  EXPECT_EQ(Right(), 200);
}

TEST_F(ToolWindowTest, TheToggleShortcutsWorkFromTheEditor) {
  const QString path = Source(QStringLiteral("Keys.pas"), "unit Keys;\n");
  ASSERT_TRUE(java->Open(path));
  Settle();
  auto *editor = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(editor, nullptr);
  java->activateWindow();
  // Qt lets a window shortcut fire only in the active window, so the keys have to wait for the
  // activation.
  ASSERT_TRUE(QTest::qWaitForWindowActive(java));
  editor->Editor->setFocus();
  const struct {
    Qt::Key key;
    std::function<bool()> shown;
  } cases[] = {{Qt::Key_D, [] { return !FFileStructure->isHidden(); }},
               {Qt::Key_M, [] { return FMessages->myIsVisible(); }}};
  for (const auto &c : cases) {
    ASSERT_TRUE(c.shown());
    QTest::keyClick(editor->Editor, c.key, Qt::ControlModifier);
    Settle();
    EXPECT_FALSE(c.shown()) << char(c.key);
    // Hiding or showing a tool window may move the focus; the second stroke has to start from the
    // editor like the first.
    editor->Editor->setFocus();
    QTest::keyClick(editor->Editor, c.key, Qt::ControlModifier);
    Settle();
    EXPECT_TRUE(c.shown()) << char(c.key);
  }
  // The four strokes are commands only: none of them may arrive in the editor as an editing key
  // and change the text.
  EXPECT_EQ(editor->Editor->Text().toStdString(), "unit Keys;\n");
}

TEST_F(ToolWindowTest, MessagesToggleKeepsTheRememberedHeight) {
  // The two calls together stand for a finished drag. The height they leave in the configuration
  // is what showing the window again has to bring back, because the hidden panel itself has the
  // extent 0.
  java->MoveHSplitter(220);
  java->Docking.HSplitterMoved();
  EXPECT_EQ(config->BottomDockPanelHeight, 220);
  java->Menus.MIMessages->trigger();
  Settle();
  EXPECT_FALSE(FMessages->myIsVisible());
  EXPECT_EQ(Bottom(), 0);
  // Hidden by the menu entry and shown by the toolbar button: both work on the same state.
  java->Menus.TBMessages->trigger();
  Settle();
  EXPECT_TRUE(FMessages->myIsVisible());
  EXPECT_EQ(Bottom(), 220);
  // a search asks for room for its hits; a lower request changes nothing
  FMessages->SetMinHeight(260);
  Settle();
  // The panel's height is read and not calculated, because title, tabs and status line add to the
  // 260 pixels of the tree by an amount that depends on the style and font.
  const int grown = Bottom();
  EXPECT_GE(FMessages->TVSearch->height(), 260);
  FMessages->SetMinHeight(100);
  Settle();
  EXPECT_EQ(Bottom(), grown);
}

// The search in files asks for 200 pixels of hits: the status line, the tabs and the title
// come on top of them, from a low panel as from a high one.
TEST_F(ToolWindowTest, TheHitsGetTheHeightASearchAsksFor) {
  // 199 is a panel one pixel lower than the request, 320 one that already has room for everything.
  // Each round sets the height anew, since the round before has made the panel grow.
  for (const int start : {60, 150, 199, 320}) {
    java->MoveHSplitter(start);
    Settle();
    FMessages->SetMinHeight(200);
    Settle();
    EXPECT_GE(FMessages->TVSearch->height(), 200) << start;
    EXPECT_TRUE(FMessages->StatusBar->isVisible()) << start;
    EXPECT_TRUE(FMessages->TabControlMessages->isVisible()) << start;
    if (start >= 320) {
      EXPECT_GE(Bottom(), start); // enough room already: nothing shrinks
    }
  }
}

TEST_F(ToolWindowTest, DraggingTheSplitterAboveTheMessagesIsRemembered) {
  const int before = Bottom();
  // the separator lies in the gap between the document panel and the messages window
  const int y = (java->centralWidget()->geometry().bottom() + FMessages->geometry().top()) / 2;
  // Upwards means a smaller y, so moving the separator by 40 pixels makes the panel below it 40
  // higher.
  const QPoint from(java->width() / 3, y), to(java->width() / 3, y - 40);
  QTest::mousePress(java, Qt::LeftButton, {}, from);
  // The move is built by hand so that it carries the left button as held down, as it is during a
  // real drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), java->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(java, &move);
  Settle(); // the main window moves its separators on a timer
  QTest::mouseRelease(java, Qt::LeftButton, {}, to);
  Settle();
  EXPECT_EQ(Bottom(), before + 40);
  // HSplitterMoved is not called here, unlike in the tests that use MoveHSplitter: a real drag has
  // to reach the configuration by itself. The right panel must not take part in it.
  EXPECT_EQ(config->BottomDockPanelHeight, before + 40);
  EXPECT_EQ(Right(), java->width() / 4);
}

TEST_F(ToolWindowTest, FloatingAndDockingBack) {
  const int height = Bottom();
  // Undock takes the floating window's place from aPosition, so it has to be set first.
  FMessages->aPosition = QRect(120, 140, 320, 180);
  FMessages->Undock();
  EXPECT_TRUE(FMessages->Undocking); // until the next paint
  Settle();
  EXPECT_TRUE(FMessages->isFloating());
  EXPECT_EQ(FMessages->geometry(), QRect(120, 140, 320, 180));
  EXPECT_FALSE(FMessages->Undocking);
  EXPECT_EQ(Bottom(), 0);
  // The empty panel's extent of 0 must not overwrite the remembered height, or MyDock would have
  // nothing to return to.
  EXPECT_EQ(config->BottomDockPanelHeight, height);
  EXPECT_TRUE(FMessages->myIsVisible());
  FMessages->MyDock();
  Settle();
  EXPECT_FALSE(FMessages->isFloating());
  EXPECT_EQ(java->dockWidgetArea(FMessages), Qt::BottomDockWidgetArea);
  EXPECT_EQ(Bottom(), height);

  // the structure window floats and "Struktur ein/aus" twice brings it back to the right
  FFileStructure->setFloating(true);
  Settle();
  EXPECT_EQ(Right(), 0);
  java->MIFileStructureClick();
  java->MIFileStructureClick();
  Settle();
  EXPECT_FALSE(FFileStructure->isFloating());
  EXPECT_EQ(Right(), java->width() / 4);
}

TEST_F(ToolWindowTest, ClosingAToolWindowHidesItAndItsPanel) {
  // 7 is the number under which the font button reaches the messages window, and 16 the one that a
  // click into the structure tree sets. Closing has to reset the active tool to -1, so that it
  // does not go on naming a hidden window.
  java->setActiveTool(7);
  FMessages->close();
  Settle();
  EXPECT_TRUE(FMessages->isHidden());
  EXPECT_EQ(Bottom(), 0);
  EXPECT_EQ(java->ActiveTool(), -1);
  java->setActiveTool(16);
  // This window is closed by its popup entry, the messages window by close(); both ways have to
  // end in the same state.
  FFileStructure->MIClose->trigger();
  Settle();
  EXPECT_TRUE(FFileStructure->isHidden());
  EXPECT_EQ(Right(), 0);
  EXPECT_EQ(java->ActiveTool(), -1);
  // closing only hides: both come back
  java->Menus.MIMessages->trigger();
  java->Menus.MIFileStructure->trigger();
  Settle();
  EXPECT_TRUE(FMessages->myIsVisible());
  EXPECT_FALSE(FFileStructure->isHidden());
}

TEST_F(ToolWindowTest, LayoutAndWindowsAreStoredAtExitAndRestored) {
  // One window floats and the other stays docked at a height of its own, so that the restart has
  // to bring back both kinds of state.
  FFileStructure->setFloating(true);
  FFileStructure->setGeometry(300, 120, 240, 330);
  java->MoveHSplitter(210);
  java->Docking.HSplitterMoved();
  Settle();
  // Closing writes the settings, while deleting the main window comes later. The configuration
  // belongs to the fixture and outlives both, which is how the values get to the next start.
  java->close();
  QByteArray layout;
  EXPECT_GT(config->ReadBinaryStreamU(QStringLiteral("Docking"), QStringLiteral("RightDockPanel"), layout), 0);
  // The default passed to each read differs from the expected value, so a key that was not written
  // fails the check.
  EXPECT_TRUE(config->ReadBoolU(QStringLiteral("FileStructure"), QStringLiteral("Floating"), false));
  EXPECT_EQ(config->ReadIntegerU(QStringLiteral("FileStructure"), QStringLiteral("UndockWidth"), 0), 240);
  EXPECT_TRUE(config->ReadBoolU(QStringLiteral("Messages"), QStringLiteral("Docked"), false));
  EXPECT_EQ(config->ReadIntegerU(QStringLiteral("Messages"), QStringLiteral("Splitter"), 0), 210);
  StopMainWindow();
  // Both tool windows go with the main window, and their global pointers have to be null again:
  // the next start creates new ones.
  EXPECT_EQ(FMessages, nullptr);
  EXPECT_EQ(FFileStructure, nullptr);

  StartMainWindow();
  ASSERT_NE(FFileStructure, nullptr);
  EXPECT_TRUE(FFileStructure->isFloating());
  EXPECT_FALSE(FFileStructure->isHidden());
  EXPECT_EQ(FFileStructure->size(), QSize(240, 330));
  EXPECT_FALSE(FMessages->isFloating());
  EXPECT_EQ(Bottom(), 210);
}

// The structure window is still created by the deferred start, only hidden: its pointer is used
// below without a check.
TEST_F(ToolWindowTest, HiddenWindowsStayHiddenAtTheNextStart) {
  FMessages->HideIt();
  FFileStructure->HideIt();
  java->close();
  StopMainWindow();
  StartMainWindow();
  EXPECT_FALSE(FMessages->myIsVisible());
  EXPECT_TRUE(FFileStructure->isHidden());
  EXPECT_EQ(Bottom(), 0);
  EXPECT_EQ(Right(), 0);
}

// ---------------------------------------------------------------- messages window

TEST_F(ToolWindowTest, MessagesSettingsPlaceTheFloatingWindowOnTheScreen) {
  // The messages window takes its place from the settings when it is created, so they are written
  // between the end of one main window and the start of the next.
  StopMainWindow();
  for (const auto &[key, value] : {std::pair{"Left", 5000}, {"Top", 40}, {"Width", 300}, {"Height", 160}})
    config->WriteIntegerU(QStringLiteral("Messages"), QString::fromLatin1(key), value);
  config->WriteBoolU(QStringLiteral("Messages"), QStringLiteral("Docked"), false);
  StartMainWindow();
  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  EXPECT_TRUE(FMessages->isFloating());
  // A left edge of 5000 is beyond the screen and is pulled back until 50 pixels remain visible, to
  // 1870 on a screen 1920 wide. Top, width and height fit and stay as they were stored.
  EXPECT_EQ(FMessages->aPosition, QRect(screenWidth - 50, 40, 300, 160));
  EXPECT_EQ(Bottom(), 0);
  FMessages->SaveWindow();
  // Docked is read with the default true and Visible with false, so both have to have been written
  // by SaveWindow.
  EXPECT_FALSE(config->ReadBoolU(QStringLiteral("Messages"), QStringLiteral("Docked"), true));
  EXPECT_TRUE(config->ReadBoolU(QStringLiteral("Messages"), QStringLiteral("Visible"), false));
  EXPECT_EQ(config->ReadIntegerU(QStringLiteral("Messages"), QStringLiteral("Width"), 0), 300);
}

namespace {
// root / a / (b, dummy) / c, and a second root, as the tree's model.
QList<QStandardItem *> FillTree(QTreeView *tree) {
  // A view does not own its model; as a child of the tree it is deleted along with it. Setting the
  // model also gives the view a new selection, so tests select nodes only after this function.
  auto *model = new QStandardItemModel(tree);
  const auto node = [](QStandardItem *parent, const char *text) {
    auto *item = new QStandardItem(QString::fromLatin1(text));
    parent->appendRow(item);
    return item;
  };
  QStandardItem *root = node(model->invisibleRootItem(), "File.pas");
  QStandardItem *a = node(root, "line 3: a");
  QStandardItem *b = node(a, "deep b");
  QStandardItem *dummy = node(a, "dummy");
  QStandardItem *c = node(root, "DELETE");
  QStandardItem *root2 = node(model->invisibleRootItem(), "Other.pas");
  tree->setModel(model);
  return {root, a, b, dummy, c, root2};
}

// Select without a clearing flag adds to the selection, so several calls choose several nodes.
void select(QTreeView *tree, QStandardItem *item) {
  tree->selectionModel()->select(item->index(), QItemSelectionModel::Select);
}
} // namespace

TEST_F(ToolWindowTest, TreeToTextIndentsEveryLevelBelowTheTopAlike) {
  QTreeView *tree = FMessages->TVSearch;
  const auto n = FillTree(tree);
  // "deep b" lies two levels below its root and is still indented by two spaces only. The node
  // "dummy" is in the model but not in the text: six nodes give five lines.
  EXPECT_EQ(TFMessages::TreeToText(tree, true).toStdString(), "File.pas\n  line 3: a\n  deep b\n  DELETE\nOther.pas\n");
  select(tree, n[2]);
  select(tree, n[5]);
  EXPECT_EQ(TFMessages::TreeToText(tree, false).toStdString(), "  deep b\nOther.pas\n");
  // Turning the tree into text twice gives the same result, so reading must not use up or change
  // the selection.
  EXPECT_EQ(TFMessages::TreeToText(tree, false), TFMessages::TreeToText(tree, false));
  // With nodes chosen, copying takes just those two lines; copying all ignores the selection and
  // begins with the first root.
  FMessages->MICopyClick();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("  deep b\nOther.pas\n"));
  FMessages->MICopyAllClick();
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("File.pas\n")));
}

TEST_F(ToolWindowTest, DeletingRemovesTheChosenNodesByIdentity) {
  QTreeView *tree = FMessages->TVSearch;
  QStringList freed;
  // The callback is told of a top-level node that goes, which lets its owner release what belongs
  // to that result. The names are collected here to check which nodes are reported and in what
  // order.
  FMessages->FreeResult = [&](const QModelIndex &node) { freed << node.data().toString(); };
  const auto n = FillTree(tree);
  // a result whose text is "DELETE" stays unless chosen; a chosen node takes its children
  select(tree, n[1]);
  // This node is a child of the one chosen before it, so it disappears together with its parent.
  // The deletion has to cope with a chosen node that is already gone when its turn comes.
  select(tree, n[2]);
  select(tree, n[5]);
  QTest::keyClick(tree, Qt::Key_Delete);
  EXPECT_EQ(TFMessages::TreeToText(tree, true).toStdString(), "File.pas\n  DELETE\n");
  EXPECT_EQ(freed, QStringList{QStringLiteral("Other.pas")});
  FMessages->MIDeleteAllClick();
  EXPECT_EQ(tree->model()->rowCount(), 0);
  EXPECT_EQ(freed, (QStringList{QStringLiteral("Other.pas"), QStringLiteral("File.pas")}));
  // The callback refers to the local list, and the window lives on until TearDown, so it is taken
  // away before the list goes.
  FMessages->FreeResult = nullptr;
}

TEST_F(ToolWindowTest, StatusLineColouringsAndTheStyleColours) {
  const struct {
    int status;
    QColor bg, fg;
  } cases[] = {{0, Qt::white, Qt::black}, {1, QColor(0, 255, 0), Qt::black}, {2, QColor(255, 0, 0), Qt::white}};
  for (const auto &c : cases) {
    FMessages->StatusMessage(QStringLiteral("Fertig"), c.status);
    // The text is set off from the edge by two leading spaces, which belong to the label's text.
    EXPECT_EQ(FMessages->StatusBar->text(), QStringLiteral("  Fertig"));
    EXPECT_EQ(FMessages->StatusBar->palette().color(QPalette::Window), c.bg) << c.status;
    EXPECT_EQ(FMessages->StatusBar->palette().color(QPalette::WindowText), c.fg) << c.status;
  }
  // a dark style gives the normal state its panel colours; the current colouring is kept
  InstallDarkStyle();
  // The message with status 0 is on show before the style changes. Its new colours below therefore
  // come from the change itself and not from a new message.
  FMessages->StatusMessage(QStringLiteral("x"), 0);
  java->ChangeStyle(QStringLiteral("Velmora Dark"));
  ASSERT_TRUE(config->isDark());
  EXPECT_EQ(FMessages->StatusBar->palette().color(QPalette::Window), QColor(0x2D, 0x2D, 0x30));
  EXPECT_EQ(FMessages->StatusBar->palette().color(QPalette::WindowText), QColor(0xD0, 0xD0, 0xD0));
  // Status 2 is red in either style. It has to survive the change back to "Windows", so
  // recolouring must go by the status last shown and not fall back to the normal one.
  FMessages->StatusMessage(QStringLiteral("x"), 2);
  java->ChangeStyle(QStringLiteral("Windows"));
  EXPECT_EQ(FMessages->StatusBar->palette().color(QPalette::Window), QColor(255, 0, 0));
  FMessages->StatusMessage(QStringLiteral("x"), 0);
  EXPECT_EQ(FMessages->StatusBar->palette().color(QPalette::Window), QColor(Qt::white));
}

TEST_F(ToolWindowTest, PopupOffersDockingByState) {
  // The handler is called directly, as opening the popup would do. The tree has no nodes here, so
  // the entries that work on a node are hidden.
  FMessages->PMMeldungenPopup();
  EXPECT_TRUE(FMessages->MIUndock->isVisible());
  EXPECT_FALSE(FMessages->MIDock->isVisible());
  for (QAction *hidden :
       {FMessages->MICopy, FMessages->MIDelete, FMessages->MIGotoError, FMessages->MIExpand, FMessages->MICollapse})
    EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
  for (QAction *shown : {FMessages->MICopyAll, FMessages->MIDeleteAll, FMessages->MIClose})
    EXPECT_TRUE(shown->isVisible()) << shown->objectName().toStdString();
  FMessages->MIUndock->trigger();
  // The visibility of the entries is worked out when the popup opens and does not follow the
  // window's state, so the handler has to run again after undocking.
  FMessages->PMMeldungenPopup();
  EXPECT_TRUE(FMessages->MIDock->isVisible());
  EXPECT_FALSE(FMessages->MIUndock->isVisible());
  FMessages->MIDock->trigger();
  EXPECT_FALSE(FMessages->isFloating());
}

TEST_F(ToolWindowTest, FontSizeStopsAtSixAndFollowsTheFontButton) {
  QFont f = FMessages->TVSearch->font();
  f.setPointSize(8);
  FMessages->SetFont(f);
  // 8 - 5 would be 3, so the size stops at 6.
  FMessages->SetFontSize(-5);
  EXPECT_EQ(FMessages->TVSearch->font().pointSize(), 6);
  java->setActiveTool(7);
  java->TBFontMouseDown(true);
  // One step up from 6 gives 7. Had the 3 been remembered behind the limit, the step would lead to
  // 4 and the size would stay at 6. The button acts on this window because it is the active tool.
  EXPECT_EQ(FMessages->TVSearch->font().pointSize(), 7);
}

// ---------------------------------------------------------------- structure window

namespace {
// The caret checks below rely on the line numbers at the right: class TShape on 6, the attribute
// FRadius on 15, the body of Area on 26. A line inserted here shifts these expectations.
const QByteArray kShapes = "unit Shapes;\n"                          // 1
                           "\n"                                      // 2
                           "interface\n"                             // 3
                           "\n"                                      // 4
                           "type\n"                                  // 5
                           "  TShape = class\n"                      // 6
                           "  private\n"                             // 7
                           "    FName: string;\n"                    // 8
                           "  public\n"                              // 9
                           "    procedure Draw;\n"                   // 10
                           "  end;\n"                                // 11
                           "\n"                                      // 12
                           "  TCircle = class(TShape)\n"             // 13
                           "  private\n"                             // 14
                           "    FRadius: Double;\n"                  // 15
                           "  public\n"                              // 16
                           "    function Area: Double;\n"            // 17
                           "  end;\n"                                // 18
                           "\n"                                      // 19
                           "implementation\n"                        // 20
                           "\n"                                      // 21
                           "procedure TShape.Draw;\n"                // 22
                           "begin\n"                                 // 23
                           "end;\n"                                  // 24
                           "\n"                                      // 25
                           "function TCircle.Area: Double;\n"        // 26
                           "begin\n"                                 // 27
                           "  Result := 3.14 * FRadius * FRadius;\n" // 28
                           "end;\n"                                  // 29
                           "\n"                                      // 30
                           "end.\n";                                 // 31

QStringList Texts(const QTreeWidget *tree) {
  // The nodes are listed from top to bottom, each child after its parent. Two spaces mark a node
  // that has a parent, however deep it lies. The iterator accepts only a non-const tree, hence the
  // cast; nothing is changed.
  QStringList out;
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(tree)); *it; ++it)
    out << QString((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
  return out;
}

QTreeWidgetItem *Find(QTreeWidget *tree, const QString &text) {
  // The start of the text is enough at any depth, so "FRadius" finds "FRadius: Double". The first
  // hit counts, and without a hit the result is null.
  const auto found = tree->findItems(text, Qt::MatchStartsWith | Qt::MatchRecursive);
  return found.isEmpty() ? nullptr : found.first();
}

void Click(QTreeWidget *tree, QTreeWidgetItem *item) {
  // The item's rectangle is in the viewport's coordinates, and the viewport is also the widget
  // that receives the mouse in a scroll area.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}
} // namespace

TEST_F(ToolWindowTest, PascalClassesShowWithTheirMembersAndAClickMovesTheCaret) {
  const QString path = Source(QStringLiteral("Shapes.pas"), kShapes);
  ASSERT_TRUE(java->Open(path));
  // The outline arrives only after the editor's parse on its own thread has ended and been taken
  // over, so plain Settle would not be enough.
  SettleParses();
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  EXPECT_EQ(Texts(tree), (QStringList{"TShape", "  FName: string", "  procedure Draw", "TCircle", "  FRadius: Double",
                                      "  function Area: Double"}));
  EXPECT_EQ(FFileStructure->myForm, java->ActiveTDIChild);
  // Every node with children has to be open, and every node needs an image.
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    EXPECT_TRUE((*it)->isExpanded() || (*it)->childCount() == 0);
    EXPECT_FALSE((*it)->icon(0).isNull()) << (*it)->text(0).toStdString();
  }
  auto *editor = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(editor, nullptr);
  // an operation jumps to its body, an attribute to its declaration
  Click(tree, Find(tree, QStringLiteral("function Area")));
  EXPECT_EQ(editor->Editor->CaretY(), 26);
  EXPECT_EQ(editor->Editor->CaretX(), 1);
  Click(tree, Find(tree, QStringLiteral("FRadius")));
  EXPECT_EQ(editor->Editor->CaretY(), 15);
  Click(tree, Find(tree, QStringLiteral("TShape")));
  EXPECT_EQ(editor->Editor->CaretY(), 6);
  // below the last node nothing moves
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(5, tree->viewport()->height() - 3));
  EXPECT_EQ(editor->Editor->CaretY(), 6);
  // The clicks into the tree have made the structure window the active tool.
  EXPECT_EQ(java->ActiveTool(), 16);
}

TEST_F(ToolWindowTest, StructureCopyIsClearedWithTheEditorAndFollowsTheActiveEditor) {
  const QString a = Source(QStringLiteral("A.pas"), kShapes);
  const QString b =
      Source(QStringLiteral("B.pas"), "unit B;\ninterface\ntype\n  TOnly = class\n  end;\nimplementation\nend.\n");
  java->Open(a);
  java->Open(b);
  SettleParses();
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  // B.pas was opened last and is in front, so only its class shows, although both files have been
  // parsed.
  EXPECT_EQ(Texts(tree), QStringList{"TOnly"});
  java->WechsleZumFenster(a);
  SettleParses();
  EXPECT_EQ(Texts(tree).value(0), QStringLiteral("TShape"));
  // Closing A.pas brings B.pas to the front again, and its outline has to return with it. Once the
  // last editor is closed as well, no outline may be left over.
  java->ActiveTDIChild->Close();
  Settle();
  EXPECT_EQ(Texts(tree), QStringList{"TOnly"});
  java->ActiveTDIChild->Close();
  Settle();
  EXPECT_TRUE(Texts(tree).isEmpty());
}

TEST_F(ToolWindowTest, AnEditorWithoutClassesShowsItsEmptyOutlineInsteadOfThePreviousOne) {
  const QString tiere = Source(QStringLiteral("tiere.pas"), kShapes);
  // no classes, a parse that fails, no Pascal at all
  const QString others[] = {
      Source(QStringLiteral("b.pas"),
             "unit b;\ninterface\nprocedure P;\nimplementation\nprocedure P;\nbegin\nend;\nend.\n"),
      Source(QStringLiteral("broken.pas"), "unit broken;\ninterface\ntype\n  = class(\n"),
      Source(QStringLiteral("notes.txt"), "TShape\n")};
  // A click on a document's tab, as the user switches documents.
  auto ClickTab = [this](TFFormular *doc) {
    // The tab's index is looked up at each click, since it need not be the document's number; a
    // negative index means that the document has no tab.
    const int tab = java->GibTab(doc->Number);
    ASSERT_GE(tab, 0);
    QTest::mouseClick(java->myTabBar, Qt::LeftButton, {}, java->myTabBar->tabRect(tab).center());
    SettleParses();
  };
  ASSERT_TRUE(java->Open(tiere));
  TFFormular *withClasses = java->ActiveTDIChild;
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  for (const QString &path : others) {
    ASSERT_TRUE(java->Open(path));
    TFFormular *other = java->ActiveTDIChild;
    // Each round goes back to the file with classes first. Only when the tree really shows TShape
    // does the empty tree after the next click prove that the old outline was removed.
    ClickTab(withClasses);
    ASSERT_EQ(Texts(tree).value(0), QStringLiteral("TShape"));
    ClickTab(other);
    EXPECT_EQ(java->ActiveTDIChild, other);
    EXPECT_TRUE(Texts(tree).isEmpty()) << path.toStdString() << ": " << Texts(tree).join(u',').toStdString();
    // An empty outline still belongs to its document: the structure window has to point to the new
    // one, not to the editor shown before.
    EXPECT_EQ(FFileStructure->myForm, other) << path.toStdString();
  }
}

// A parse on its own thread ends whenever the machine lets it: before or after its editor went
// behind another document or closed, or after the main window with its structure window went.
// The structure window shows the outline of the document in front whatever the order.
TEST_F(ToolWindowTest, AParseEndingBehindAnotherDocumentLeavesThatOnesOutline) {
  // The four orders are combined with three following documents: one with a class, one without and
  // one that is no Pascal. That makes twelve rows.
  enum class TOrder { EndsInFront, EndsBehindTheNext, EndsAfterItsEditorClosed, EndsAfterTheMainWindowWent };
  const struct {
    const char *name;
    QByteArray content;
    QStringList outline;
  } nexts[] = {
      {"Only.pas", "unit Only;\ninterface\ntype\n  TOnly = class\n  end;\nimplementation\nend.\n", {"TOnly"}},
      {"plain.pas", "unit plain;\ninterface\nprocedure P;\nimplementation\nprocedure P;\nbegin\nend;\nend.\n", {}},
      {"notes.txt", "TShape\n", {}}};
  for (const TOrder order : {TOrder::EndsInFront, TOrder::EndsBehindTheNext, TOrder::EndsAfterItsEditorClosed,
                             TOrder::EndsAfterTheMainWindowWent})
    for (const auto &next : nexts) {
      const std::string row = std::to_string(int(order)) + " " + next.name;
      ASSERT_TRUE(java->Open(Source(QStringLiteral("Shapes.pas"), kShapes))) << row;
      auto *shapes = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
      ASSERT_TRUE(java->Open(Source(QString::fromLatin1(next.name), next.content))) << row;
      TFFormular *other = java->ActiveTDIChild;
      ASSERT_NE(shapes, nullptr);
      // Shapes.pas is brought to the front and everything settles first, so the parse started next
      // is the only one still open.
      java->WechsleZumFenster(shapes);
      SettleParses();
      // The parse runs; its end is taken over on this thread, after what follows now.
      shapes->ParseSourceCodeInBackground(true);
      // No events may be processed between the start of the parse and the switch below. Otherwise
      // its end could be taken over already, and the row would no longer test the order it names.
      ASSERT_TRUE(shapes->PascalParseRunning()) << row;
      switch (order) {
      case TOrder::EndsInFront:
        // The parse ends while its editor is in front, so TShape has to appear before the next
        // document replaces it.
        SettleParses();
        EXPECT_EQ(Texts(FFileStructure->TVFileStructure).value(0), QStringLiteral("TShape")) << row;
        java->WechsleZumFenster(other);
        break;
      case TOrder::EndsBehindTheNext:
        java->WechsleZumFenster(other);
        break;
      case TOrder::EndsAfterItsEditorClosed:
        // The editor closes while its parse is running. The late result must neither reach the
        // closed editor nor put its outline over that of the document now in front.
        ASSERT_TRUE(shapes->Close()) << row;
        break;
      case TOrder::EndsAfterTheMainWindowWent:
        // The main window goes with the parse still running. The new window starts without
        // documents, so an outline in its tree could only come from the old parse.
        StopMainWindow();
        EXPECT_EQ(StructureWindow(), nullptr) << row;
        StartMainWindow();
        ASSERT_NE(FFileStructure, nullptr) << row;
        EXPECT_TRUE(Texts(FFileStructure->TVFileStructure).isEmpty()) << row;
        // The checks below compare with other, a document of the main window that has just been
        // deleted, so this row ends here.
        continue;
      }
      SettleParses();
      ASSERT_EQ(java->ActiveTDIChild, other) << row;
      EXPECT_EQ(Texts(FFileStructure->TVFileStructure), next.outline) << row;
      EXPECT_EQ(FFileStructure->myForm, other) << row;
      // Each row begins without documents.
      while (!java->Documents().isEmpty())
        ASSERT_TRUE(java->Documents().last()->Close()) << row;
      Settle();
    }
}

TEST(StructureClassFile, TheBaseNameIsTheClassName) {
  // MyStack.pas stands before Stack.pas and ends in the same letters, so comparing only the end of
  // the name would choose the wrong file. A unit name before the class and type parameters after
  // it are dropped, and backslashes and the ending .PAS are accepted. Queue exists only as a Java
  // file, and "Stac" is only the beginning of a name: both give an empty result, as does an empty
  // node.
  const QStringList files = {"/p/MyStack.pas", "/p/Stack.pas", "C:\\old\\TList.PAS", "/p/Queue.java"};
  const struct {
    const char *node;
    const char *file;
  } cases[] = {
      {"Stack", "/p/Stack.pas"},
      {"Unit1.Stack", "/p/Stack.pas"},
      {"TList<T>", "C:\\old\\TList.PAS"},
      {"Queue", ""},
      {"Stac", ""},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TFFileStructure::ClassFileOf(files, QString::fromLatin1(c.node)), QString::fromLatin1(c.file)) << c.node;
}

TEST_F(ToolWindowTest, ADiagramWithoutTheClassFileIgnoresTheNextClickToo) {
  // The fake document stands for a class diagram without needing a real one; the structure window
  // is handed the outline and the document directly.
  auto *doc = new TFakeDoc(TagUML, QStringLiteral("%U%"), box.home + QStringLiteral("src/d.uml"));
  QTreeWidget outline;
  auto *cls = new QTreeWidgetItem(&outline, {QStringLiteral("TNowhere")});
  cls->setData(0, Outline::LineRole, 3);
  FFileStructure->init(&outline, doc);
  java->setActiveTool(16);
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  Click(tree, tree->topLevelItem(0));
  // No open file is named after TNowhere, so the first click leads nowhere and leaves the lock
  // set. The second click only releases it, and a third would be handled normally again.
  EXPECT_TRUE(FFileStructure->locked);
  Click(tree, tree->topLevelItem(0));
  EXPECT_FALSE(FFileStructure->locked);
  FFileStructure->Clear();
  EXPECT_EQ(tree->topLevelItemCount(), 0);
  // Clear empties the tree but keeps the link to the document.
  EXPECT_EQ(FFileStructure->myForm, doc);
  doc->Close();
}

TEST_F(ToolWindowTest, ADiagramClickBringsUpTheFileNamedAfterTheClass) {
  const QString stack = Source(QStringLiteral("TStack.pas"), "unit TStack;\n"           // 1
                                                             "interface\n"              // 2
                                                             "type\n"                   // 3
                                                             "  TStack = class\n"       // 4
                                                             "  private\n"              // 5
                                                             "    FCount: Integer;\n"   // 6
                                                             "  public\n"               // 7
                                                             "    procedure Push;\n"    // 8
                                                             "  end;\n"                 // 9
                                                             "implementation\n"         // 10
                                                             "procedure TStack.Push;\n" // 11
                                                             "begin\n"                  // 12
                                                             "end;\n"                   // 13
                                                             "end.\n");
  // Sorted before TStack.pas and holding its name: it must not be the one that opens.
  const QString other = Source(QStringLiteral("MyTStack.pas"),
                               "unit MyTStack;\ninterface\ntype\n  TMy = class\n    procedure Run;\n  end;\n"
                               "implementation\nprocedure TMy.Run;\nbegin\nend;\nend.\n");
  // Both source files have to be open before the command runs, because it builds the diagram from
  // the open files. The diagram then becomes the active document.
  ASSERT_TRUE(java->Open(other));
  ASSERT_TRUE(java->Open(stack));
  Settle();
  DocumentKinds().RunCommand(UMLCommand::DiagramFromOpenFiles);
  Settle();
  TFFormular *diagram = java->ActiveTDIChild;
  ASSERT_NE(diagram, nullptr);
  ASSERT_EQ(diagram->FormTag, TagUML);
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  // A click from the diagram, with the structure window inactive or already active, brings up
  // the class's file at the member's line; the next click in the editor's outline moves at once.
  const struct {
    bool toolActive;
    const char *fromDiagram;
    int line;
    const char *thenInEditor;
    int editorLine;
  } cases[] = {{false, "procedure Push", 11, "FCount", 6}, {true, "FCount", 6, "procedure Push", 11}};
  for (const auto &c : cases) {
    java->WechsleZumFenster(other); // the class's file is not the active one
    java->WechsleZumFenster(diagram->Pathname);
    Settle();
    ASSERT_EQ(FFileStructure->myForm, diagram);
    // 16 makes the structure window the active tool before the click, -1 means that none is
    // active. The click has to work in both cases.
    java->setActiveTool(c.toolActive ? 16 : -1);
    Click(tree, Find(tree, QString::fromLatin1(c.fromDiagram)));
    Settle();
    auto *editor = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
    ASSERT_NE(editor, nullptr) << c.fromDiagram;
    EXPECT_EQ(editor->Pathname, stack);
    EXPECT_EQ(editor->Editor->CaretY(), c.line) << c.fromDiagram;
    // The tree now belongs to the editor that was brought up, so the next click must be treated as
    // one in an editor's outline. A lock left over from the diagram would swallow it.
    ASSERT_EQ(FFileStructure->myForm, editor);
    Click(tree, Find(tree, QString::fromLatin1(c.thenInEditor)));
    // The caret is checked without settling first: within the same editor the move happens during
    // the click.
    EXPECT_EQ(editor->Editor->CaretY(), c.editorLine) << c.thenInEditor;
  }
}

TEST_F(ToolWindowTest, StructureSettingsAndImagesOfTheStyle) {
  StopMainWindow();
  config->WriteIntegerU(QStringLiteral("FileStructure"), QStringLiteral("UndockLeft"), 100000);
  config->WriteIntegerU(QStringLiteral("FileStructure"), QStringLiteral("UndockTop"), 30);
  config->WriteIntegerU(QStringLiteral("FileStructure"), QStringLiteral("Fontsize"), 13);
  StartMainWindow();
  // The left limit is taken from the desktop of all screens together, whereas the messages window
  // uses the primary screen. 100000 is pulled back until 50 pixels remain; the top edge of 30 is
  // kept.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  EXPECT_EQ(FFileStructure->UndockLeft, desktop.width() - 50);
  EXPECT_EQ(FFileStructure->UndockTop, 30);
  EXPECT_EQ(FFileStructure->font().pointSize(), 13);

  QTreeWidget outline;
  auto *cls = new QTreeWidgetItem(&outline, {QStringLiteral("TA")});
  cls->setData(0, Outline::ImageRole, Outline::ImageClass);
  auto *op = new QTreeWidgetItem(cls, {QStringLiteral("procedure P")});
  // An operation's image number may lie above the base value; + 2 still has to give the one image
  // for methods.
  op->setData(0, Outline::ImageRole, Outline::ImageOperation + 2);
  // An outline may be shown without a document. The nodes checked below are those of the window's
  // own tree, not of the local one.
  FFileStructure->init(&outline, nullptr);
  QTreeWidgetItem *shown = FFileStructure->TVFileStructure->topLevelItem(0);
  // Copies of one icon share their cache key, so equal keys show that the very same image is in
  // use, without comparing pixels.
  EXPECT_EQ(shown->icon(0).cacheKey(), images.Icon(TImage::StructClass, false).cacheKey());
  EXPECT_EQ(shown->child(0)->icon(0).cacheKey(), images.Icon(TImage::StructMethod, false).cacheKey());
  InstallDarkStyle();
  java->ChangeStyle(QStringLiteral("Velmora Dark"));
  // The node is the same as before the change and init was not called again: the style change
  // itself has to renew the images in the tree, and those of the toolbar with them.
  EXPECT_EQ(shown->icon(0).cacheKey(), images.Icon(TImage::StructClass, true).cacheKey());
  EXPECT_EQ(java->Menus.TBOpen->icon().cacheKey(), images.Icon(TImage::Open, true).cacheKey());
  java->ChangeStyle(QStringLiteral("Windows"));
  EXPECT_EQ(java->Menus.TBOpen->icon().cacheKey(), images.Icon(TImage::Open, false).cacheKey());
  EXPECT_EQ(shown->icon(0).cacheKey(), images.Icon(TImage::StructClass, false).cacheKey());
}
