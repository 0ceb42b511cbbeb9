/*
 * Builds the four popup menus of the class-diagram frame and turns a chosen item into a call on
 * the diagram. The constructor registers the model listeners, creates the scroll box, then the
 * menus and then their icons; later changes of language or style walk the same items, so the menus
 * must exist first. The class and connection menus record where they opened, and several handlers
 * pass on that point or the box found under it. Diagram is set after the base constructor has run,
 * so the handlers that call it test it first and do nothing while it is null.
 */
#include "uml/TAFrameDiagram.h"
#include "uml/UMLCommandIds.h"

#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Model/TAbstractPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "config/FormTranslation.h"
#include "document/IDocumentHost.h"
#include "platform/StringList.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFUMLForm.h"
#include "uml/TModelListener.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLConfig.h"
#include "uml/UMLImages.h"

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <array>

using namespace kiv;

namespace {

// Dynamic property that keeps an item's image index, so that SetIcons can draw the icon again for
// another style without a separate table of items.
const char *const ImageProperty = "umlImage";

// A negative index leaves the property unset, and SetIcons then passes the item over.
void SetImage(QAction *a, int image) {
  if (image >= 0)
    a->setProperty(ImageProperty, image);
}

// The action belongs to parent, not to the menu that shows it. Parent is also the context of the
// connection, so the handler can no longer run once the frame is gone. The tag goes into the
// action's data, where Tag() reads it back.
QAction *Item(QObject *parent, QMenu *menu, const QString &name, const QString &caption, int tag, int image,
              std::function<void()> handler = nullptr) {
  auto *a = new QAction(caption, parent);
  a->setObjectName(name);
  a->setData(tag);
  SetImage(a, image);
  menu->addAction(a);
  // Calling an empty std::function throws, so an item without a handler stays unconnected.
  if (handler)
    QObject::connect(a, &QAction::triggered, parent, handler);
  return a;
}

// Tag and image are put on the submenu's menuAction, because that is the action the parent menu
// lists and SetIcons meets on its walk.
QMenu *SubMenu(QWidget *parent, QMenu *menu, const QString &name, const QString &caption, int tag, int image) {
  auto *m = new QMenu(caption, parent);
  m->setObjectName(name);
  m->menuAction()->setData(tag);
  SetImage(m->menuAction(), image);
  menu->addMenu(m);
  return m;
}

// Five display entries labelled by what they show, with their stored values.
const char *const DisplayCaptions[] = {"keine", "published", "public", "protected", "alle"};
// Runs parallel to DisplayCaptions and counts down: "keine" at index 0 stores 4, "public" at index
// 2 stores 2, "alle" at index 4 stores 0. The two arrays must be changed together.
const int DisplayTags[] = {4, 3, 2, 1, 0};
const char *const ParameterCaptions[] = {"keine", ": Typ", "(...): Typ", "(Typ, Typ): Typ", "(Name: Typ): Typ"};

// Where the three display submenus of a menu are kept.
struct DisplayItems {
  // Holds the addresses of the frame's own fields, so that one function can fill the members of
  // both the class menu and the window menu. displayN and parameterN must each point to five
  // entries.
  QMenu **display;
  QAction **displayN;
  QMenu **parameter;
  QAction **parameterN;
  QMenu **visibility;
  std::array<QAction **, 3> visibilityItems; // none, text, icon
};

using Handler = void (TAFrameDiagram::*)(int);

// "Anzeige" (members by visibility), "Parameter" and "Sichtbarkeit" with their stored values.
void DisplaySubmenus(TAFrameDiagram *frame, QMenu *menu, const QString &prefix, const QString &displayCaption, int tag,
                     const DisplayItems &items, Handler onDisplay, Handler onParameter, Handler onVisibility) {
  // Handler and value are captured by copy, because the returned lambda runs long after the loop
  // variables are gone.
  auto hook = [frame](Handler h, int value) { return [frame, h, value] { (frame->*h)(value); }; };
  *items.display = SubMenu(frame, menu, prefix + QStringLiteral("Display"), displayCaption, tag, -1);
  // The handler receives the stored value, not the position: i = 1 is "published" and passes 3.
  for (int i = 0; i < 5; ++i)
    items.displayN[i] =
        Item(frame, *items.display, prefix + QStringLiteral("Display%1").arg(i), QString::fromUtf8(DisplayCaptions[i]),
             DisplayTags[i], -1, hook(onDisplay, DisplayTags[i]));
  *items.parameter = SubMenu(frame, menu, prefix + QStringLiteral("Parameter"), QStringLiteral("Parameter"), tag, -1);
  // Here position and stored value are the same, from 0 for no parameters up to 4 for names with
  // types.
  for (int i = 0; i < 5; ++i)
    items.parameterN[i] = Item(frame, *items.parameter, prefix + QStringLiteral("ParameterDisplay%1").arg(i),
                               QString::fromUtf8(ParameterCaptions[i]), i, -1, hook(onParameter, i));
  *items.visibility =
      SubMenu(frame, menu, prefix + QStringLiteral("Visibility"), QStringLiteral("Sichtbarkeit"), tag, -1);
  // The names end up in the object names and the captions on screen. Their order must match
  // visibilityItems: none, text, icon.
  const char *const names[] = {"None", "Text", "Icon"}, *const captions[] = {"keine", "Text", "Icon"};
  // The stored value counts down: none is 2, text is 1, icon is 0.
  for (int i = 0; i < 3; ++i)
    *items.visibilityItems[i] =
        Item(frame, *items.visibility, prefix + QStringLiteral("Visibility") + QLatin1String(names[i]),
             QLatin1String(captions[i]), 2 - i, -1, hook(onVisibility, 2 - i));
}

// The present caption goes along as the last argument, and an empty result leaves it on the item.
void Apply(QAction *a, const StringList &texts, const QString &key) {
  if (const QString v = LanguageText(a, "text", texts.Values(key), a->text()); !v.isEmpty())
    a->setText(v);
}

// The window popup's submenu takes the language's title, and the class popup's the same one.
void ApplyTitles(QMenu *window, QMenu *cls, const QString &value) {
  // The window menu has to come first: the class menu's value is read from window->title(), which
  // by then already holds the new title.
  for (QMenu *m : {window, cls})
    if (const QString v = LanguageText(m, "title", m == cls ? window->title() : value, m->title()); !v.isEmpty())
      m->setTitle(v);
}

// The texts of a list of items from a comma list, when it has as many as there are items.
void ApplyItems(const std::vector<QAction *> &actions, const QString &commaList) {
  // The list is matched by position, so a list of another length is dropped as a whole. Four texts
  // for five items would otherwise label the items wrongly from the gap on; instead, an empty text
  // is passed for each item.
  StringList l;
  l.setCommaText(commaList);
  const bool given = l.Count() == int(actions.size());
  for (size_t i = 0; i < actions.size(); ++i)
    if (const QString v = LanguageText(actions[i], "text", given ? l[int(i)] : QString(), actions[i]->text());
        !v.isEmpty())
      actions[i]->setText(v);
}

// Walks a menu and its submenus and draws an icon for each action that carries an image index. The
// indexes mean something only together with the list passed in, so a menu and its submenus share
// one list.
void SetIcons(QMenu *menu, TUMLImageList list, bool dark) {
  for (QAction *a : menu->actions()) {
    const QVariant img = a->property(ImageProperty);
    if (img.isValid())
      a->setIcon(UMLIcon(list, img.toInt(), dark));
    // The submenu's own entry got its icon just above; the recursion handles the items inside it.
    if (a->menu())
      SetIcons(a->menu(), list, dark);
  }
}

} // namespace

