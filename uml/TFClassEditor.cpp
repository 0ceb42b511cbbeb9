/*
 * Lets the user edit classes as a tree of nodes beside pages for the class, its attributes and its
 * methods. CreateTreeView binds the dialog to the source lines of one target, showing it loads the
 * modifiers and the known types, and done() drops all that belongs to this use. Input on a page
 * ends in BClassChangeClick, BAttributeChangeClick or BMethodChangeClick, some of it at once and
 * some on Enter or on leaving the field. Two flags keep handlers quiet while code fills the
 * controls: building_ for the tree and eventsEnabled_ for many of the page controls.
 */
#include "uml/TFClassEditor.h"

#include "config/Configured.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/TSettingsModel.h"
#include "config/store/WindowState.h"
#include "config/TRadioGroup.h"
#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "platform/StringList.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFClassEditorHelpers.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLConfig.h"
#include "util/Text.h"
#include "util/widgets/TDMImages.h"

#include "util/widgets/Controls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

using namespace ClassEditorHelpers;

TFClassEditor *FClassEditor = nullptr;

namespace {

// The types offered from the start; CollectTypes adds the classes of the open documents to the
// same combos.
const QStringList BaseTypes = {"boolean", "char", "double", "integer", "real", "String"};

// The tree that moves members when a node is dropped on another.
class TClassTree : public QTreeWidget {
public:
  explicit TClassTree(TFClassEditor *editor) : QTreeWidget(editor), editor_(editor) {}

protected:
  void dropEvent(QDropEvent *e) override {
    QTreeWidgetItem *target = itemAt(e->position().toPoint());
    QTreeWidgetItem *dragged = currentItem();
    // Reporting no move keeps the view from removing the dragged node itself once the drag ends.
    // The base class's dropEvent is not called either, so MoveNode alone decides what changes.
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    // Takes only nodes of this very tree, and only when they land on a different node; a drop on
    // empty space does nothing.
    if (e->source() == this && target && dragged && target != dragged)
      editor_->MoveNode(target, dragged);
  }

private:
  TFClassEditor *editor_;
};

// A class name reduced to its simple form: after "$" and the last ".", before "<".
QString SimpleName(QString name) {
  // The type arguments go first, so that a dot or "$" inside them is not mistaken for part of the
  // name: "a.Outer$Inner<b.T>" becomes "a.Outer$Inner" and then "Inner".
  name = TextBefore(name, u'<');
  if (const qsizetype d = name.lastIndexOf(u'$'); d >= 0)
    name = name.mid(d + 1);
  if (const qsizetype d = name.lastIndexOf(u'.'); d >= 0)
    name = name.mid(d + 1);
  return name;
}

QComboBox *MakeCombo(QWidget *parent, const char *name, bool sorted) {
  auto *c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  // Enter does not put typed text into the list; entries are added by code.
  c->setInsertPolicy(QComboBox::NoInsert);
  if (c->completer())
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  if (sorted)
    c->model()->sort(0);
  return c;
}

// A label for a field, which its accelerator focuses.
QLabel *BuddyLabel(QWidget *parent, const char *name, const QString &text, int x, int y, QWidget *buddy) {
  auto *l = new QLabel(text, parent);
  if (name)
    l->setObjectName(QString::fromLatin1(name));
  // The width of 90 is provisional, as FitLabels gives each label the width of its text.
  l->setGeometry(x, y, 90, 21);
  // FitLabels also finds the field of a label through its buddy; a label without one is neither
  // widened nor kept clear of its field.
  l->setBuddy(buddy);
  return l;
}

// A page's button, which Enter in a field does not press.
QPushButton *DialogButton(QWidget *parent, const char *name, int x, int y) {
  auto *b = new QPushButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setGeometry(x, y, 90, 25);
  b->setAutoDefault(false);
  return b;
}

// A small button of the parameter list.
QToolButton *SpeedButton(QWidget *parent, const char *name, const QString &text, int x, int y) {
  auto *b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(text);
  b->setGeometry(x, y, 24, 23);
  return b;
}

} // namespace

// ---------------------------------------------------------------- creation

