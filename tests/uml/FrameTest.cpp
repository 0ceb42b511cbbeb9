// The diagram frame: its four popup menus, their language texts and the class menu's popup.
#include "UMLTestSupport.h"

#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "platform/StringList.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TRtfdDiagram.h"

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QMenu>

namespace {

// Turns each entry into "caption/tag", so one list comparison checks order, wording and tag
// together: an action "Links" with tag 1 gives "Links/1". A separator has its text replaced by "-"
// but still prints its tag, hence "-/0". Submenus appear only as their own entry and need a call
// of their own.
QStringList Captions(const QMenu *m) {
  QStringList out;
  for (const QAction *a : m->actions())
    out << (a->isSeparator() ? QStringLiteral("-") : a->text()) + QLatin1Char('/') + QString::number(Tag(a));
  return out;
}

} // namespace

// Tests that need a diagram draw a fresh one from DrawUnit, so a caption, filter or selection
// changed in one test does not carry over into the next.
class FrameTest : public UMLTest {
protected:
  TFUMLForm *Draw() { return Typical({Write("Draw.pas", DrawUnit)}, Path("Draw.uml")); }
  static TAFrameDiagram *Frame(TFUMLForm *f) { return View(f)->Frame; }
  // The class menu as it opens over the box.
  static void PopUpOver(TFUMLForm *f, QWidget *box) {
    // The popup handler takes no box, so the point has to be set first, in screen coordinates. It
    // lies halfway across the box and 5 pixels below its top edge.
    Frame(f)->ClassMenuPoint = box->mapToGlobal(QPoint(box->width() / 2, 5));
    Frame(f)->PopMenuClassPopup();
  }
};

TEST_F(FrameTest, MenusCarryTheirGermanCaptionsAndTags) {
  TFUMLForm *f = Draw();
  TAFrameDiagram *fr = Frame(f);
  EXPECT_EQ(Captions(fr->PopMenuConnection),
            (QStringList{"Assoziation ungerichtet/0", "Assoziation gerichtet/1", "Assoziation bidirektional/2",
                         "Aggregation/3", "Aggregation mit Pfeil/4", "Komposition/5", "Komposition mit Pfeil/6",
                         "Vererbung/7", "Implementiert/8", "Exemplar von/9", "-/0", "Rekursiv/0", "Multiplizität/10",
                         "Umdrehen/11", "Löschen/12"}));
  EXPECT_EQ(Captions(fr->MIConnectionRecursiv),
            (QStringList{"Rechts oben/1", "Links oben/2", "Links unten/3", "Rechts unten/4"}));
  EXPECT_EQ(Captions(fr->PopupMenuAlign),
            (QStringList{"Links/1", "Zentriert/2", "Rechts/3", "-/0", "Oben/4", "Mitte/5", "Unten/6"}));
  EXPECT_EQ(Captions(fr->PopupMenuWindow),
            (QStringList{"Neue Klasse/0", "Klasse öffnen/0", "Klasse einfügen/0", "Neuer Kommentar/0", "Neu layouten/0",
                         "Aktualisieren/0", "Erzeuge Sequenzdiagramm/0", "Attribute und Methoden/0", "Parameter/0",
                         "Sichtbarkeit/0", "Konfiguration/0"}));
  // Checked on a diagram that has classes; the loop covers the top-level entries, not those inside
  // the submenus.
  for (QAction *a : fr->PopupMenuWindow->actions())
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  EXPECT_EQ(Captions(fr->MIWindowPopupParameter),
            (QStringList{"keine/0", ": Typ/1", "(...): Typ/2", "(Typ, Typ): Typ/3", "(Name: Typ): Typ/4"}));
  EXPECT_EQ(Captions(fr->MIClassPopupVisibility), (QStringList{"keine/2", "Text/1", "Icon/0"}));
  // The class menu after the built-in texts were applied: "Anzeige" reads like the window menu.
  EXPECT_EQ(
      Captions(fr->PopMenuClass()),
      (QStringList{"Klasse bearbeiten/1", "Interface bearbeiten/1", "Quelltext öffnen/1", "Verbinde mit/1",
                   "Verbindungstyp wählen/1", "Öffne Klasse/1", "Neuer Kommentar/1", "-/0", "Attribute und Methoden/1",
                   "Parameter/1", "Sichtbarkeit/1", "Lösche Klasse/Interface/1", "Als Bild kopieren/1"}));
}

TEST_F(FrameTest, DisplayEntriesAreLabelledByWhatTheyShow) {
  TFUMLForm *f = Draw();
  TAFrameDiagram *fr = Frame(f);
  // The tags run against the order of the entries: each is the lowest visibility still shown, from
  // 4 for nothing down to 0 for everything. Both menus must agree on this.
  const QStringList expected{"keine/4", "published/3", "public/2", "protected/1", "alle/0"};
  EXPECT_EQ(Captions(fr->MIClassPopupDisplay), expected);
  EXPECT_EQ(Captions(fr->MIWindowPopupDisplay), expected);
  // "protected" hides the private members and keeps the protected ones.
  fr->MIWindowPopupDisplayN[3]->trigger();
  // Index 3 is "protected" with tag 1. The filter must reach the view and also the box that is
  // already drawn.
  EXPECT_EQ(View(f)->VisibilityFilter(), 1);
  EXPECT_EQ(Box(f, "TB")->MinVisibility(), 1);
  // Index 4 is "alle" with tag 0, which brings the private members back.
  fr->MIWindowPopupDisplayN[4]->trigger();
  EXPECT_EQ(Box(f, "TB")->MinVisibility(), 0);
}