// Gives 0 for a null action and also for one whose data was not set, so 0 cannot tell these from
// an item tagged 0, such as those of the window menu.
int Tag(const QAction *a) { return a ? a->data().toInt() : 0; }

// Reports scrolling by the two bars through OnResize, whereas a change of the view's own size goes
// out as ViewResized.
TScrollBoxWithNotify::TScrollBoxWithNotify(QWidget *AOwner) : QScrollArea(AOwner) {
  setObjectName(QStringLiteral("ScrollBox"));
  // The canvas keeps the size it gives itself. If it were stretched to the view, there would be no
  // fixed drawing area larger than the view to scroll over.
  setWidgetResizable(false);
  setFrameShape(QFrame::NoFrame);
  // The value can also change while the bar is hidden, for example when its range shrinks; such
  // changes are not passed on.
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (horizontalScrollBar()->isVisible())
      emit OnResize();
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    if (verticalScrollBar()->isVisible())
      emit OnResize();
  });
}

// The base class adjusts the scroll bars first, so receivers of ViewResized find them up to date.
void TScrollBoxWithNotify::resizeEvent(QResizeEvent *event) {
  QScrollArea::resizeEvent(event);
  emit ViewResized();
}

// The model may be null; the frame then works without listeners. Diagram is still null here, so
// nothing called from this constructor may rely on it.
TAFrameDiagram::TAFrameDiagram(QWidget *AOwner, TObjectModel *aModel) : QWidget(AOwner), Model(aModel) {
  setObjectName(QStringLiteral("AFrameDiagram"));
  setFocusPolicy(Qt::TabFocus);
  // The listener for the time before a model change announces that no entity is current. Its
  // partner for the time after does nothing when called.
  BeforeModel = std::make_unique<TModelListener>(TListenerIdentity::IBeforeObjectModelListener,
                                                 [] { BroadcastCurrentEntity(nullptr); });
  AfterModel = std::make_unique<TModelListener>(TListenerIdentity::IAfterObjectModelListener, [] {});
  // The model gets raw pointers while the frame keeps the ownership, so the destructor has to take
  // both listeners out again.
  if (Model) {
    Model->AddListener(BeforeModel.get());
    Model->AddListener(AfterModel.get());
  }
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  ScrollBox = new TScrollBoxWithNotify(this);
  layout->addWidget(ScrollBox);
  // Must come before ChangeStyle, which follows the menu pointers without testing them.
  CreateMenus();
  ChangeStyle(false);
  // Has to follow ChangeStyle, which has just given the class menu icons from the UML list; this
  // replaces them with those of the toolbar list. A later ChangeStyle goes back to the UML list.
  SetIcons(PopMenuClass_, TUMLImageList::UMLToolbar, false);
}