TFClassEditor::TFClassEditor(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("UML-Class-Editor"));
  setWindowTitle(QStringLiteral("UML-Klassen-Editor"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(622, 442);
  // All later steps touch the controls, so they must exist first. SetLanguage fits the labels too,
  // but SetVistaFonts may change the font afterwards, hence the second fitting.
  CreateControls();
  SetLanguage();
  Configured::SetVistaFonts(this);
  FitLabels(); // in the font the window shows
  ChangeStyle();
}

TFClassEditor::~TFClassEditor() {
  if (FClassEditor == this)
    FClassEditor = nullptr;
}

// The order matters: the pages need PageControl, and binding needs both the buttons and the
// actions. The connections come after all controls, so presetting values and adding the first tab
// reach no handler.
void TFClassEditor::CreateControls() {
  CreateActions();
  CreateTreeAndPages();
  CreateClassPage();
  CreateAttributesPage();
  CreateMethodsPage();
  BindButtonsToActions();
  ConnectClassPage();
  ConnectAttributesPage();
  ConnectMethodsPage();
  ConnectCombos();
  ConnectParameters();
  CreateTimer();
}

// The actions with their shortcuts; the pages' buttons trigger them.
void TFClassEditor::CreateActions() {
  const auto action = [this](const char *name, const QString &text, const char *key) {
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    // A shortcut works only while its action belongs to a widget; adding it to the dialog makes it
    // work on each page.
    addAction(a);
    return a;
  };
  // The keys follow the German captions, so Ctrl+S closes the editor (Schließen) and Ctrl+L
  // deletes (Löschen).
  ActionNew = action("ActionNew", QStringLiteral("&Neu"), "Ctrl+N");
  ActionDelete = action("ActionDelete", QStringLiteral("&Löschen"), "Ctrl+L");
  ActionClose = action("ActionClose", QStringLiteral("&Schließen"), "Ctrl+S");
  ActionInterface = action("ActionInterface", QStringLiteral("&Interface"), "Ctrl+I");
  ActionApply = action("ActionApply", QStringLiteral("&Übernehmen"), "Ctrl+U");
}

// The class's tree on the left and the pages beside it.
void TFClassEditor::CreateTreeAndPages() {
  LClass = new QLabel(QStringLiteral("Klasse"), this);
  LClass->setObjectName(QStringLiteral("LClass"));
  LClass->setGeometry(8, 4, 200, 17);
  TreeView = new TClassTree(this);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setGeometry(8, 22, 240, 410);
  TreeView->setHeaderHidden(true);
  // Nodes are not edited in place; their texts change through the pages.
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setDragEnabled(true);
  TreeView->setAcceptDrops(true);
  TreeView->setDropIndicatorShown(true);
  TreeView->setDragDropMode(QAbstractItemView::InternalMove);
  // The selection stays visible when the tree has no focus.
  KeepSelectionVisible(TreeView);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  PageControl->setGeometry(256, 8, 358, 426);
}

// The class page: name, base class, interfaces, abstract.
void TFClassEditor::CreateClassPage() {
  TSClass = new QWidget;
  TSClass->setObjectName(QStringLiteral("TSClass"));
  PageControl->addTab(TSClass, QStringLiteral("&Klasse"));
  EClass = new QLineEdit(TSClass);
  EClass->setObjectName(QStringLiteral("EClass"));
  EClass->setGeometry(110, 16, 230, 23);
  BuddyLabel(TSClass, "LClassName", QStringLiteral("Name"), 8, 17, EClass);
  EExtends = new QLineEdit(TSClass);
  EExtends->setObjectName(QStringLiteral("EExtends"));
  EExtends->setGeometry(110, 48, 230, 23);
  BuddyLabel(TSClass, "LExtends", QStringLiteral("Abgeleitet von"), 8, 49, EExtends);
  EImplements = new QLineEdit(TSClass);
  EImplements->setObjectName(QStringLiteral("EImplements"));
  EImplements->setGeometry(110, 80, 230, 23);
  LImplements = BuddyLabel(TSClass, "LImplements", QStringLiteral("Implementiert"), 8, 81, EImplements);
  CBKlasseAbstract = new QCheckBox(QStringLiteral("abstract"), TSClass);
  CBKlasseAbstract->setObjectName(QStringLiteral("CBKlasseAbstract"));
  CBKlasseAbstract->setGeometry(110, 112, 150, 21);
  BClassApply = DialogButton(TSClass, "BClassApply", 8, 360);
  BInterface = DialogButton(TSClass, "BInterface", 128, 360);
  BClassClose = DialogButton(TSClass, "BClassClose", 248, 360);
}

// The attributes page: visibility, the get and set methods, name, type and value.
void TFClassEditor::CreateAttributesPage() {
  TSAttributes = new QWidget;
  TSAttributes->setObjectName(QStringLiteral("TSAttributes"));
  PageControl->addTab(TSAttributes, QStringLiteral("&Attribute"));
  RGAttributeAccess = new TRadioGroup(TSAttributes);
  RGAttributeAccess->setObjectName(QStringLiteral("RGAttributeAccess"));
  RGAttributeAccess->setTitle(QStringLiteral(" Sichtbarkeit"));
  RGAttributeAccess->setItems({"private", "protected", "public"});
  RGAttributeAccess->setItemIndex(0);
  RGAttributeAccess->setGeometry(8, 8, 160, 105);
  GBAttributeOptions = new QGroupBox(QStringLiteral(" Optionen "), TSAttributes);
  GBAttributeOptions->setObjectName(QStringLiteral("GBAttributeOptions"));
  GBAttributeOptions->setGeometry(180, 8, 160, 105);
  CBgetMethod = new QCheckBox(QStringLiteral("get-Methode"), GBAttributeOptions);
  CBgetMethod->setObjectName(QStringLiteral("CBgetMethod"));
  CBgetMethod->setGeometry(10, 24, 140, 21);
  CBgetMethod->setChecked(true);
  CBsetMethod = new QCheckBox(QStringLiteral("set-Methode"), GBAttributeOptions);
  CBsetMethod->setObjectName(QStringLiteral("CBsetMethod"));
  CBsetMethod->setGeometry(10, 52, 140, 21);
  CBsetMethod->setChecked(true);
  EAttributeName = new QLineEdit(TSAttributes);
  EAttributeName->setObjectName(QStringLiteral("EAttributeName"));
  EAttributeName->setGeometry(110, 130, 230, 23);
  BuddyLabel(TSAttributes, "LAttributeName", QStringLiteral("Name"), 8, 131, EAttributeName);
  CBAttributeType = MakeCombo(TSAttributes, "CBAttributeType", true);
  CBAttributeType->setGeometry(110, 162, 230, 23);
  CBAttributeType->addItems(QStringList{QString()} + BaseTypes);
  // The first entry added to an empty combo becomes the current one; -1 starts without a choice.
  CBAttributeType->setCurrentIndex(-1);
  BuddyLabel(TSAttributes, "LAttributeType", QStringLiteral("Typ"), 8, 163, CBAttributeType);
  EAttributeValue = new QLineEdit(TSAttributes);
  EAttributeValue->setObjectName(QStringLiteral("EAttributeValue"));
  EAttributeValue->setGeometry(110, 194, 230, 23);
  BuddyLabel(TSAttributes, "LAttributeValue", QStringLiteral("Wert"), 8, 195, EAttributeValue);
  BAttributeNew = DialogButton(TSAttributes, "BAttributeNew", 8, 360);
  BAttributeApply = DialogButton(TSAttributes, "BAttributeApply", 90, 360);
  BAttributeDelete = DialogButton(TSAttributes, "BAttributeDelete", 172, 360);
  BAttributeClose = DialogButton(TSAttributes, "BAttributeClose", 254, 360);
  for (QPushButton *b : {BAttributeNew, BAttributeApply, BAttributeDelete, BAttributeClose})
    b->resize(80, 25);
}

// The methods page: kind, visibility, name and type; its parameters in a group of their own.
void TFClassEditor::CreateMethodsPage() {
  TSMethods = new QWidget;
  TSMethods->setObjectName(QStringLiteral("TSMethods"));
  PageControl->addTab(TSMethods, QStringLiteral("&Methoden"));
  RGMethodKind = new TRadioGroup(TSMethods);
  RGMethodKind->setObjectName(QStringLiteral("RGMethodKind"));
  RGMethodKind->setTitle(QStringLiteral(" Art "));
  // The function has to stay last: choosing a return type selects the last entry by the size of
  // the list. The stored RGMethodKind is an index into this list as well.
  RGMethodKind->setItems({"Konstruktor", "Prozedur", "Funktion"});
  RGMethodKind->setItemIndex(1);
  RGMethodKind->setGeometry(8, 4, 160, 105);
  RGMethodAccess = new TRadioGroup(TSMethods);
  RGMethodAccess->setObjectName(QStringLiteral("RGMethodAccess"));
  RGMethodAccess->setTitle(QStringLiteral(" Sichtbarkeit"));
  RGMethodAccess->setItems({"private", "protected", "public"});
  RGMethodAccess->setItemIndex(2);
  RGMethodAccess->setGeometry(180, 4, 160, 105);
  CBMethodname = MakeCombo(TSMethods, "CBMethodname", true);
  CBMethodname->setGeometry(60, 116, 280, 23);
  BuddyLabel(TSMethods, "LMethodName", QStringLiteral("Name"), 8, 117, CBMethodname);
  CBMethodType = MakeCombo(TSMethods, "CBMethodType", true);
  CBMethodType->setGeometry(60, 144, 280, 23);
  CBMethodType->addItems(BaseTypes);
  CBMethodType->setCurrentIndex(-1);
  BuddyLabel(TSMethods, "LMethodType", QStringLiteral("Typ"), 8, 145, CBMethodType);
  CreateParameters();
  BMethodNew = DialogButton(TSMethods, "BMethodNew", 8, 360);
  BMethodApply = DialogButton(TSMethods, "BMethodApply", 90, 360);
  BMethodDelete = DialogButton(TSMethods, "BMethodDelete", 172, 360);
  BMethodClose = DialogButton(TSMethods, "BMethodClose", 254, 360);
  for (QPushButton *b : {BMethodNew, BMethodApply, BMethodDelete, BMethodClose})
    b->resize(80, 25);
}

// The methods page's formal parameters: name and type, the list and its buttons.
void TFClassEditor::CreateParameters() {
  GRFormalParameters = new QGroupBox(QStringLiteral(" formale Parameter "), TSMethods);
  GRFormalParameters->setObjectName(QStringLiteral("GRFormalParameters"));
  GRFormalParameters->setGeometry(8, 172, 332, 180);
  CBParamName = MakeCombo(GRFormalParameters, "CBParamName", true);
  CBParamName->setGeometry(48, 20, 120, 23);
  BuddyLabel(GRFormalParameters, "LParamName", QStringLiteral("Name"), 6, 21, CBParamName)->resize(40, 21);
  CBParamType = MakeCombo(GRFormalParameters, "CBParamType", true);
  CBParamType->setGeometry(48, 48, 120, 23);
  CBParamType->addItems(BaseTypes);
  CBParamType->setCurrentIndex(-1);
  BuddyLabel(GRFormalParameters, "LParamType", QStringLiteral("Typ"), 6, 49, CBParamType)->resize(40, 21);
  SBRight = SpeedButton(GRFormalParameters, "SBRight", QStringLiteral(">"), 172, 20);
  SBLeft = SpeedButton(GRFormalParameters, "SBLeft", QStringLiteral("<"), 172, 48);
  LBParams = new QListWidget(GRFormalParameters);
  LBParams->setObjectName(QStringLiteral("LBParams"));
  LBParams->setGeometry(200, 20, 100, 110);
  // Several parameters can be selected at once, and SBDelete removes them together.
  LBParams->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LBParams->installEventFilter(this);
  SBUp = SpeedButton(GRFormalParameters, "SBUp", QStringLiteral("▲"), 304, 20);
  SBDelete = SpeedButton(GRFormalParameters, "SBDelete", QStringLiteral("✕"), 304, 62);
  SBDown = SpeedButton(GRFormalParameters, "SBDown", QStringLiteral("▼"), 304, 104);
  // Not sorted. While nothing is chosen it shows the prompt LNGParameter as its text, which its
  // handler must not take for a parameter.
  CBParameter = MakeCombo(GRFormalParameters, "CBParameter", false);
  CBParameter->setGeometry(6, 140, 162, 23);
  BParameterNew = DialogButton(GRFormalParameters, "BParameterNew", 176, 140);
  BParameterNew->setText(QStringLiteral("Neu"));
  BParameterNew->resize(70, 25);
  BParamDelete = DialogButton(GRFormalParameters, "BParamDelete", 252, 140);
  BParamDelete->setText(QStringLiteral("Löschen"));
  BParamDelete->resize(70, 25);
}

// Each page's buttons show their action's text and trigger it.
void TFClassEditor::BindButtonsToActions() {
  // Buttons run their actions instead of handlers of their own, so a click and the shortcut take
  // the same path.
  const auto bind = [](QPushButton *b, QAction *a) {
    b->setText(a->text());
    connect(b, &QPushButton::clicked, a, &QAction::trigger);
  };
  for (QPushButton *b : {BAttributeNew, BMethodNew})
    bind(b, ActionNew);
  for (QPushButton *b : {BAttributeDelete, BMethodDelete})
    bind(b, ActionDelete);
  for (QPushButton *b : {BClassClose, BAttributeClose, BMethodClose})
    bind(b, ActionClose);
  for (QPushButton *b : {BClassApply, BAttributeApply, BMethodApply})
    bind(b, ActionApply);
  bind(BInterface, ActionInterface);
  connect(ActionClose, &QAction::triggered, this, [this] { done(QDialog::Accepted); });
  connect(ActionNew, &QAction::triggered, this, &TFClassEditor::ActionNewExecute);
  connect(ActionDelete, &QAction::triggered, this, &TFClassEditor::ActionDeleteExecute);
  connect(ActionInterface, &QAction::triggered, this, &TFClassEditor::ActionInterfaceExecute);
  // One action serves all three pages and applies the one in front. After an attribute or a method
  // it goes on to a new one, so several members can be entered in a row; the class page stays as
  // it is.
  connect(ActionApply, &QAction::triggered, this, [this] {
    if (PageControl->currentWidget() == TSClass) {
      BClassChangeClick();
    } else if (PageControl->currentWidget() == TSAttributes) {
      BAttributeChangeClick();
      ActionNewExecute();
    } else {
      BMethodChangeClick();
      ActionNewExecute();
    }
  });
}

// The tree, the pages and the class page apply what is changed.
void TFClassEditor::ConnectClassPage() {
  // Clearing or rebuilding the tree changes the current node as well; building_ keeps those
  // changes from being taken for the user's choice.
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
    if (!building_)
      TreeViewChange();
  });
  connect(PageControl, &QTabWidget::currentChanged, this, &TFClassEditor::PageChanged);
  // These two apply with each keystroke. textEdited reports typing only, so filling the fields
  // from code starts nothing.
  for (QLineEdit *e : {EExtends, EImplements})
    connect(e, &QLineEdit::textEdited, this, [this] {
      BClassApply->setEnabled(true);
      if (eventsEnabled_ && !ReadOnly())
        BClassChangeClick();
    });
  // A new name applies once it is typed: renaming through every prefix on the way would merge
  // the class with other identifiers that happen to equal one of them.
  connect(EClass, &QLineEdit::textEdited, this, [this] { BClassApply->setEnabled(true); });
  connect(EClass, &QLineEdit::editingFinished, this, [this] {
    // editingFinished comes on Enter and again when the focus leaves, even if nothing was typed.
    // The modified flag tells a real change, and clearing it before the apply keeps the next
    // signal from applying the same name again.
    if (eventsEnabled_ && !ReadOnly() && EClass->isModified() && PageControl->currentWidget() == TSClass) {
      EClass->setModified(false);
      BClassChangeClick();
    }
  });
  connect(CBKlasseAbstract, &QCheckBox::clicked, this, [this] {
    BClassApply->setEnabled(true);
    if (eventsEnabled_ && !ReadOnly())
      BClassChangeClick();
  });
}