TEST_F(FrameTest, ClassMenuIsPreparedForTheBoxUnderIt) {
  TFUMLForm *f = Draw();
  TAFrameDiagram *fr = Frame(f);
  kiv::TRtfdBox *b = Box(f, "TB");
  PopUpOver(f, b);
  // Opened a second time on purpose: preparing the menu again must not pile up separators or
  // repeat the classes offered for a connection.
  PopUpOver(f, b);
  const QList<QAction *> items = fr->PopMenuClass()->actions();
  int separators = 0;
  for (QAction *a : items)
    separators += a->isSeparator();
  EXPECT_EQ(separators, 1);
  EXPECT_EQ(fr->N1, nullptr);
  // The count is the same as before opening, but the separator has moved from index 7 to 11, just
  // ahead of the picture entry. The size is asserted because the next lines index into the list.
  ASSERT_EQ(items.size(), 13);
  EXPECT_TRUE(items[11]->isSeparator());
  EXPECT_EQ(items[12], fr->MIClassPopupCopyAsPicture);
  // Opening the menu also selects the box under it.
  EXPECT_TRUE(View(f)->Panel->FindManagedControl(b)->Selected());
  // Before opening, the caption names both kinds, "Lösche Klasse/Interface"; the popup narrows it
  // to the kind of box it finds.
  EXPECT_EQ(fr->MIClassPopupDelete->text(), "Lösche Klasse");
  QStringList connect;
  for (QAction *a : fr->MIClassPopupConnect->actions())
    connect << a->text();
  // The box's own class TB is offered too, and each name occurs once despite the two openings.
  EXPECT_EQ(connect, (QStringList{"TA", "TB", "IDrawable"}));
  EXPECT_TRUE(fr->MIClassPopupClassEdit->isVisible());
  EXPECT_FALSE(fr->MIClassPopupInterfaceEdit->isVisible());
  // A QMenu's own isVisible tells whether it is open on the screen, so a hidden submenu entry is
  // recognised by its menuAction.
  EXPECT_FALSE(fr->MIClassPopupOpenClass->menuAction()->isVisible());
  // An interface box offers the interface's editing, as its source file exists.
  PopUpOver(f, Box(f, "IDrawable"));
  EXPECT_EQ(fr->MIClassPopupDelete->text(), "Lösche Interface");
  EXPECT_TRUE(fr->MIClassPopupInterfaceEdit->isVisible());
  EXPECT_FALSE(fr->MIClassPopupClassEdit->isVisible());
}

TEST_F(FrameTest, LanguageTextsReplaceOnlyWhatTheyHold) {
  TFUMLForm *f = Draw();
  TAFrameDiagram *fr = Frame(f);
  StringList texts;
  texts.Add("LNGClassEdit=Edit class");
  texts.Add("LNGDeleteClass=Delete class");
  texts.Add("LNGShowAll=all members");
  // An empty value counts as no text: "Umdrehen" must stay as it was.
  texts.Add("LNGTurn=");
  View(f)->SetLanguage(texts);
  EXPECT_EQ(fr->MIClassPopupClassEdit->text(), "Edit class");
  EXPECT_EQ(fr->MIClassPopupDisplayN[4]->text(), "all members");
  EXPECT_EQ(fr->MIConnectionTurn->text(), "Umdrehen");
  // The delete caption is chosen while the menu opens, so the new text is checked after a popup.
  PopUpOver(f, Box(f, "TA"));
  EXPECT_EQ(fr->MIClassPopupDelete->text(), "Delete class");
}

TEST_F(FrameTest, HandlersWithoutADiagramDoNothing) {
  // With null for both arguments there is no diagram behind the frame, yet its menus exist and can
  // be triggered. The test passes if no handler crashes.
  TAFrameDiagram frame(nullptr, nullptr);
  frame.ClassMenuPoint = QPoint(10, 10);
  for (QMenu *m : {frame.PopMenuClass(), frame.PopMenuConnection, frame.PopupMenuAlign, frame.PopupMenuWindow})
    for (QAction *a : m->actions())
      if (!a->menu() && !a->isSeparator())
        a->trigger();
  frame.PopMenuClassPopup();
  frame.PopMenuConnectionPopup();
  // This getter gives null without a diagram, unlike PopMenuClass(), whose menu the loop above
  // went through.
  EXPECT_EQ(frame.getPopMenuClass(), nullptr);
}

// A diagram made while its window was small (opened behind others at the start) draws on the
// whole view once the window is large: the drawing area grows with the view, and shrinks with
// it down to what the boxes need.
TEST_F(FrameTest, TheDrawingAreaFollowsTheSizeOfTheView) {
  TFUMLForm *f = Draw();
  QScrollArea *box = Frame(f)->ScrollBox;
  QWidget *panel = box->widget();
  ASSERT_NE(panel, nullptr);
  // A lower bound only, with 4 pixels of tolerance in each direction: a panel far larger than the
  // view passes as well.
  const auto covers = [&] {
    return panel->width() >= box->viewport()->width() - 4 && panel->height() >= box->viewport()->height() - 4;
  };
  // Small, then large, then in between, so that the area has to grow once and shrink once.
  for (const QSize size : {QSize(300, 200), QSize(1200, 900), QSize(700, 500)}) {
    f->resize(size);
    // The scroll area and the panel get their new sizes through events, which must be handled
    // before measuring.
    QApplication::processEvents();
    EXPECT_TRUE(covers()) << size.width() << "x" << size.height() << ": " << panel->width() << "x" << panel->height()
                          << " in " << box->viewport()->width() << "x" << box->viewport()->height();
  }
  // The upper bound that covers() lacks: a panel still as wide as at 1200 would pass in the 700
  // wide window and fail here.
  EXPECT_LE(panel->width(), box->viewport()->width()) << "the area stays as large as it once was";
}