// The model must still be alive here. The listeners are destroyed after this body, so they are
// taken out first and the model keeps no pointer to freed memory.
TAFrameDiagram::~TAFrameDiagram() {
  if (Model) {
    Model->RemoveListener(BeforeModel.get());
    Model->RemoveListener(AfterModel.get());
  }
}

// Creates the items in the order in which they appear. The item fields have no initial value in
// the class, so no method that reads them may run before this one. Items of the class menu carry
// tag 1 and those of the window menu tag 0, while in the connection and align menus most tags are
// the command number that is passed on.
void TAFrameDiagram::CreateMenus() {
  // ---- class menu ----
  PopMenuClass_ = new QMenu(this);
  PopMenuClass_->setObjectName(QStringLiteral("PopMenuClass"));
  QMenu *m = PopMenuClass_;
  MIClassPopupClassEdit = Item(this, m, QStringLiteral("MIClassPopupClassEdit"), QStringLiteral("Klasse bearbeiten"), 1,
                               0, [this] { MIClassPopupClassEditClick(); });
  // Shares its handler with the class item above; the two differ in name, caption and image.
  MIClassPopupInterfaceEdit =
      Item(this, m, QStringLiteral("MIClassPopupInterfaceEdit"), QStringLiteral("Interface bearbeiten"), 1, 16,
           [this] { MIClassPopupClassEditClick(); });
  MIClassPopupOpenSource = Item(this, m, QStringLiteral("MIClassPopupOpenSource"), QStringLiteral("Quelltext öffnen"),
                                1, 22, [this] { MIClassPopupOpenSourceClick(); });
  // Created without entries, like the submenu for opening a class below.
  MIClassPopupConnect = SubMenu(this, m, QStringLiteral("MIClassPopupConnect"), QStringLiteral("Verbinde mit"), 1, 18);
  MIClassPopupSelectAssociation =
      Item(this, m, QStringLiteral("MIClassPopupSelectAssociation"), QStringLiteral("Verbindungstyp wählen"), 1, 18,
           [this] { MIClassPopupSelectAssociationClick(); });
  MIClassPopupOpenClass =
      SubMenu(this, m, QStringLiteral("MIClassPopupOpenClass"), QStringLiteral("Öffne Klasse"), 1, 17);
  MIClassPopupNewComment = Item(this, m, QStringLiteral("MIClassPopupNewComment"), QStringLiteral("Neuer Kommentar"), 1,
                                23, [this] { MIClassPopupNewCommentClick(); });
  // Kept in a field, unlike the other separators, because TAFrameRtfdDiagram changes its tag
  // afterwards.
  N1 = m->addSeparator();
  N1->setObjectName(QStringLiteral("N1"));
  N1->setData(1);
  // The prefix leads to object names such as MIClassPopupDisplay0 and MIClassPopupVisibilityText.
  // The addresses in braces must follow the field order of DisplayItems. The three handlers pass
  // on the box under the menu, while those of the window menu pass a value alone.
  DisplaySubmenus(this, m, QStringLiteral("MIClassPopup"), QStringLiteral("Anzeige"), 1,
                  {&MIClassPopupDisplay,
                   MIClassPopupDisplayN,
                   &MIClassPopupParameter,
                   MIClassPopupParameterDisplayN,
                   &MIClassPopupVisibility,
                   {&MIClassPopupVisibilityNone, &MIClassPopupVisibilityText, &MIClassPopupVisibilityIcon}},
                  &TAFrameDiagram::MIClassPopupDisplayClick, &TAFrameDiagram::MIClassPopupParameterDisplayClick,
                  &TAFrameDiagram::MIClassPopupVisibilityClick);
  MIClassPopupDelete = Item(this, m, QStringLiteral("MIClassPopupDelete"), QStringLiteral("Lösche Klasse/Interface"), 1,
                            4, [this] { MIClassPopupDeleteClick(); });
  MIClassPopupCopyAsPicture =
      Item(this, m, QStringLiteral("MIClassPopupCopyAsPicture"), QStringLiteral("Als Bild kopieren"), 1, 5,
           [this] { MIClassPopupCopyAsPictureClick(); });
  // The point is stored before PopMenuClassPopup runs, so getPopMenuClass already answers for this
  // popup while the view prepares the menu.
  connect(PopMenuClass_, &QMenu::aboutToShow, this, [this] {
    // A popup from the canvas brings a new point. Otherwise a point that is still set is kept,
    // which lets the menu reopen for the same box after the mouse has moved.
    if (ClassMenuPoint.isNull() || OpenedByCanvas())
      ClassMenuPoint = CanvasPopupPoint();
    PopMenuClassPopup();
  });
  // A menu hides before the chosen item runs, and the item still needs the point.
  connect(PopMenuClass_, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] {
      // The menu may be open again by the time the timer fires, as after
      // MIClassPopupShowInheritedClick; clearing the point then would lose the box it belongs to.
      if (!PopMenuClass_->isVisible())
        ClassMenuPoint = QPoint();
    });
  });

  // ---- connection menu ----
  PopMenuConnection = new QMenu(this);
  PopMenuConnection->setObjectName(QStringLiteral("PopMenuConnection"));
  m = PopMenuConnection;
  // One table row: the field that receives the action, its object name and its caption.
  struct Kind {
    QAction **slot;
    const char *name, *caption;
  };
  // The row number serves as tag, as image index and as argument of MIConnectionClick.
  // "Aggregation" in row 3 has tag 3 and image 3 and ends in DoConnection(3), so moving a row
  // changes what its item does.
  const Kind kinds[] = {
      {&MIConnectionAssoziation, "MIConnectionAssoziation", "Assoziation ungerichtet"},
      {&MIConnectionAssoziationArrow, "MIConnectionAssoziationArrow", "Assoziation gerichtet"},
      {&MIConnectionAssoziationBidirectional, "MIConnectionAssoziationBidirectional", "Assoziation bidirektional"},
      {&MIConnectionAggregation, "MIConnectionAggregation", "Aggregation"},
      {&MIConnectionAggregationArrow, "MIConnectionAggregationArrow", "Aggregation mit Pfeil"},
      {&MIConnectionComposition, "MIConnectionComposition", "Komposition"},
      {&MIConnectionCompositionArrow, "MIConnectionCompositionArrow", "Komposition mit Pfeil"},
      {&MIConnectionInheritance, "MIConnectionInheritance", "Vererbung"},
      {&MIConnectionImplements, "MIConnectionImplements", "Implementiert"},
      {&MIConnectionInstanceOf, "MIConnectionInstanceOf", "Exemplar von"}};
  // The bound has to match the number of rows; a row added to the table without raising it would
  // leave its field unset.
  for (int i = 0; i < 10; ++i)
    *kinds[i].slot = Item(this, m, QString::fromLatin1(kinds[i].name), QString::fromUtf8(kinds[i].caption), i, i,
                          [this, i] { MIConnectionClick(i); });
  m->addSeparator()->setObjectName(QStringLiteral("N3"));
  // This title is replaced by the constructor of TAFrameRtfdDiagram and again by SetLanguage when
  // it finds a text.
  MIConnectionRecursiv =
      SubMenu(this, m, QStringLiteral("MIConnectionRecursiv"), QStringLiteral("Rekursive Beziehung"), 0, 13);
  const Kind corners[] = {{&MIConnectionUpperRight, "MIConnectionUpperRight", "Rechts oben"},
                          {&MIConnectionUpperLeft, "MIConnectionUpperLeft", "Links oben"},
                          {&MIConnectionLowerLeft, "MIConnectionLowerLeft", "Links unten"},
                          {&MIConnectionLowerright, "MIConnectionLowerright", "Rechts unten"}};
  // The corners are numbered from 1, counter-clockwise: upper right 1, upper left 2, lower left 3,
  // lower right 4.
  for (int i = 0; i < 4; ++i)
    *corners[i].slot = Item(this, MIConnectionRecursiv, QString::fromLatin1(corners[i].name),
                            QString::fromUtf8(corners[i].caption), i + 1, -1, [this, i] { MISetRecursiv(i + 1); });
  // Tags 10 to 12 go on from the ten kinds above, so one handler serves them all. The image no
  // longer equals the tag from here on: this item has tag 10 and image 12.
  MIConnectionMultiplicity = Item(this, m, QStringLiteral("MIConnectionMultiplicity"), QStringLiteral("Multiplizität"),
                                  10, 12, [this] { MIConnectionClick(10); });
  MIConnectionTurn = Item(this, m, QStringLiteral("MIConnectionTurn"), QStringLiteral("Umdrehen"), 11, 10,
                          [this] { MIConnectionClick(11); });
  MIConnectionDelete = Item(this, m, QStringLiteral("MIConnectionDelete"), QStringLiteral("Löschen"), 12, 11,
                            [this] { MIConnectionClick(12); });
  // Same rule as in the class menu: a press on the canvas sets a new point, otherwise one still
  // set is kept. MISetRecursiv reads it later.
  connect(PopMenuConnection, &QMenu::aboutToShow, this, [this] {
    if (ConnectionMenuPoint.isNull() || OpenedByCanvas())
      ConnectionMenuPoint = CanvasPopupPoint();
    PopMenuConnectionPopup();
  });
  // The reset waits for the event loop, as in the class menu, so that MISetRecursiv still finds
  // the point.
  connect(PopMenuConnection, &QMenu::aboutToHide, this, [this] {
    QTimer::singleShot(0, this, [this] {
      if (!PopMenuConnection->isVisible())
        ConnectionMenuPoint = QPoint();
    });
  });

  // ---- align menu ----
  PopupMenuAlign = new QMenu(this);
  PopupMenuAlign->setObjectName(QStringLiteral("PopupMenuAlign"));
  m = PopupMenuAlign;
  // Tags count from 1 but images from 0: "Oben" at i = 3 has tag 4 and image 3.
  const Kind aligns[] = {{&MIPopupLeft, "MIPopupLeft", "Links"},     {&MIPopupCentered, "MIPopupCentered", "Zentriert"},
                         {&MIPopupRight, "MIPopupRight", "Rechts"},  {&MIPopupTop, "MIPopupTop", "Oben"},
                         {&MIPopupMiddle, "MIPopupMiddle", "Mitte"}, {&MIPopupBottom, "MIPopupBottom", "Unten"}};
  for (int i = 0; i < 6; ++i) {
    // Parts the three horizontal alignments from the three vertical ones.
    if (i == 3)
      m->addSeparator()->setObjectName(QStringLiteral("N2"));
    *aligns[i].slot = Item(this, m, QString::fromLatin1(aligns[i].name), QString::fromUtf8(aligns[i].caption), i + 1, i,
                           [this, i] { MIPopupAlignClick(i + 1); });
  }

  // ---- window menu ----
  PopupMenuWindow = new QMenu(this);
  PopupMenuWindow->setObjectName(QStringLiteral("PopupMenuWindow"));
  m = PopupMenuWindow;
  MIWindowPopupNewClass = Item(this, m, QStringLiteral("MIWindowPopupNewClass"), QStringLiteral("Neue Klasse"), 0, 1,
                               [this] { MIWindowPopupNewClassClick(); });
  MIWindowPopupOpenClass = Item(this, m, QStringLiteral("MIWindowPopupOpenClass"), QStringLiteral("Klasse öffnen"), 0,
                                2, [this] { MIWindowPopupOpenClassClick(); });
  MIWindowPopupClassInsert = Item(this, m, QStringLiteral("MIWindowPopupClassInsert"),
                                  QStringLiteral("Klasse einfügen"), 0, 3, [this] { MIWindowPopupClassInsertClick(); });
  MIWindowPopupNewComment = Item(this, m, QStringLiteral("MIWindowPopupNewComment"), QStringLiteral("Neuer Kommentar"),
                                 0, 9, [this] { MIWindowPopupNewCommentClick(); });
  MIWindowPopupNewLayout = Item(this, m, QStringLiteral("MIWindowPopupNewLayout"), QStringLiteral("Neu layouten"), 0,
                                10, [this] { MIWindowPopupNewLayoutClick(); });
  MIWindowPopupRefresh = Item(this, m, QStringLiteral("MIWindowPopupRefresh"), QStringLiteral("Aktualisieren"), 0, 11,
                              [this] { MIWindowPopupRefreshClick(); });
  // Goes to the document host as a command instead of to the diagram, so it needs no test of
  // Diagram. The image -1 leaves it without an icon.
  MIWindowPopupCreateSequencediagram =
      Item(this, m, QStringLiteral("MIWindowPopupCreateSequencediagram"), QStringLiteral("Erzeuge Sequenzdiagramm"), 0,
           -1, [] { DocumentHost()->TriggerCommand(UMLCommand::CreateSequencediagram); });
  // Same submenus as in the class menu, filled into the window menu's own fields. Their handlers
  // call the diagram without naming a box.
  DisplaySubmenus(this, m, QStringLiteral("MIWindowPopup"), QStringLiteral("Attribute und Methoden"), 0,
                  {&MIWindowPopupDisplay,
                   MIWindowPopupDisplayN,
                   &MIWindowPopupParameter,
                   MIWindowPopupParameterDisplayN,
                   &MIWindowPopupVisibility,
                   {&MIWindowPopupVisibilityNone, &MIWindowPopupVisibilityText, &MIWindowPopupVisibilityIcon}},
                  &TAFrameDiagram::MIWindowPopupDisplayClick, &TAFrameDiagram::MIWindowPopupParameterDisplayClick,
                  &TAFrameDiagram::MIWindowPopupVisibilityClick);
  MIWindowsPopupConfiguration =
      Item(this, m, QStringLiteral("MIWindowsPopupConfiguration"), QStringLiteral("Konfiguration"), 0, 13,
           [this] { MIWindowsPopupConfigurationClick(); });
}