// The attributes page applies what is changed.
void TFClassEditor::ConnectAttributesPage() {
  connect(RGAttributeAccess, &TRadioGroup::clicked, this, [this] {
    if (eventsEnabled_ && !ReadOnly())
      BAttributeChangeClick();
  });
  for (QCheckBox *c : {CBgetMethod, CBsetMethod})
    connect(c, &QCheckBox::clicked, this, [this] {
      if (eventsEnabled_ && !ReadOnly())
        BAttributeChangeClick();
    });
  // Typing a name applies nothing by itself; it enables the button, and only once a type is there
  // too.
  connect(EAttributeName, &QLineEdit::textEdited, this, [this] {
    if (!CBAttributeType->currentText().isEmpty())
      BAttributeApply->setEnabled(true);
    ShowMandatoryFields();
  });
  // Enter leads through the page: from the name to the type, from the value to BAttributeNew. With
  // a type already given, the name is applied on the way.
  connect(EAttributeName, &QLineEdit::returnPressed, this, [this] {
    if (!CBAttributeType->currentText().isEmpty())
      BAttributeChangeClick();
    CBAttributeType->setFocus();
  });
  connect(EAttributeValue, &QLineEdit::textEdited, this, [this] { BAttributeApply->setEnabled(true); });
  connect(EAttributeValue, &QLineEdit::returnPressed, this, [this] {
    BAttributeChangeClick();
    BAttributeNew->setFocus();
  });
  // Leaving the value by Tab or the mouse applies it as well, provided it was typed and the
  // attributes page is still in front.
  connect(EAttributeValue, &QLineEdit::editingFinished, this, [this] {
    if (!building_ && !ReadOnly() && PageControl->currentWidget() == TSAttributes && EAttributeValue->isModified()) {
      EAttributeValue->setModified(false);
      BAttributeChangeClick();
    }
  });
  connect(CBAttributeType, &QComboBox::activated, this, [this] {
    // While ComboBoxInvalid is set, a choice in any of these combos is dropped; each activated
    // handler asks for it first.
    if (ComboBoxInvalid)
      return;
    BAttributeApply->setEnabled(true);
    QTreeWidgetItem *n = TreeView->currentItem();
    // Builds the text the attribute's node would show, such as "count: integer = 5", or "count:
    // integer" for a blank value. Only when the current node is an attribute with a different text
    // is there something to apply.
    QString text = EAttributeName->text() + QStringLiteral(": ") + CBAttributeType->currentText();
    if (!Trim(EAttributeValue->text()).isEmpty())
      text += QStringLiteral(" = ") + EAttributeValue->text();
    if (n && n->text(0) != text && KindOf(n) == nkAttribute)
      BAttributeChangeClick();
    EAttributeValue->setFocus();
  });
}