// Gives null both for no diagram and for a diagram of another class, so callers need a single test
// before using what TRtfdDiagram alone offers.
TRtfdDiagram *TAFrameDiagram::Rtfd() const { return dynamic_cast<TRtfdDiagram *>(Diagram); }

// Without a diagram the configured UML font stands in.
QFont TAFrameDiagram::DiagramFont() { return Diagram ? Diagram->GetFont() : UMLConfig::UMLFont(); }

TModelEntity *TAFrameDiagram::ShownPackage() { return Diagram ? Diagram->Package() : nullptr; }

// A null point, which for QPoint means (0, 0), counts as "not opened by the canvas". The panel may
// also be absent, with the same result.
bool TAFrameDiagram::OpenedByCanvas() const {
  TKivConnectPanel *panel = Diagram ? Diagram->GetPanel() : nullptr;
  return panel && !panel->PopupPoint.isNull();
}

// The result is in screen coordinates in both cases, as getPopMenuClass expects when it maps the
// stored point into the panel.
QPoint TAFrameDiagram::CanvasPopupPoint() const {
  TKivConnectPanel *panel = Diagram ? Diagram->GetPanel() : nullptr;
  return panel && !panel->PopupPoint.isNull() ? panel->PopupPoint : QCursor::pos();
}

// Works from the stored point, not from the present mouse position, which has moved on to the menu
// item by the time a handler runs. Without a panel or a stored point there is no box.
QWidget *TAFrameDiagram::getPopMenuClass() const {
  TKivConnectPanel *panel = Diagram ? Diagram->GetPanel() : nullptr;
  if (!panel || ClassMenuPoint.isNull())
    return nullptr;
  // childAt finds the innermost widget, perhaps a part inside a box, so the loop climbs through
  // the parents until the panel knows one as managed. Over empty canvas childAt gives null and the
  // loop does not start.
  for (QWidget *w = panel->childAt(panel->mapFromGlobal(ClassMenuPoint)); w && w != panel; w = w->parentWidget())
    if (panel->FindManagedControl(w))
      return w;
  return nullptr;
}