// The methods page applies what is changed.
void TFClassEditor::ConnectMethodsPage() {
  connect(RGMethodKind, &TRadioGroup::clicked, this, [this] {
    // Runs even when nothing may be applied, so that the type field fits the kind shown.
    EnableMethodType();
    if (eventsEnabled_ && !ReadOnly())
      BMethodChangeClick();
  });
  connect(RGMethodAccess, &TRadioGroup::clicked, this, [this] {
    if (eventsEnabled_ && !ReadOnly())
      BMethodChangeClick();
  });
  connect(CBMethodname, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    AddOnce(CBMethodname, CBMethodname->currentText());
    // A constructor (0) or a procedure (1) is complete with its name. A function (2) waits until
    // its type is chosen.
    if (!CBMethodname->currentText().isEmpty() && RGMethodKind->ItemIndex() < 2)
      BMethodChangeClick();
    CBMethodType->setFocus();
  });
  // Choosing a return type turns the method into a function, whatever kind was set before. It is
  // applied only if the name is there too; the focus then moves on to the parameters.
  connect(CBMethodType, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    RGMethodKind->setItemIndex(RGMethodKind->Items().size() - 1); // function
    EnableMethodType();
    BMethodApply->setEnabled(true);
    if (!CBMethodname->currentText().isEmpty() && !CBMethodType->currentText().isEmpty())
      BMethodChangeClick();
    CBParamName->setFocus();
  });
}

// Typing in a combo applies nothing until Enter or a choice from its list.
void TFClassEditor::ConnectCombos() {
  for (QComboBox *c : {CBAttributeType, CBMethodType, CBParamType, CBMethodname, CBParamName, CBParameter}) {
    // Typed keys reach the combo's line edit when it has the focus.
    c->installEventFilter(this);
    c->lineEdit()->installEventFilter(this);
    connect(c, &QComboBox::editTextChanged, this, [this] { ShowMandatoryFields(); });
  }
}

// The parameters: taken from name and type, moved, removed.
void TFClassEditor::ConnectParameters() {
  connect(CBParamName, &QComboBox::activated, this, [this] {
    if (!ComboBoxInvalid)
      ParamNameSelected();
  });
  connect(CBParamType, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    // A parameter needs both parts; with one of them missing, the choice only moves the focus.
    if (!CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty())
      BMethodChangeClick();
    BParameterNew->setFocus();
  });
  connect(CBParameter, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    const QString p = CBParameter->currentText();
    // The prompt and an empty text are no parameters, and one that is in the list already is not
    // added a second time.
    if (p != LNGParameter && !p.isEmpty() && LBParams->findItems(p, Qt::MatchExactly).isEmpty()) {
      LBParams->addItem(p);
      BMethodChangeClick();
    }
  });
  connect(BParameterNew, &QPushButton::clicked, this, [this] { AddParameter(true); });
  connect(BParamDelete, &QPushButton::clicked, this, [this] {
    // Discards the parameter being entered; the entries of the list are left alone. The fields are
    // emptied before the apply, so it no longer finds them.
    CBParamName->setCurrentText(QString());
    CBParamType->setCurrentText(QString());
    BMethodChangeClick();
  });
  connect(SBRight, &QToolButton::clicked, this, [this] { AddParameter(false); });
  connect(SBLeft, &QToolButton::clicked, this, [this] {
    QListWidgetItem *i = LBParams->currentItem();
    // An entry goes back into the fields only if both are empty; otherwise it would overwrite a
    // parameter being typed.
    if (!i || !CBParamName->currentText().isEmpty() || !CBParamType->currentText().isEmpty())
      return;
    const QString entry = i->text();
    // Splits "x: integer" at index 1 into "x" and, two characters further on, "integer". An entry
    // without ": " goes whole into the name.
    const qsizetype p = entry.indexOf(QLatin1String(": "));
    CBParamName->setCurrentText(p < 0 ? entry : entry.left(p));
    CBParamType->setCurrentText(p < 0 ? QString() : entry.mid(p + 2));
    // takeItem only detaches the entry and leaves its ownership to the caller, so it is deleted
    // here. Unlike moving or deleting, this step applies nothing.
    delete LBParams->takeItem(LBParams->row(i));
  });
  const auto swap = [this](int delta) {
    // Without a current row the index is -1; that and a neighbour past either end leave the list
    // unchanged and apply nothing.
    const int row = LBParams->currentRow(), other = row + delta;
    if (row < 0 || other < 0 || other >= LBParams->count())
      return;
    // Between takeItem and insertItem the entry belongs to nobody; nothing may return in between.
    QListWidgetItem *item = LBParams->takeItem(row);
    LBParams->insertItem(other, item);
    LBParams->setCurrentRow(other);
    BMethodChangeClick();
  };
  connect(SBUp, &QToolButton::clicked, this, [swap] { swap(-1); });
  connect(SBDown, &QToolButton::clicked, this, [swap] { swap(1); });
  connect(SBDelete, &QToolButton::clicked, this, [this] {
    // Noted first, because deleting the entries moves the current row. With three entries and the
    // last (row 2) deleted, two remain and min(2, 1) selects row 1, so repeated clicks keep
    // working.
    const int row = LBParams->currentRow();
    qDeleteAll(LBParams->selectedItems());
    BMethodChangeClick();
    if (LBParams->count() > 0)
      LBParams->setCurrentRow(qMin(row, LBParams->count() - 1));
  });
}