// Each menu draws from its own image list, so the same index stands for different pictures in
// different menus. The align menu takes the light images in both styles.
void TAFrameDiagram::ChangeStyle(bool dark) {
  SetIcons(PopMenuClass_, TUMLImageList::UML, dark);
  SetIcons(PopMenuConnection, TUMLImageList::Assoziationen, dark);
  SetIcons(PopupMenuAlign, TUMLImageList::Align, false);
  SetIcons(PopupMenuWindow, TUMLImageList::UMLToolbar, dark);
}

// Works in three steps: captions of single items, texts kept in fields, then the display submenus
// from the configuration section. The last step can overwrite captions set by the first.
void TAFrameDiagram::SetLanguage(const StringList &Language) {
  // A submenu is listed through its menuAction, whose text is the submenu's title. The first and
  // last display entries of the class menu get a text here too, which a complete item list
  // replaces further down.
  const std::pair<QAction *, const char *> items[] = {
      {MIClassPopupClassEdit, "LNGClassEdit"},
      {MIClassPopupInterfaceEdit, "LNGInterfaceEdit"},
      {MIClassPopupConnect->menuAction(), "LNGConnect"},
      {MIClassPopupSelectAssociation, "LNGSelectAssociation"},
      {MIClassPopupOpenSource, "LNGOpenCode"},
      {MIClassPopupOpenClass->menuAction(), "LNGOpenClass"},
      {MIClassPopupNewComment, "LNGNewComment"},
      {MIClassPopupDisplayN[0], "LNGHideAll"},
      {MIClassPopupDisplayN[4], "LNGShowAll"},
      {MIClassPopupCopyAsPicture, "LNGPopupCopy"},
      {MIConnectionAssoziation, "LNGAssociation"},
      {MIConnectionAssoziationArrow, "LNGAssociationDirected"},
      {MIConnectionAssoziationBidirectional, "LNGAssociationBidirectional"},
      {MIConnectionAggregation, "LNGAggregation"},
      {MIConnectionAggregationArrow, "LNGAggregationArrow"},
      {MIConnectionComposition, "LNGComposition"},
      {MIConnectionCompositionArrow, "LNGCompositionArrow"},
      {MIConnectionInheritance, "LNGExtends"},
      {MIConnectionImplements, "LNGImplements"},
      {MIConnectionInstanceOf, "LNGInstanceOf"},
      {MIConnectionRecursiv->menuAction(), "LNGRecursivRelation"},
      {MIConnectionUpperRight, "LNGUpperRight"},
      {MIConnectionUpperLeft, "LNGUpperLeft"},
      {MIConnectionLowerLeft, "LNGLowerLeft"},
      {MIConnectionLowerright, "LNGLowerRight"},
      {MIConnectionMultiplicity, "LNGMultiplicity"},
      {MIConnectionTurn, "LNGTurn"},
      {MIConnectionDelete, "LNGDelete"},
      {MIPopupLeft, "LNGLeft"},
      {MIPopupCentered, "LNGCentered"},
      {MIPopupRight, "LNGRight"},
      {MIPopupTop, "LNGTop"},
      {MIPopupMiddle, "LNGMiddle"},
      {MIPopupBottom, "LNGBottom"},
      {MIWindowPopupNewClass, "LNGNewClass"},
      {MIWindowPopupOpenClass, "LNGOpenClass"},
      {MIWindowPopupClassInsert, "LNGClassInsert"},
      {MIWindowPopupNewComment, "LNGNewComment"},
      {MIWindowPopupNewLayout, "LNGNewLayout"},
      {MIWindowPopupRefresh, "LNGRefresh"},
      {MIWindowPopupCreateSequencediagram, "LNGCreateSequencediagram"},
      {MIWindowsPopupConfiguration, "LNGConfiguration"},
  };
  // A key without a value leads to an empty text, and Apply then decides whether the old caption
  // stays.
  for (const auto &[action, key] : items)
    Apply(action, Language, QString::fromLatin1(key));
  // German first, so that a language switched away from leaves none of its texts
  const struct {
    QString *field;
    const char *key, *german;
  } texts[] = {{&LNGDeleteClass, "LNGDeleteClass", "Lösche Klasse"},
               {&LNGDeleteInterface, "LNGDeleteInterface", "Lösche Interface"},
               {&LNGClassname, "LNGClassname", "Klassenname:"},
               {&LNGClassNotFound, "LNGClassNotFound", "Klasse %s nicht gefunden!"}};
  // These texts do not depend on what was there before: a key without a value puts the German text
  // back, so switching twice leaves no mixture.
  for (const auto &t : texts) {
    const QString v = Language.Values(QString::fromLatin1(t.key));
    *t.field = v.isEmpty() ? QString::fromUtf8(t.german) : v;
  }

  // The display submenus take the configuration dialog's texts.
  const StringList config = UMLConfig::LanguageSection(QStringLiteral("Configuration"));
  const auto value = [&config](const char *key) { return config.Values(QString::fromLatin1(key)); };
  // The window title is passed in, and the class menu follows it, although its German caption at
  // creation was a different one.
  ApplyTitles(MIWindowPopupDisplay, MIClassPopupDisplay, value("LAttributesAndMethods"));
  // Each n points to the first of five actions, and {n, n + 5} copies that range into the vector.
  // Both menus thus get the same texts in the same order.
  for (QAction *const *n : {MIClassPopupDisplayN, MIWindowPopupDisplayN})
    ApplyItems({n, n + 5}, value("RGAttributsMethodsDisplay.Items"));
  ApplyTitles(MIWindowPopupParameter, MIClassPopupParameter, value("RGParameterDisplay"));
  for (QAction *const *n : {MIClassPopupParameterDisplayN, MIWindowPopupParameterDisplayN})
    ApplyItems({n, n + 5}, value("RGParameterDisplay.Items"));
  ApplyTitles(MIWindowPopupVisibility, MIClassPopupVisibility, value("RGVisibilityDisplay"));
  // The actions are named in the order none, text, icon, which has to be the order of the texts in
  // the list.
  ApplyItems({MIClassPopupVisibilityNone, MIClassPopupVisibilityText, MIClassPopupVisibilityIcon},
             value("RGVisibilityDisplay.Items"));
  ApplyItems({MIWindowPopupVisibilityNone, MIWindowPopupVisibilityText, MIWindowPopupVisibilityIcon},
             value("RGVisibilityDisplay.Items"));
}