// The timer that puts the cursor into a new attribute's name.
void TFClassEditor::CreateTimer() {
  Timer1 = new QTimer(this);
  // Fires once for each start; a repeating timer would pull the focus back into the name while the
  // user works elsewhere.
  Timer1->setSingleShot(true);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] {
    EAttributeName->setFocus();
    EAttributeName->setCursorPosition(1);
  });
}

void TFClassEditor::SetLanguage() {
  UMLConfig::SetLanguageInForm(QStringLiteral("UML-Class-Editor"), this);
  const StringList &texts = UMLConfig::LanguageTexts();
  // A key that the language file lacks, or has empty, falls back to the German text given here.
  const auto text = [&texts](const char *key, const char *german) {
    const QString v = texts.Values(QString::fromLatin1(key));
    return v.isEmpty() ? QString::fromUtf8(german) : v;
  };
  LNGAttributes = text("LNGAttributes", "Attribute");
  LNGMethods = text("LNGMethods", "Methoden");
  LNGClass = text("LNGClass", "Klasse");
  LNGInterface = text("LNGInterface", "Interface");
  LNGParameter = text("LNGParameter", "Attribut wählen");
  LNGMethodHasSourceCode = text("LNGMethodHasSourceCode", "Die Methode %s enthält Quellcode.");
  LNGDeleteMethod = text("LNGDeleteMethod", "Methode samt Quellcode löschen?");
  LNGSet = text("LNGSet", "set");
  LNGGet = text("LNGGet", "get");
  LNGAlreadyExists = text("LNGAlreadyExists", "%s existiert schon");
  LNGFieldValue = text("LNGFieldValue", "%s ist ein Feld. Pascal erlaubt in der Deklaration eines Feldes keinen "
                                        "Anfangswert; das Feld wurde ohne Wert geschrieben. Weise den Wert im "
                                        "Konstruktor zu.");
  // The buttons carry their actions' captions.
  for (QPushButton *b : {BAttributeNew, BMethodNew})
    b->setText(ActionNew->text());
  for (QPushButton *b : {BAttributeDelete, BMethodDelete})
    b->setText(ActionDelete->text());
  for (QPushButton *b : {BClassClose, BAttributeClose, BMethodClose})
    b->setText(ActionClose->text());
  for (QPushButton *b : {BClassApply, BAttributeApply, BMethodApply})
    b->setText(ActionApply->text());
  // The groups' full lists, as the language gives them, for the switch between the modes.
  if (IsClass || RGMethodKindValues.isEmpty()) {
    // The lists are stored while the groups show those of a class, or when none have been stored
    // yet. Storing them in interface mode would replace the class's lists with what that mode
    // shows.
    RGMethodAccessValues = RGMethodAccess->Items().join(QLatin1Char('\n'));
    RGMethodKindValues = RGMethodKind->Items().join(QLatin1Char('\n'));
  }
  // Comes after the lists are stored, as it puts the groups into the present mode.
  SetClassOrInterface(IsClass);
  // Puts the prompt back in the language just loaded; the combo's handler compares with the same
  // LNGParameter.
  CBParameter->setCurrentText(LNGParameter);
  FitLabels();
}