// ---- menu handlers ----

void TAFrameDiagram::PopMenuClassPopup() {
  // Called from aboutToShow, so the view can still adapt the items before the menu is visible.
  if (TRtfdDiagram *d = Rtfd())
    d->PopMenuClassPopup();
}

void TAFrameDiagram::PopMenuConnectionPopup() {
  if (TRtfdDiagram *d = Rtfd())
    d->PopMenuConnectionPopup();
}

// Serves the class item and the interface item alike. The box can be null when the menu was not
// opened over one.
void TAFrameDiagram::MIClassPopupClassEditClick() {
  if (Diagram)
    Diagram->ClassEditSelectedDiagramElements(getPopMenuClass());
}

// Needs the class-diagram view itself, so a diagram of another class ignores the command.
void TAFrameDiagram::MIClassPopupOpenSourceClick() {
  if (TRtfdDiagram *d = Rtfd())
    d->SourceEditSelectedDiagramElements(getPopMenuClass());
}

void TAFrameDiagram::MIClassPopupSelectAssociationClick() {
  if (Diagram)
    Diagram->SelectAssociation();
}

// Hands over the box under the menu, while the window menu's command for a new comment names none.
void TAFrameDiagram::MIClassPopupNewCommentClick() {
  if (TRtfdDiagram *d = Rtfd())
    d->AddCommentBoxTo(getPopMenuClass());
}

// Tag is a value from DisplayTags, from 4 for no members down to 0 for all of them.
void TAFrameDiagram::MIClassPopupDisplayClick(int Tag) {
  if (TRtfdDiagram *d = Rtfd())
    d->DoShowVisibilityFilter(getPopMenuClass(), Tag);
}

// Tag runs from 0 to 4, in the order of ParameterCaptions.
void TAFrameDiagram::MIClassPopupParameterDisplayClick(int Tag) {
  if (TRtfdDiagram *d = Rtfd())
    d->DoShowParameter(getPopMenuClass(), Tag);
}

// Tag is 2 for none, 1 for text and 0 for icon.
void TAFrameDiagram::MIClassPopupVisibilityClick(int Tag) {
  if (TRtfdDiagram *d = Rtfd())
    d->DoShowVisibility(getPopMenuClass(), Tag);
}

// Deletes the selected controls, not the box under the menu.
void TAFrameDiagram::MIClassPopupDeleteClick() {
  if (!Diagram)
    return;
  Diagram->DeleteSelectedControls();
  // The form is looked for two levels up, as the parent of the frame's parent. If the frame sits
  // elsewhere the cast gives null and the form's refresh and its file structure tree are left out.
  // Both come after the deletion so that they show the new state.
  if (auto *form = dynamic_cast<TFUMLForm *>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
    form->Refresh();
    form->CreateTVFileStructure();
  }
}