// Every label as wide as its text in the language shown; where that reaches its field, the field
// starts after it and keeps its right edge, and so do the fields below and above it that were
// designed to start at the same place, so that they stay one column. Each time from the designed
// places, so that a shorter language gives the room back.
void TFClassEditor::FitLabels() {
  // gap is the space between a label and its field, narrowest the width a field keeps however long
  // its label is.
  constexpr int gap = 4, narrowest = 40;
  struct Pair {
    QLabel *label;
    QWidget *field;
  };
  QList<Pair> pairs;
  // Fields with the same parent and the same designed left edge form a column, and the longest
  // label of a column decides for all of it. That is why the fields are placed in a second loop,
  // when each label has been measured.
  QHash<std::pair<QWidget *, int>, int> columnStart; // (parent, designed left) to the left needed
  for (QLabel *l : findChildren<QLabel *>()) {
    QWidget *field = l->buddy();
    // Positions can be compared only within one parent, so other pairs are left alone.
    if (!field || field->parentWidget() != l->parentWidget())
      continue;
    if (!l->property("designed").isValid()) {
      // The first call stores the designed places in the widgets themselves. Later calls measure
      // from these and not from the results of the call before, or the fields would shrink a
      // little with each language.
      l->setProperty("designed", l->geometry());
      field->setProperty("designed", field->geometry());
    }
    const QRect label = l->property("designed").toRect(), designed = field->property("designed").toRect();
    l->setGeometry(label.left(), label.top(), l->sizeHint().width(), label.height());
    int &start = columnStart[{field->parentWidget(), designed.left()}];
    // A label at 8 with a text 120 wide ends at 127, so the column designed for 110 has to start
    // at 127 + 1 + 4 = 132.
    start = std::max({start, designed.left(), l->geometry().right() + 1 + gap});
    pairs.append({l, field});
  }
  for (const Pair &p : std::as_const(pairs)) {
    QRect place = p.field->property("designed").toRect();
    // setLeft keeps the right edge: a field from 110 to 339 that starts at 132 is 208 wide. Its
    // left edge goes no further than 339 + 1 - 40 = 300, where 40 pixels remain.
    place.setLeft(std::min(columnStart.value({p.field->parentWidget(), place.left()}), place.right() + 1 - narrowest));
    p.field->setGeometry(place);
  }
}

void TFClassEditor::ChangeStyle() {
  const bool dark = UMLConfig::IsDark();
  // Without the image module the button has no icon and shows its "✕" text instead.
  SBDelete->setIcon(QIcon());
  if (DMImages)
    SBDelete->setIcon(DMImages->Icon(TImage::Close, dark));
  if (Source) {
    // The tree takes the pictures of the style anew; the node the user or the opening chose
    // stays selected, so an apply right after the window shows has its place in the class.
    const int selected = IndexOf(TreeView->currentItem());
    UpdateTreeView();
    if (selected >= 0)
      SelectIndex(selected);
  }
}

// ---------------------------------------------------------------- one use

bool TFClassEditor::CreateTreeView(const TClassEditorTarget &Editor, TFUMLForm *UMLForm) {
  // Holds back painting while the tree is filled and scrolled; it must be switched on again at the
  // end, or the dialog would stay blank.
  setUpdatesEnabled(false);
  myEditor = Editor;
  myUMLForm = UMLForm;
  Source = std::make_unique<TClassSource>(Editor.Lines, Editor.Parse);
  TClassEditorTexts &t = Source->Texts;
  // The caller's texts come first as a whole, then the words of the language and the stored
  // settings replace single ones. Another order would lose these replacements.
  t = Editor.Texts;
  t.LNGGet = LNGGet;
  t.LNGSet = LNGSet;
  if (SettingsAreStored()) {
    const TSettingsFields &f = ProgramSettings().Fields();
    t.LNGNew = Configured::Texts().LNGNew;
    t.AttributesAParametersP = f.AttributesAParametersP;
    t.SetterWithoutThis = f.SetterWithoutThis;
    t.MethodComment.clear();
    // The setting holds the comment's lines separated by ";": "a;b" gives two lines. An empty
    // setting is skipped, because splitting it would give one empty line instead of none.
    if (!f.MethodComment.isEmpty())
      t.MethodComment = f.MethodComment.split(QLatin1Char(';'));
  }
  UpdateTreeView();
  // The attributes folder of the class of the box the diagram handed over, else of the class
  // added last: what the user types goes to that class.
  const QString wanted = UMLForm && UMLForm->RtfdDiagram() ? UMLForm->RtfdDiagram()->TakeClassToEdit() : QString();
  // The class added last is the fallback; with an empty tree start stays null and nothing is
  // selected.
  QTreeWidgetItem *start =
      TreeView->topLevelItemCount() > 0 ? TreeView->topLevelItem(TreeView->topLevelItemCount() - 1) : nullptr;
  // A box's class that goes by its unit's name beside another of its name is the bare name here.
  const QString bare = wanted.mid(wanted.lastIndexOf(QLatin1Char('.')) + 1);
  for (int i = 0; !wanted.isEmpty() && i < TreeView->topLevelItemCount(); ++i) {
    QTreeWidgetItem *node = TreeView->topLevelItem(i);
    const TClassifier *c = Source->Classifier(node->data(0, ClassRole).toInt());
    // The first class that matches in any of the three ways wins, so the order of the tree decides
    // between equal names.
    if (c && (c->Name() == wanted || c->ShortName() == wanted || c->Name() == bare)) {
      start = node;
      break;
    }
  }
  // Child 0 of a class is its attributes folder. Selecting it runs the tree's handler, which needs
  // Source to be in place.
  if (start && start->childCount() > 0)
    TreeView->setCurrentItem(start->child(0));
  // Comes after the selection, since selecting a node can scroll the tree by itself.
  if (TreeView->topLevelItemCount() > 0)
    TreeView->scrollToItem(TreeView->topLevelItem(0));
  setUpdatesEnabled(true);
  return true;
}