void TAFrameDiagram::MIClassPopupCopyAsPictureClick() {
  if (!Diagram)
    return;
  // The copy is made by the form's module; without a form or module the clipboard stays as it is.
  if (auto *form = dynamic_cast<TFUMLForm *>(parentWidget() ? parentWidget()->parentWidget() : nullptr))
    if (form->MainModul)
      form->MainModul->CopyDiagramClipboardActionExecute();
  // The selection may be cleared only after the copy, because CopyDiagramClipboardActionExecute
  // cuts the picture to the selected rectangle.
  if (Diagram && Diagram->GetPanel())
    Diagram->GetPanel()->ClearSelection(true);
}

// Opens the menu again after the change, so the user can go on with the same box.
void TAFrameDiagram::MIClassPopupShowInheritedClick() {
  if (TRtfdDiagram *d = Rtfd()) {
    d->ShowInheritedMethodsFromSystemClasses(getPopMenuClass(), true);
    // ClassMenuPoint is still set here, since its reset waits for the event loop. That reset then
    // finds the menu visible and leaves the point alone.
    PopMenuClass_->popup(ClassMenuPoint);
  }
}

// Counterpart of the method above, with the same reopening at the stored point.
void TAFrameDiagram::MIClassPopupHideInheritedClick() {
  if (TRtfdDiagram *d = Rtfd()) {
    d->ShowInheritedMethodsFromSystemClasses(getPopMenuClass(), false);
    PopMenuClass_->popup(ClassMenuPoint);
  }
}

// Tag 0 to 9 is the kind of connection in the order of the table in CreateMenus, 10 is
// multiplicity, 11 turns the connection round and 12 deletes it.
void TAFrameDiagram::MIConnectionClick(int Tag) {
  if (TRtfdDiagram *d = Rtfd())
    d->DoConnection(Tag);
}

// Tag is the corner from 1 to 4. The connection is passed on as the point where its menu opened,
// in screen coordinates.
void TAFrameDiagram::MISetRecursiv(int Tag) {
  if (TRtfdDiagram *d = Rtfd())
    d->SetRecursiv(ConnectionMenuPoint, Tag);
}

// Tag runs from 1 to 6: left, centred, right, top, middle, bottom.
void TAFrameDiagram::MIPopupAlignClick(int Tag) {
  if (TRtfdDiagram *d = Rtfd())
    d->DoAlign(Tag);
}

void TAFrameDiagram::MIWindowPopupNewClassClick() {
  if (TRtfdDiagram *d = Rtfd())
    d->NewClass();
}

void TAFrameDiagram::MIWindowPopupOpenClassClick() {
  if (TRtfdDiagram *d = Rtfd())
    d->OpenClassWithDialog();
}

// Calls the general diagram interface, so it does not depend on the class-diagram view.
void TAFrameDiagram::MIWindowPopupNewCommentClick() {
  if (Diagram)
    Diagram->AddCommentBox();
}

void TAFrameDiagram::MIWindowPopupNewLayoutClick() {
  if (Diagram)
    Diagram->DoLayout();
}

void TAFrameDiagram::MIWindowPopupRefreshClick() {
  if (Diagram)
    Diagram->RefreshDiagram();
}

void TAFrameDiagram::MIWindowPopupClassInsertClick() {
  if (TRtfdDiagram *d = Rtfd())
    d->InsertClassWithDialog();
}

// Takes the same values as the class menu's handler, 4 for none to 0 for all, but sets them on the
// diagram instead of a box.
void TAFrameDiagram::MIWindowPopupDisplayClick(int Tag) {
  if (Diagram)
    Diagram->SetVisibilityFilter(Tag);
}

void TAFrameDiagram::MIWindowPopupParameterDisplayClick(int Tag) {
  if (Diagram)
    Diagram->SetShowParameter(Tag);
}

// Despite the name of the call, Tag is no yes-or-no value: 2 shows none, 1 text and 0 icons.
void TAFrameDiagram::MIWindowPopupVisibilityClick(int Tag) {
  if (Diagram)
    Diagram->SetShowIcons(Tag);
}

// The dialog does not get the diagram, yet it opens only when there is one.
void TAFrameDiagram::MIWindowsPopupConfigurationClick() {
  if (Diagram)
    UMLConfig::ShowConfiguration();
}

// The base constructor has already built all menus when this body runs, so N1 and the submenu can
// be changed here. A null diagram is allowed and gives a frame without a model.
TAFrameRtfdDiagram::TAFrameRtfdDiagram(QWidget *aOwner, TDiagramIntegrator *aDiagram)
    : TAFrameDiagram(aOwner, aDiagram ? aDiagram->Model : nullptr) {
  setObjectName(QStringLiteral("AFrameRtfdDiagram"));
  Diagram = aDiagram;
  // Replaces the tag 1 that CreateMenus gave the separator, so Tag() no longer counts it with the
  // class menu's items.
  N1->setData(0);
  MIConnectionRecursiv->setTitle(QStringLiteral("Rekursiv"));
}