// Sets the modifiers that a new member starts with: either the fixed defaults or those SaveWindow
// stored. Page events are off meanwhile, so that presetting a control is not applied to the class
// on show.
void TFClassEditor::Init() {
  EnableEvents(false);
  // Without a store the defaults stand.
  if (WindowState::ReadBool(QStringLiteral("UML"), QStringLiteral("DefaultModifiers"), true)) {
    // The defaults are a private attribute with a get method but no set method, and a public
    // procedure.
    RGAttributeAccess->setItemIndex(0);
    CBgetMethod->setChecked(true);
    CBsetMethod->setChecked(false);
    RGMethodKind->setItemIndex(1);
    RGMethodAccess->setItemIndex(2);
  } else {
    const QString s = QStringLiteral("ClassEditor");
    // A stored index may lie outside the list, for instance after a hand-made change to the
    // settings; qBound brings 7 down to 2 and -1 up to 0.
    RGAttributeAccess->setItemIndex(qBound(0, WindowState::ReadInteger(s, QStringLiteral("RGAttributeAccess"), 0), 2));
    CBgetMethod->setChecked(WindowState::ReadBool(s, QStringLiteral("CBGetMethod"), false));
    CBsetMethod->setChecked(WindowState::ReadBool(s, QStringLiteral("CBSetMethod"), false));
    RGMethodKind->setItemIndex(qBound(0, WindowState::ReadInteger(s, QStringLiteral("RGMethodKind"), 1),
                                      int(RGMethodKind->Items().size()) - 1));
    // 3 lies past the entries: the last one.
    RGMethodAccess->setItemIndex(qBound(0, WindowState::ReadInteger(s, QStringLiteral("RGMethodAccess"), 3), 2));
  }
  EnableEvents(true);
  ChangeStyle();
}

// The keys and their types have to match those Init reads. The values take effect again only while
// DefaultModifiers is off.
void TFClassEditor::SaveWindow() {
  const QString s = QStringLiteral("ClassEditor");
  WindowState::WriteInteger(s, QStringLiteral("RGAttributeAccess"), RGAttributeAccess->ItemIndex());
  WindowState::WriteBool(s, QStringLiteral("CBGetMethod"), CBgetMethod->isChecked());
  WindowState::WriteBool(s, QStringLiteral("CBSetMethod"), CBsetMethod->isChecked());
  WindowState::WriteInteger(s, QStringLiteral("RGMethodKind"), RGMethodKind->ItemIndex());
  WindowState::WriteInteger(s, QStringLiteral("RGMethodAccess"), RGMethodAccess->ItemIndex());
}

void TFClassEditor::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The window behind draws again what the dialogs before this one covered, so no piece of
  // them stays beside the editor while it is open. It does so once the editor is up: drawn
  // before, while the window system still takes the closed dialog away, it stays covered.
  if (QWidget *owner = parentWidget())
    QTimer::singleShot(0, owner->window(), [behind = owner->window()] { behind->repaint(); });
  // Runs on each showing, not once per dialog: the modifiers start afresh, and the types include
  // the classes of documents opened since the last time.
  Init();
  CollectTypes();
}

// Ends one use and leaves the dialog ready for the next CreateTreeView. The tree is emptied before
// Source goes, because its nodes carry indexes into Source; building_ keeps the vanishing
// selection from reaching TreeViewChange.
void TFClassEditor::Forget() {
  building_ = true;
  TreeView->clear();
  building_ = false;
  // The parameter names and their types belong to one use.
  CBParamName->clear();
  LBParams->clear();
  Source.reset();
  // An empty target also lets go of its callbacks; ReadOnly() answers false from then on.
  myEditor = TClassEditorTarget();
  myUMLForm = nullptr;
}

void TFClassEditor::closeEvent(QCloseEvent *e) { QDialog::closeEvent(e); }

// The close action, Escape and the window's close button all end here, so the cleanup needs no
// other place. It runs before the base class announces the result, so a listener finds the editor
// already empty.
void TFClassEditor::done(int r) {
  Forget();
  QDialog::done(r);
}

// Asks each open document for its classes and offers their simple names, so a qualified or generic
// class appears under its bare name.
void TFClassEditor::CollectTypes() {
  StringList names;
  for (TFFormular *f : DocumentHost()->Documents())
    if (f)
      f->CollectClasses(&names);
  for (int i = 0; i < names.Count(); ++i)
    AddType(SimpleName(names[i]));
}

void TFClassEditor::AddType(const QString &name) {
  // The combos keep their types from one showing to the next, so names that are there already come
  // by again each time; AddOnce takes them.
  for (QComboBox *c : {CBAttributeType, CBMethodType, CBParamType})
    AddOnce(c, name);
}

void TFClassEditor::RemoveType(const QString &name) {
  // Compares the whole text with its case: removing "string" leaves "String" in place. A combo
  // without the name is skipped.
  for (QComboBox *c : {CBAttributeType, CBMethodType, CBParamType})
    if (const int i = c->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive); i >= 0)
      c->removeItem(i);
}

// Asks the target each time, so a change while the editor is open counts at once. A target without
// this callback can be written.
bool TFClassEditor::ReadOnly() const { return myEditor.ReadOnly && myEditor.ReadOnly(); }

// A plain flag, not a counter: with nested calls the inner EnableEvents(true) switches the events
// on for the outer one too.
void TFClassEditor::EnableEvents(bool on) { eventsEnabled_ = on; }

void TFClassEditor::ActionsEnabled() {
  const bool enabled = !ReadOnly();
  for (QAction *a : {ActionNew, ActionDelete, ActionClose, ActionInterface, ActionApply})
    a->setEnabled(enabled);
  // The apply buttons are left out, since the input handlers enable them once there is something
  // to apply.
  for (QPushButton *b : {BAttributeNew, BMethodNew, BAttributeDelete, BMethodDelete, BInterface})
    b->setEnabled(enabled);
  // The tree accepts only its own nodes, so without dragging no member can be moved in a read-only
  // class.
  TreeView->setDragEnabled(enabled);
}
