#include "uml/TFClassEditor.h"

#include "config/TFKonfiguration.h"
#include "config/TRadioGroup.h"
#include "document/IDocumentHost.h"
#include "document/TFFormular.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagram.h"
#include "uml/UMLConfig.h"
#include "util/SilentLog.h"
#include "util/Text.h"
#include "util/widgets/TDMImages.h"

#include "util/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDropEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

TFClassEditor *FClassEditor = nullptr;

namespace {

constexpr int KindRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1;   // attribute name or operation text
constexpr int ClassRole = Qt::UserRole + 2; // class number
constexpr int TypeRole = Qt::UserRole;      // the remembered type of a parameter name

const QStringList BaseTypes = {"boolean", "char", "double", "integer", "real", "String"};

// The tree that moves members when a node is dropped on another.
class TClassTree : public QTreeWidget {
public:
  explicit TClassTree(TFClassEditor *editor) : QTreeWidget(editor), editor_(editor) {}

protected:
  void dropEvent(QDropEvent *e) override {
    QTreeWidgetItem *target = itemAt(e->position().toPoint());
    QTreeWidgetItem *dragged = currentItem();
    e->setDropAction(Qt::IgnoreAction);
    e->accept();
    if (e->source() == this && target && dragged && target != dragged)
      editor_->MoveNode(target, dragged);
  }

private:
  TFClassEditor *editor_;
};

QString TextBefore(const QString &s, QChar c) {
  const qsizetype i = s.indexOf(c);
  return i < 0 ? s : s.left(i);
}

// A class name reduced to its simple form: after "$" and the last ".", before "<".
QString SimpleName(QString name) {
  name = TextBefore(name, u'<');
  if (const qsizetype d = name.lastIndexOf(u'$'); d >= 0)
    name = name.mid(d + 1);
  if (const qsizetype d = name.lastIndexOf(u'.'); d >= 0)
    name = name.mid(d + 1);
  return name;
}

void SetMandatory(QWidget *w, bool mandatory) {
  w->setProperty("mandatory", mandatory);
  QPalette p = w->palette();
  p.setColor(QPalette::Base, mandatory ? QApplication::palette().color(QPalette::ToolTipBase)
                                       : QApplication::palette().color(QPalette::Base));
  w->setPalette(p);
}

void SetTextKeepCaret(QLineEdit *e, const QString &text) {
  if (e->text() == text)
    return;
  const int pos = e->cursorPosition();
  e->setText(text);
  e->setCursorPosition(qMin(pos, int(text.size())));
}

void AddOnce(QComboBox *c, const QString &text) {
  if (!text.isEmpty() && c->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) < 0) {
    c->addItem(text);
    c->model()->sort(0);
  }
}

QComboBox *MakeCombo(QWidget *parent, const char *name, bool sorted) {
  auto *c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  if (c->completer())
    c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
  if (sorted)
    c->model()->sort(0);
  return c;
}

} // namespace

// ---------------------------------------------------------------- creation

TFClassEditor::TFClassEditor(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("UML-Class-Editor"));
  setWindowTitle(QStringLiteral("UML-Klassen-Editor"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setFixedSize(622, 442);
  CreateControls();
  SetLanguage();
  if (FKonfiguration)
    FKonfiguration->SetVistaFonts(this);
  FitLabels(); // in the font the window shows
  ChangeStyle();
}

TFClassEditor::~TFClassEditor() {
  if (FClassEditor == this)
    FClassEditor = nullptr;
}

void TFClassEditor::CreateControls() {
  const auto label = [](QWidget *parent, const char *name, const QString &text, int x, int y, QWidget *buddy) {
    auto *l = new QLabel(text, parent);
    if (name)
      l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, 90, 21);
    l->setBuddy(buddy);
    return l;
  };
  const auto button = [](QWidget *parent, const char *name, int x, int y) {
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, 90, 25);
    b->setAutoDefault(false);
    return b;
  };
  const auto action = [this](const char *name, const QString &text, const char *key) {
    auto *a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(QKeySequence(QString::fromLatin1(key)));
    addAction(a);
    return a;
  };
  ActionNew = action("ActionNew", QStringLiteral("&Neu"), "Ctrl+N");
  ActionDelete = action("ActionDelete", QStringLiteral("&Löschen"), "Ctrl+L");
  ActionClose = action("ActionClose", QStringLiteral("&Schließen"), "Ctrl+S");
  ActionInterface = action("ActionInterface", QStringLiteral("&Interface"), "Ctrl+I");
  ActionApply = action("ActionApply", QStringLiteral("&Übernehmen"), "Ctrl+U");

  LClass = new QLabel(QStringLiteral("Klasse"), this);
  LClass->setObjectName(QStringLiteral("LClass"));
  LClass->setGeometry(8, 4, 200, 17);
  TreeView = new TClassTree(this);
  TreeView->setObjectName(QStringLiteral("TreeView"));
  TreeView->setGeometry(8, 22, 240, 410);
  TreeView->setHeaderHidden(true);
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

  // --- class page
  TSClass = new QWidget;
  TSClass->setObjectName(QStringLiteral("TSClass"));
  PageControl->addTab(TSClass, QStringLiteral("&Klasse"));
  EClass = new QLineEdit(TSClass);
  EClass->setObjectName(QStringLiteral("EClass"));
  EClass->setGeometry(110, 16, 230, 23);
  label(TSClass, "LClassName", QStringLiteral("Name"), 8, 17, EClass);
  EExtends = new QLineEdit(TSClass);
  EExtends->setObjectName(QStringLiteral("EExtends"));
  EExtends->setGeometry(110, 48, 230, 23);
  label(TSClass, "LExtends", QStringLiteral("Abgeleitet von"), 8, 49, EExtends);
  EImplements = new QLineEdit(TSClass);
  EImplements->setObjectName(QStringLiteral("EImplements"));
  EImplements->setGeometry(110, 80, 230, 23);
  LImplements = label(TSClass, "LImplements", QStringLiteral("Implementiert"), 8, 81, EImplements);
  CBKlasseAbstract = new QCheckBox(QStringLiteral("abstract"), TSClass);
  CBKlasseAbstract->setObjectName(QStringLiteral("CBKlasseAbstract"));
  CBKlasseAbstract->setGeometry(110, 112, 150, 21);
  BClassApply = button(TSClass, "BClassApply", 8, 360);
  BInterface = button(TSClass, "BInterface", 128, 360);
  BClassClose = button(TSClass, "BClassClose", 248, 360);

  // --- attributes page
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
  label(TSAttributes, "LAttributeName", QStringLiteral("Name"), 8, 131, EAttributeName);
  CBAttributeType = MakeCombo(TSAttributes, "CBAttributeType", true);
  CBAttributeType->setGeometry(110, 162, 230, 23);
  CBAttributeType->addItems(QStringList{QString()} + BaseTypes);
  CBAttributeType->setCurrentIndex(-1);
  label(TSAttributes, "LAttributeType", QStringLiteral("Typ"), 8, 163, CBAttributeType);
  EAttributeValue = new QLineEdit(TSAttributes);
  EAttributeValue->setObjectName(QStringLiteral("EAttributeValue"));
  EAttributeValue->setGeometry(110, 194, 230, 23);
  label(TSAttributes, "LAttributeValue", QStringLiteral("Wert"), 8, 195, EAttributeValue);
  BAttributeNew = button(TSAttributes, "BAttributeNew", 8, 360);
  BAttributeApply = button(TSAttributes, "BAttributeApply", 90, 360);
  BAttributeDelete = button(TSAttributes, "BAttributeDelete", 172, 360);
  BAttributeClose = button(TSAttributes, "BAttributeClose", 254, 360);
  for (QPushButton *b : {BAttributeNew, BAttributeApply, BAttributeDelete, BAttributeClose})
    b->resize(80, 25);

  // --- methods page
  TSMethods = new QWidget;
  TSMethods->setObjectName(QStringLiteral("TSMethods"));
  PageControl->addTab(TSMethods, QStringLiteral("&Methoden"));
  RGMethodKind = new TRadioGroup(TSMethods);
  RGMethodKind->setObjectName(QStringLiteral("RGMethodKind"));
  RGMethodKind->setTitle(QStringLiteral(" Art "));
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
  label(TSMethods, "LMethodName", QStringLiteral("Name"), 8, 117, CBMethodname);
  CBMethodType = MakeCombo(TSMethods, "CBMethodType", true);
  CBMethodType->setGeometry(60, 144, 280, 23);
  CBMethodType->addItems(BaseTypes);
  CBMethodType->setCurrentIndex(-1);
  label(TSMethods, "LMethodType", QStringLiteral("Typ"), 8, 145, CBMethodType);
  GRFormalParameters = new QGroupBox(QStringLiteral(" formale Parameter "), TSMethods);
  GRFormalParameters->setObjectName(QStringLiteral("GRFormalParameters"));
  GRFormalParameters->setGeometry(8, 172, 332, 180);
  CBParamName = MakeCombo(GRFormalParameters, "CBParamName", true);
  CBParamName->setGeometry(48, 20, 120, 23);
  label(GRFormalParameters, "LParamName", QStringLiteral("Name"), 6, 21, CBParamName)->resize(40, 21);
  CBParamType = MakeCombo(GRFormalParameters, "CBParamType", true);
  CBParamType->setGeometry(48, 48, 120, 23);
  CBParamType->addItems(BaseTypes);
  CBParamType->setCurrentIndex(-1);
  label(GRFormalParameters, "LParamType", QStringLiteral("Typ"), 6, 49, CBParamType)->resize(40, 21);
  const auto speed = [this](const char *name, const QString &text, int x, int y) {
    auto *b = new QToolButton(GRFormalParameters);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setGeometry(x, y, 24, 23);
    return b;
  };
  SBRight = speed("SBRight", QStringLiteral(">"), 172, 20);
  SBLeft = speed("SBLeft", QStringLiteral("<"), 172, 48);
  LBParams = new QListWidget(GRFormalParameters);
  LBParams->setObjectName(QStringLiteral("LBParams"));
  LBParams->setGeometry(200, 20, 100, 110);
  LBParams->setSelectionMode(QAbstractItemView::ExtendedSelection);
  LBParams->installEventFilter(this);
  SBUp = speed("SBUp", QStringLiteral("▲"), 304, 20);
  SBDelete = speed("SBDelete", QStringLiteral("✕"), 304, 62);
  SBDown = speed("SBDown", QStringLiteral("▼"), 304, 104);
  CBParameter = MakeCombo(GRFormalParameters, "CBParameter", false);
  CBParameter->setGeometry(6, 140, 162, 23);
  BParameterNew = button(GRFormalParameters, "BParameterNew", 176, 140);
  BParameterNew->setText(QStringLiteral("Neu"));
  BParameterNew->resize(70, 25);
  BParamDelete = button(GRFormalParameters, "BParamDelete", 252, 140);
  BParamDelete->setText(QStringLiteral("Löschen"));
  BParamDelete->resize(70, 25);
  BMethodNew = button(TSMethods, "BMethodNew", 8, 360);
  BMethodApply = button(TSMethods, "BMethodApply", 90, 360);
  BMethodDelete = button(TSMethods, "BMethodDelete", 172, 360);
  BMethodClose = button(TSMethods, "BMethodClose", 254, 360);
  for (QPushButton *b : {BMethodNew, BMethodApply, BMethodDelete, BMethodClose})
    b->resize(80, 25);

  // --- the actions behind the buttons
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

  // --- live apply and the other events
  connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
    if (!building_)
      TreeViewChange();
  });
  connect(PageControl, &QTabWidget::currentChanged, this, &TFClassEditor::PageChanged);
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
  connect(RGAttributeAccess, &TRadioGroup::clicked, this, [this] {
    if (eventsEnabled_ && !ReadOnly())
      BAttributeChangeClick();
  });
  for (QCheckBox *c : {CBgetMethod, CBsetMethod})
    connect(c, &QCheckBox::clicked, this, [this] {
      if (eventsEnabled_ && !ReadOnly())
        BAttributeChangeClick();
    });
  connect(RGMethodKind, &TRadioGroup::clicked, this, [this] {
    EnableMethodType();
    if (eventsEnabled_ && !ReadOnly())
      BMethodChangeClick();
  });
  connect(RGMethodAccess, &TRadioGroup::clicked, this, [this] {
    if (eventsEnabled_ && !ReadOnly())
      BMethodChangeClick();
  });
  connect(EAttributeName, &QLineEdit::textEdited, this, [this] {
    if (!CBAttributeType->currentText().isEmpty())
      BAttributeApply->setEnabled(true);
    ShowMandatoryFields();
  });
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
  connect(EAttributeValue, &QLineEdit::editingFinished, this, [this] {
    if (!building_ && !ReadOnly() && PageControl->currentWidget() == TSAttributes && EAttributeValue->isModified()) {
      EAttributeValue->setModified(false);
      BAttributeChangeClick();
    }
  });
  // Typing in a combo applies nothing until Enter or a choice from its list.
  for (QComboBox *c : {CBAttributeType, CBMethodType, CBParamType, CBMethodname, CBParamName, CBParameter}) {
    // Typed keys reach the combo's line edit when it has the focus.
    c->installEventFilter(this);
    c->lineEdit()->installEventFilter(this);
    connect(c, &QComboBox::editTextChanged, this, [this] { ShowMandatoryFields(); });
  }
  connect(CBAttributeType, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    BAttributeApply->setEnabled(true);
    QTreeWidgetItem *n = TreeView->currentItem();
    QString text = EAttributeName->text() + QStringLiteral(": ") + CBAttributeType->currentText();
    if (!Trim(EAttributeValue->text()).isEmpty())
      text += QStringLiteral(" = ") + EAttributeValue->text();
    if (n && n->text(0) != text && KindOf(n) == nkAttribute)
      BAttributeChangeClick();
    EAttributeValue->setFocus();
  });
  connect(CBMethodname, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    AddOnce(CBMethodname, CBMethodname->currentText());
    if (!CBMethodname->currentText().isEmpty() && RGMethodKind->ItemIndex() < 2)
      BMethodChangeClick();
    CBMethodType->setFocus();
  });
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
  connect(CBParamName, &QComboBox::activated, this, [this] {
    if (!ComboBoxInvalid)
      ParamNameSelected();
  });
  connect(CBParamType, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    if (!CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty())
      BMethodChangeClick();
    BParameterNew->setFocus();
  });
  connect(CBParameter, &QComboBox::activated, this, [this] {
    if (ComboBoxInvalid)
      return;
    const QString p = CBParameter->currentText();
    if (p != LNGParameter && !p.isEmpty() && LBParams->findItems(p, Qt::MatchExactly).isEmpty()) {
      LBParams->addItem(p);
      BMethodChangeClick();
    }
  });
  connect(BParameterNew, &QPushButton::clicked, this, [this] { AddParameter(true); });
  connect(BParamDelete, &QPushButton::clicked, this, [this] {
    CBParamName->setCurrentText(QString());
    CBParamType->setCurrentText(QString());
    BMethodChangeClick();
  });
  connect(SBRight, &QToolButton::clicked, this, [this] { AddParameter(false); });
  connect(SBLeft, &QToolButton::clicked, this, [this] {
    QListWidgetItem *i = LBParams->currentItem();
    if (!i || !CBParamName->currentText().isEmpty() || !CBParamType->currentText().isEmpty())
      return;
    const QString entry = i->text();
    const qsizetype p = entry.indexOf(QLatin1String(": "));
    CBParamName->setCurrentText(p < 0 ? entry : entry.left(p));
    CBParamType->setCurrentText(p < 0 ? QString() : entry.mid(p + 2));
    delete LBParams->takeItem(LBParams->row(i));
  });
  const auto swap = [this](int delta) {
    const int row = LBParams->currentRow(), other = row + delta;
    if (row < 0 || other < 0 || other >= LBParams->count())
      return;
    QListWidgetItem *item = LBParams->takeItem(row);
    LBParams->insertItem(other, item);
    LBParams->setCurrentRow(other);
    BMethodChangeClick();
  };
  connect(SBUp, &QToolButton::clicked, this, [swap] { swap(-1); });
  connect(SBDown, &QToolButton::clicked, this, [swap] { swap(1); });
  connect(SBDelete, &QToolButton::clicked, this, [this] {
    const int row = LBParams->currentRow();
    qDeleteAll(LBParams->selectedItems());
    BMethodChangeClick();
    if (LBParams->count() > 0)
      LBParams->setCurrentRow(qMin(row, LBParams->count() - 1));
  });

  Timer1 = new QTimer(this);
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
    RGMethodAccessValues = RGMethodAccess->Items().join(QLatin1Char('\n'));
    RGMethodKindValues = RGMethodKind->Items().join(QLatin1Char('\n'));
  }
  SetClassOrInterface(IsClass);
  CBParameter->setCurrentText(LNGParameter);
  FitLabels();
}

// Every label as wide as its text in the language shown; where that reaches its field, the field
// starts after it and keeps its right edge, and so do the fields below and above it that were
// designed to start at the same place, so that they stay one column. Each time from the designed
// places, so that a shorter language gives the room back.
void TFClassEditor::FitLabels() {
  constexpr int gap = 4, narrowest = 40;
  struct Pair {
    QLabel *label;
    QWidget *field;
  };
  QList<Pair> pairs;
  QHash<std::pair<QWidget *, int>, int> columnStart; // (parent, designed left) to the left needed
  for (QLabel *l : findChildren<QLabel *>()) {
    QWidget *field = l->buddy();
    if (!field || field->parentWidget() != l->parentWidget())
      continue;
    if (!l->property("designed").isValid()) {
      l->setProperty("designed", l->geometry());
      field->setProperty("designed", field->geometry());
    }
    const QRect label = l->property("designed").toRect(), designed = field->property("designed").toRect();
    l->setGeometry(label.left(), label.top(), l->sizeHint().width(), label.height());
    int &start = columnStart[{field->parentWidget(), designed.left()}];
    start = std::max({start, designed.left(), l->geometry().right() + 1 + gap});
    pairs.append({l, field});
  }
  for (const Pair &p : std::as_const(pairs)) {
    QRect place = p.field->property("designed").toRect();
    place.setLeft(std::min(columnStart.value({p.field->parentWidget(), place.left()}), place.right() + 1 - narrowest));
    p.field->setGeometry(place);
  }
}

void TFClassEditor::ChangeStyle() {
  const bool dark = UMLConfig::IsDark();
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
  setUpdatesEnabled(false);
  myEditor = Editor;
  myUMLForm = UMLForm;
  Source = std::make_unique<TClassSource>(Editor.Lines, Editor.Parse);
  TClassEditorTexts &t = Source->Texts;
  t = Editor.Texts;
  t.LNGGet = LNGGet;
  t.LNGSet = LNGSet;
  if (FKonfiguration) {
    t.LNGNew = FKonfiguration->LNGNew;
    t.AttributesAParametersP = FKonfiguration->AttributesAParametersP;
    t.SetterWithoutThis = FKonfiguration->SetterWithoutThis;
    t.MethodComment.clear();
    if (!FKonfiguration->MethodComment.isEmpty())
      t.MethodComment = FKonfiguration->MethodComment.split(QLatin1Char(';'));
  }
  UpdateTreeView();
  // The attributes folder of the class of the box the diagram handed over, else of the class
  // added last: what the user types goes to that class.
  const QString wanted = UMLForm && UMLForm->RtfdDiagram() ? UMLForm->RtfdDiagram()->TakeClassToEdit() : QString();
  QTreeWidgetItem *start =
      TreeView->topLevelItemCount() > 0 ? TreeView->topLevelItem(TreeView->topLevelItemCount() - 1) : nullptr;
  // A box's class that goes by its unit's name beside another of its name is the bare name here.
  const QString bare = wanted.mid(wanted.lastIndexOf(QLatin1Char('.')) + 1);
  for (int i = 0; !wanted.isEmpty() && i < TreeView->topLevelItemCount(); ++i) {
    QTreeWidgetItem *node = TreeView->topLevelItem(i);
    const TClassifier *c = Source->Classifier(node->data(0, ClassRole).toInt());
    if (c && (c->Name() == wanted || c->ShortName() == wanted || c->Name() == bare)) {
      start = node;
      break;
    }
  }
  if (start && start->childCount() > 0)
    TreeView->setCurrentItem(start->child(0));
  if (TreeView->topLevelItemCount() > 0)
    TreeView->scrollToItem(TreeView->topLevelItem(0));
  setUpdatesEnabled(true);
  return true;
}

void TFClassEditor::Init() {
  EnableEvents(false);
  const bool defaults = FKonfiguration
                            ? FKonfiguration->ReadBoolU(QStringLiteral("UML"), QStringLiteral("DefaultModifiers"), true)
                            : true;
  if (defaults || !FKonfiguration) {
    RGAttributeAccess->setItemIndex(0);
    CBgetMethod->setChecked(true);
    CBsetMethod->setChecked(false);
    RGMethodKind->setItemIndex(1);
    RGMethodAccess->setItemIndex(2);
  } else {
    const QString s = QStringLiteral("ClassEditor");
    RGAttributeAccess->setItemIndex(
        qBound(0, FKonfiguration->ReadIntegerU(s, QStringLiteral("RGAttributeAccess"), 0), 2));
    CBgetMethod->setChecked(FKonfiguration->ReadBoolU(s, QStringLiteral("CBGetMethod"), false));
    CBsetMethod->setChecked(FKonfiguration->ReadBoolU(s, QStringLiteral("CBSetMethod"), false));
    RGMethodKind->setItemIndex(qBound(0, FKonfiguration->ReadIntegerU(s, QStringLiteral("RGMethodKind"), 1),
                                      int(RGMethodKind->Items().size()) - 1));
    // 3 lies past the entries: the last one.
    RGMethodAccess->setItemIndex(qBound(0, FKonfiguration->ReadIntegerU(s, QStringLiteral("RGMethodAccess"), 3), 2));
  }
  EnableEvents(true);
  ChangeStyle();
}

void TFClassEditor::SaveWindow() {
  if (!FKonfiguration)
    return;
  const QString s = QStringLiteral("ClassEditor");
  FKonfiguration->WriteIntegerU(s, QStringLiteral("RGAttributeAccess"), RGAttributeAccess->ItemIndex());
  FKonfiguration->WriteBoolU(s, QStringLiteral("CBGetMethod"), CBgetMethod->isChecked());
  FKonfiguration->WriteBoolU(s, QStringLiteral("CBSetMethod"), CBsetMethod->isChecked());
  FKonfiguration->WriteIntegerU(s, QStringLiteral("RGMethodKind"), RGMethodKind->ItemIndex());
  FKonfiguration->WriteIntegerU(s, QStringLiteral("RGMethodAccess"), RGMethodAccess->ItemIndex());
}

void TFClassEditor::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  // The window behind draws again what the dialogs before this one covered, so no piece of
  // them stays beside the editor while it is open. It does so once the editor is up: drawn
  // before, while the window system still takes the closed dialog away, it stays covered.
  if (QWidget *owner = parentWidget())
    QTimer::singleShot(0, owner->window(), [behind = owner->window()] { behind->repaint(); });
  Init();
  CollectTypes();
}

void TFClassEditor::Forget() {
  building_ = true;
  TreeView->clear();
  building_ = false;
  // The parameter names and their types belong to one use.
  CBParamName->clear();
  LBParams->clear();
  Source.reset();
  myEditor = TClassEditorTarget();
  myUMLForm = nullptr;
}

void TFClassEditor::closeEvent(QCloseEvent *e) { QDialog::closeEvent(e); }

void TFClassEditor::done(int r) {
  Forget();
  QDialog::done(r);
}

void TFClassEditor::CollectTypes() {
  StringList names;
  for (TFFormular *f : DocumentHost()->Documents())
    if (f)
      f->CollectClasses(&names);
  for (int i = 0; i < names.Count(); ++i)
    AddType(SimpleName(names[i]));
}

void TFClassEditor::AddType(const QString &name) {
  for (QComboBox *c : {CBAttributeType, CBMethodType, CBParamType})
    AddOnce(c, name);
}

void TFClassEditor::RemoveType(const QString &name) {
  for (QComboBox *c : {CBAttributeType, CBMethodType, CBParamType})
    if (const int i = c->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive); i >= 0)
      c->removeItem(i);
}

bool TFClassEditor::ReadOnly() const { return myEditor.ReadOnly && myEditor.ReadOnly(); }

void TFClassEditor::EnableEvents(bool on) { eventsEnabled_ = on; }

void TFClassEditor::ActionsEnabled() {
  const bool enabled = !ReadOnly();
  for (QAction *a : {ActionNew, ActionDelete, ActionClose, ActionInterface, ActionApply})
    a->setEnabled(enabled);
  for (QPushButton *b : {BAttributeNew, BMethodNew, BAttributeDelete, BMethodDelete, BInterface})
    b->setEnabled(enabled);
  TreeView->setDragEnabled(enabled);
}

// ---------------------------------------------------------------- the tree

TFClassEditor::TNodeKind TFClassEditor::KindOf(const QTreeWidgetItem *node) {
  return node ? TNodeKind(node->data(0, KindRole).toInt()) : TNodeKind(0);
}

int TFClassEditor::GetClassNumber(const QTreeWidgetItem *node) const {
  while (node && node->parent())
    node = node->parent();
  return node ? node->data(0, ClassRole).toInt() : -1;
}

QTreeWidgetItem *TFClassEditor::GetClassInterfaceNode(QTreeWidgetItem *node) const {
  while (node && node->parent())
    node = node->parent();
  return node;
}

QTreeWidgetItem *TFClassEditor::GetAttributeNode(QTreeWidgetItem *node) const {
  QTreeWidgetItem *c = GetClassInterfaceNode(node);
  return c && c->childCount() > 0 ? c->child(0) : nullptr;
}

QTreeWidgetItem *TFClassEditor::GetMethodNode(QTreeWidgetItem *node) const {
  QTreeWidgetItem *c = GetClassInterfaceNode(node);
  return c && c->childCount() > 1 ? c->child(1) : nullptr;
}

bool TFClassEditor::AttributeAlreadyExists(QTreeWidgetItem *node, const QString &name) const {
  if (QTreeWidgetItem *folder = GetAttributeNode(node))
    for (int i = 0; i < folder->childCount(); ++i)
      if (Trim(TextBefore(folder->child(i)->text(0), u':')) == name)
        return true;
  return false;
}

bool TFClassEditor::MethodAlreadyExists(QTreeWidgetItem *node, const QString &nodeText) const {
  if (QTreeWidgetItem *folder = GetMethodNode(node))
    for (int i = 0; i < folder->childCount(); ++i)
      if (folder->child(i)->text(0) == nodeText)
        return true;
  return false;
}

QTreeWidgetItem *TFClassEditor::NodeAt(int index) const {
  int i = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it, ++i)
    if (i == index)
      return *it;
  return nullptr;
}

int TFClassEditor::IndexOf(QTreeWidgetItem *node) const {
  int i = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it, ++i)
    if (*it == node)
      return i;
  return -1;
}

int TFClassEditor::NodeCount() const {
  int i = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it)
    ++i;
  return i;
}

void TFClassEditor::UpdateTreeView() {
  if (!Source)
    return;
  const bool events = eventsEnabled_;
  EnableEvents(false);
  building_ = true;
  TreeView->clear();
  Source->Parse();
  const bool dark = UMLConfig::IsDark();
  const auto icon = [dark](TImage image) { return DMImages ? DMImages->Icon(image, dark) : QIcon(); };
  TObjectModel *model = Source->Model();
  bool first = true;
  if (model) {
    IModelIteratorPtr it = model->ModelRoot()->GetAllClassifiers();
    for (int number = 0; it->HasNext(); ++number) {
      auto *c = static_cast<TClassifier *>(it->Next());
      const bool isInterface = TClassSource::IsInterface(c);
      if (!isInterface && !c->InheritsFrom(ClassOf<TClass>()))
        continue;
      if (first)
        EClass->setText(c->ShortName());
      first = false;
      auto *node = new QTreeWidgetItem(TreeView, {c->ShortName()});
      node->setData(0, KindRole, isInterface ? nkInterface : nkClass);
      node->setData(0, ClassRole, number);
      node->setIcon(0, icon(isInterface ? TImage::StructInterface : TImage::StructClass));
      auto *attributes = new QTreeWidgetItem(node, {LNGAttributes});
      attributes->setData(0, KindRole, nkAttributes);
      auto *methods = new QTreeWidgetItem(node, {LNGMethods});
      methods->setData(0, KindRole, nkMethods);
      AddType(c->ShortName());
      IModelIteratorPtr a = c->GetAttributes();
      while (a->HasNext()) {
        auto *attr = static_cast<TAttribute *>(a->Next());
        auto *n = new QTreeWidgetItem(attributes, {attr->toShortStringNodeValue()});
        n->setData(0, KindRole, nkAttribute);
        n->setData(0, KeyRole, attr->Name());
        n->setIcon(0, icon(TImage::StructAttribute));
      }
      IModelIteratorPtr o = c->GetOperations();
      while (o->HasNext()) {
        auto *op = static_cast<TOperation *>(o->Next());
        auto *n = new QTreeWidgetItem(methods, {op->toShortStringNode()});
        n->setData(0, KindRole, nkMethod);
        n->setData(0, KeyRole, op->toShortString());
        n->setIcon(0, icon(op->OperationType() == otConstructor ? TImage::StructConstructor : TImage::StructMethod));
      }
    }
  }
  TreeView->expandAll();
  building_ = false;
  EnableEvents(events);
  ActionsEnabled();
}

void TFClassEditor::SelectIndex(int index) {
  if (QTreeWidgetItem *n = NodeAt(index))
    TreeView->setCurrentItem(n);
  else if (const int count = NodeCount(); count > 0)
    TreeView->setCurrentItem(NodeAt(count - 1));
}

void TFClassEditor::SelectByText(const QString &text, QChar stop, int fallback, QTreeWidgetItem *from) {
  bool started = from == nullptr;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
    started = started || *it == from;
    if (!started)
      continue;
    const QString t = (*it)->text(0);
    QString head = TextBefore(t, stop);
    if (stop == u'(' && head == t)
      head = TextBefore(t, u':');
    if (Trim(head) == text && KindOf(*it) >= nkAttribute) {
      TreeView->setCurrentItem(*it);
      return;
    }
  }
  SelectIndex(fallback);
}

void TFClassEditor::TreeViewChange() {
  QTreeWidgetItem *node = TreeView->currentItem();
  if (!node || !Source)
    return;
  EnableEvents(false);
  QTreeWidgetItem *classNode = GetClassInterfaceNode(node);
  IsClass = KindOf(classNode) == nkClass;
  const int number = GetClassNumber(node);
  TClassifier *c = Source->Classifier(number);
  const TNodeKind kind = KindOf(node);
  int gotoLine = 0;
  if (kind == nkClass || kind == nkInterface) {
    PageControl->setCurrentWidget(TSClass);
    EClass->setText(node->text(0));
    CBKlasseAbstract->setChecked(c && c->IsAbstract());
    QString list;
    if (auto *cls = dynamic_cast<TClass *>(c)) {
      SetTextKeepCaret(EExtends, cls->Ancestor() ? cls->Ancestor()->ShortName() : QString());
      for (TModelEntity *i : cls->Implements())
        if (!i->ShortName().contains(u'{'))
          list += QStringLiteral(", ") + i->ShortName();
      EImplements->setText(list.mid(2));
    } else if (auto *intf = dynamic_cast<TInterface *>(c)) {
      for (TModelEntity *i : intf->Extends())
        if (!i->ShortName().contains(u'{'))
          list += QStringLiteral(", ") + i->ShortName();
      if (list.isEmpty() && intf->Ancestor())
        list = QStringLiteral(", ") + intf->Ancestor()->ShortName();
      SetTextKeepCaret(EExtends, list.mid(2));
    }
    gotoLine = c ? c->LineS() : 0;
  } else if (kind == nkAttributes || kind == nkAttribute) {
    PageControl->setCurrentWidget(TSAttributes);
    BAttributeApply->setEnabled(false);
    EClass->setText(classNode->text(0));
    if (kind == nkAttribute) {
      if (const TAttribute *a = Source->FindAttribute(number, node->data(0, KeyRole).toString())) {
        const TAttributeSpec spec = TClassSource::SpecOf(a);
        SetTextKeepCaret(EAttributeName, spec.Name);
        CBAttributeType->setCurrentText(spec.Type);
        QString value = spec.Value;
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
          value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        SetTextKeepCaret(EAttributeValue, value);
        RGAttributeAccess->setItemIndex(IsClass ? qMin(int(spec.Visibility), 2) : 1);
        CBgetMethod->setChecked(Source->HasGetter(number, spec));
        CBsetMethod->setChecked(Source->HasSetter(number, spec));
        gotoLine = a->LineS();
      }
    } else {
      AddOnce(CBAttributeType, Trim(CBAttributeType->currentText()));
      CBAttributeType->setCurrentIndex(-1);
      CBAttributeType->setEditText(QString());
      EAttributeValue->clear();
      EAttributeName->setFocus();
      if (FKonfiguration && FKonfiguration->AttributesAParametersP) {
        EAttributeName->setText(QStringLiteral("a"));
        Timer1->start();
      } else {
        EAttributeName->clear();
      }
      if (c && !ReadOnly())
        gotoLine = c->PrivateLine;
    }
  } else {
    PageControl->setCurrentWidget(TSMethods);
    BMethodApply->setEnabled(false);
    AllAttributesAsParameters(node);
    EClass->setText(classNode->text(0));
    if (kind == nkMethod) {
      if (const TOperation *o = Source->FindMethod(number, node->data(0, KeyRole).toString())) {
        CBMethodname->setCurrentText(o->Name());
        CBMethodType->setCurrentText(
            o->ReturnValue() && o->OperationType() == otFunction ? o->ReturnValue()->GetShortType() : QString());
        const int k = qMin(int(o->OperationType()), 2);
        RGMethodKind->setItemIndex(IsClass ? k : qMax(0, k - 1));
        RGMethodAccess->setItemIndex(IsClass ? qMin(int(o->Visibility()), 2) : 1);
        FillParams(node);
        gotoLine = o->LineS();
      }
    } else {
      RGMethodKind->setItemIndex(IsClass ? 1 : 0);
      CBMethodname->setEditText(QString());
      for (QComboBox *cb : {CBMethodType, CBParamName, CBParamType}) {
        AddOnce(cb, Trim(cb->currentText()));
        cb->setCurrentIndex(-1);
        cb->setEditText(QString());
      }
      if (FKonfiguration && FKonfiguration->AttributesAParametersP)
        CBParamName->setEditText(QStringLiteral("p"));
      LBParams->clear();
      CBMethodname->setFocus();
      if (c && !ReadOnly())
        gotoLine = c->PublicLine;
    }
    EnableMethodType();
  }
  if (gotoLine > 0 && myEditor.GotoLine)
    myEditor.GotoLine(gotoLine);
  SetClassOrInterface(IsClass);
  ShowMandatoryFields();
  EnableEvents(true);
}

void TFClassEditor::FillParams(QTreeWidgetItem *node) {
  LBParams->clear();
  const TOperation *o = Source->FindMethod(GetClassNumber(node), node->data(0, KeyRole).toString());
  if (!o)
    return;
  for (TModelEntity *e : o->Parameters()) {
    auto *p = static_cast<TParameter *>(e);
    if (!p->TypeClassifier())
      continue;
    const QString type = p->TypeClassifier()->GetShortType();
    LBParams->addItem(p->Name() + QStringLiteral(": ") + type);
    if (p->Name() == CBParamName->currentText())
      CBParamType->setEditText(type);
  }
  const QString pending = CBParamName->currentText() + QStringLiteral(": ") + CBParamType->currentText();
  qDeleteAll(LBParams->findItems(pending, Qt::MatchExactly));
}

void TFClassEditor::AllAttributesAsParameters(QTreeWidgetItem *node) {
  CBParameter->clear();
  const bool ap = FKonfiguration && FKonfiguration->AttributesAParametersP;
  const auto addFrom = [this, ap](const TClassifier *c) {
    for (; c; c = dynamic_cast<const TClass *>(c) ? static_cast<const TClass *>(c)->Ancestor() : nullptr) {
      IModelIteratorPtr it = c->GetAttributes();
      while (it->HasNext()) {
        auto *a = static_cast<TAttribute *>(it->Next());
        QString s = a->toShortString();
        if (ap && s.startsWith(u'a'))
          s[0] = u'p';
        if (CBParameter->findText(s, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
          CBParameter->addItem(s);
      }
      if (!dynamic_cast<const TClass *>(c))
        break;
    }
  };
  const int number = GetClassNumber(node);
  const TClassifier *c = Source->Classifier(number);
  addFrom(c);
  if (c && myUMLForm && myUMLForm->MainModul && myUMLForm->MainModul->Model()) {
    IModelIteratorPtr it = myUMLForm->MainModul->Model()->ModelRoot()->GetAllClassifiers();
    while (it->HasNext()) {
      auto *u = static_cast<TClassifier *>(it->Next());
      if (u->ShortName() == c->ShortName()) {
        if (auto *cls = dynamic_cast<TClass *>(u))
          addFrom(cls->Ancestor());
        break;
      }
    }
  }
  if (KindOf(node) == nkMethod)
    if (const TOperation *o = Source->FindMethod(number, node->data(0, KeyRole).toString()))
      for (TModelEntity *e : o->Parameters()) {
        auto *p = static_cast<TParameter *>(e);
        if (p->TypeClassifier())
          if (const int i =
                  CBParameter->findText(p->Name() + QStringLiteral(": ") + p->TypeClassifier()->GetShortType());
              i >= 0)
            CBParameter->removeItem(i);
      }
  CBParameter->setCurrentIndex(-1);
  CBParameter->setEditText(LNGParameter);
}

void TFClassEditor::SetClassOrInterface(bool isClass) {
  PageControl->setTabText(0, QLatin1Char('&') + (isClass ? LNGClass : LNGInterface));
  LClass->setText(isClass ? LNGClass : LNGInterface);
  ActionInterface->setText(isClass ? LNGInterface : LNGClass);
  BInterface->setText(ActionInterface->text());
  const QStringList access = RGMethodAccessValues.split(QLatin1Char('\n'));
  QStringList kinds = RGMethodKindValues.split(QLatin1Char('\n'));
  if (!isClass && !kinds.isEmpty())
    kinds.removeFirst();
  for (TRadioGroup *g : {RGAttributeAccess, RGMethodAccess})
    if (!RGMethodAccessValues.isEmpty() && g->Items() != access)
      g->setItems(access);
  if (!RGMethodKindValues.isEmpty() && RGMethodKind->Items() != kinds)
    RGMethodKind->setItems(kinds);
  for (QWidget *w :
       std::initializer_list<QWidget *>{LImplements, EImplements, CBKlasseAbstract, CBgetMethod, CBsetMethod})
    w->setVisible(isClass);
  const int h = isClass ? 105 : 65;
  for (QWidget *w :
       std::initializer_list<QWidget *>{RGAttributeAccess, GBAttributeOptions, RGMethodKind, RGMethodAccess})
    w->resize(w->width(), h);
}

void TFClassEditor::PageChanged(int page) {
  if (building_ || !eventsEnabled_)
    return;
  QTreeWidgetItem *node = TreeView->currentItem();
  QTreeWidgetItem *target = page == 0   ? GetClassInterfaceNode(node)
                            : page == 1 ? GetAttributeNode(node)
                                        : GetMethodNode(node);
  if (target && target != node && GetClassInterfaceNode(node) != nullptr) {
    // Only move to the page's folder when the selection belongs to another page.
    const TNodeKind k = KindOf(node);
    const bool onPage = (page == 0 && (k == nkClass || k == nkInterface)) ||
                        (page == 1 && (k == nkAttributes || k == nkAttribute)) ||
                        (page == 2 && (k == nkMethods || k == nkMethod));
    if (!onPage)
      TreeView->setCurrentItem(target);
  }
}

void TFClassEditor::ShowMandatoryFields() {
  SetMandatory(EAttributeName, EAttributeName->text().isEmpty());
  SetMandatory(CBAttributeType, CBAttributeType->currentText().isEmpty());
  SetMandatory(EAttributeValue, EAttributeValue->text().isEmpty() && !IsClass);
  SetMandatory(CBMethodname, CBMethodname->currentText().isEmpty());
  const bool function = RGMethodKind->ItemIndex() == RGMethodKind->Items().size() - 1;
  SetMandatory(CBMethodType, CBMethodType->isEnabled() && CBMethodType->currentText().isEmpty() && function);
  SetMandatory(CBParamType, !CBParamName->currentText().isEmpty() && CBParamType->currentText().isEmpty());
  SetMandatory(CBParamName, CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty());
}

void TFClassEditor::EnableMethodType() {
  const int k = RGMethodKind->ItemIndex();
  CBMethodType->setEnabled(IsClass ? k == 1 || k == 2 : k == 1);
}

void TFClassEditor::RGMethodKindChange() {
  if (IsClass && RGMethodKind->ItemIndex() == 0 && CBMethodname->currentText().isEmpty()) {
    CBMethodname->setEditText(QStringLiteral("create"));
    AddOnce(CBMethodname, QStringLiteral("create"));
  }
  EnableMethodType();
  ShowMandatoryFields();
}

bool TFClassEditor::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(event);
    if (watched == LBParams) {
      if (k->key() == Qt::Key_Delete && !ReadOnly())
        qDeleteAll(LBParams->selectedItems());
      return false;
    }
    auto *combo = qobject_cast<QComboBox *>(watched);
    if (!combo)
      if (auto *line = qobject_cast<QLineEdit *>(watched))
        combo = qobject_cast<QComboBox *>(line->parentWidget());
    if (combo) {
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      if (!enter) {
        ComboBoxInvalid = true;
        if (combo == CBMethodType && k->text().size() > 0) {
          RGMethodKind->setItemIndex(RGMethodKind->Items().size() - 1);
          EnableMethodType();
        }
        return false;
      }
      ComboBoxInvalid = false;
      if (combo == CBAttributeType) {
        BAttributeApply->setEnabled(true);
        EAttributeValue->setFocus();
      } else if (combo == CBMethodname) {
        BMethodChangeClick();
        CBMethodType->setFocus();
      } else if (combo == CBMethodType) {
        CBParamName->setFocus();
      } else if (combo == CBParamName) {
        ParamNameSelected();
        CBParamType->setFocus();
      } else if (combo == CBParamType) {
        BParameterNew->setFocus();
      } else if (combo == CBParameter) {
        emit CBParameter->activated(CBParameter->currentIndex());
      }
      return true;
    }
  } else if (event->type() == QEvent::KeyRelease) {
    if (qobject_cast<QComboBox *>(watched) || qobject_cast<QComboBox *>(watched->parent())) {
      if (!CBAttributeType->currentText().isEmpty())
        BAttributeApply->setEnabled(true);
      if (!CBMethodType->currentText().isEmpty() || RGMethodKind->ItemIndex() == 1 ||
          (!CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty()))
        BMethodApply->setEnabled(true);
      ShowMandatoryFields();
    }
  } else if (event->type() == QEvent::MouseButtonPress && qobject_cast<QComboBox *>(watched)) {
    ComboBoxInvalid = false; // a choice with the mouse counts
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the class page

void TFClassEditor::Changed() {
  if (myEditor.Modified)
    myEditor.Modified();
}

void TFClassEditor::BClassChangeClick() {
  QTreeWidgetItem *node = TreeView->currentItem();
  const QString name = Trim(EClass->text());
  if (!Source || !node || name.isEmpty() || ReadOnly())
    return;
  QTreeWidgetItem *classNode = GetClassInterfaceNode(node);
  IsClass = KindOf(classNode) == nkClass;
  const QString oldName = classNode->text(0);
  const TClassifier *edited = Source->Classifier(classNode->data(0, ClassRole).toInt());
  const QString file = edited ? edited->Pathname : QString();
  const int index = IndexOf(node);
  if (!Source->ChangeHeader(GetClassNumber(node), name, IsClass && CBKlasseAbstract->isChecked(), EExtends->text(),
                            EImplements->text()))
    return;
  if (name != oldName) {
    RemoveType(oldName);
    // The diagram that asked keeps the class's box under its new name.
    if (myUMLForm)
      if (auto *diagram = myUMLForm->RtfdDiagram())
        diagram->RenameClass(oldName, name, file);
  }
  Changed();
  UpdateTreeView();
  if (index < NodeCount())
    SelectIndex(index);
  BClassApply->setEnabled(false);
}

void TFClassEditor::ActionInterfaceExecute() {
  QTreeWidgetItem *node = TreeView->currentItem();
  if (!Source || !node || ReadOnly())
    return;
  const int index = IndexOf(node);
  if (!Source->SwitchClassInterface(GetClassNumber(node)))
    return;
  Changed();
  UpdateTreeView();
  SelectIndex(index);
}

// ---------------------------------------------------------------- the attributes page

bool TFClassEditor::CleanCombo(QComboBox *combo, bool isType) {
  QString text = combo->currentText();
  const int r = TClassSource::MakeIdentifier(text, isType);
  if (r > 0) {
    const bool events = eventsEnabled_;
    EnableEvents(false);
    combo->setEditText(text);
    EnableEvents(events);
  }
  // A combo's text that equals one of its entries takes the entry's spelling.
  if (const int i = combo->findText(combo->currentText(), Qt::MatchFixedString); i >= 0 && r >= 0)
    combo->setEditText(combo->itemText(i));
  return r >= 0;
}

QTreeWidgetItem *TFClassEditor::NodeForApply(TNodeKind folder) {
  QTreeWidgetItem *node = TreeView->currentItem();
  if (node || TreeView->topLevelItemCount() == 0)
    return node;
  // Without a selection the page belongs to the class its name field shows, else to the class
  // added last: the apply adds to its folder.
  QTreeWidgetItem *cls = TreeView->topLevelItem(TreeView->topLevelItemCount() - 1);
  for (int i = 0; i < TreeView->topLevelItemCount(); ++i)
    if (TreeView->topLevelItem(i)->text(0) == Trim(EClass->text()))
      cls = TreeView->topLevelItem(i);
  node = folder == nkAttributes ? GetAttributeNode(cls) : GetMethodNode(cls);
  if (node) {
    const bool events = eventsEnabled_;
    EnableEvents(false);
    const QSignalBlocker quiet(TreeView);
    TreeView->setCurrentItem(node);
    EnableEvents(events);
  }
  return node;
}

// An apply that lacks an input marks the fields still to fill and puts the caret into the first.
void TFClassEditor::ShowMissing(std::initializer_list<QWidget *> fields) {
  ShowMandatoryFields();
  for (QWidget *w : fields)
    if (w->property("mandatory").toBool()) {
      w->setFocus();
      return;
    }
}

void TFClassEditor::BAttributeChangeClick() {
  QTreeWidgetItem *node = NodeForApply(nkAttributes);
  if (!Source || !node || ReadOnly())
    return;
  if (!CleanCombo(CBAttributeType, true))
    return;
  QString name = EAttributeName->text();
  const int r = TClassSource::MakeIdentifier(name, false);
  if (r < 0)
    return;
  if (r > 0) { // the user sees the corrected name first
    EAttributeName->setText(name);
    EAttributeName->setCursorPosition(EAttributeName->text().size());
    return;
  }
  const QString type = Trim(CBAttributeType->currentText());
  if (name.isEmpty() || type.isEmpty() || (!IsClass && Trim(EAttributeValue->text()).isEmpty())) {
    ShowMissing({EAttributeName, CBAttributeType, EAttributeValue});
    return;
  }
  QString value = EAttributeValue->text();
  if (IsClass && !Trim(value).isEmpty()) {
    // Pascal gives a field no initial value in its declaration: the field is written without
    // it, and the user learns where it goes. Cleared first, so leaving the field for the message
    // applies nothing again.
    EAttributeValue->setText(QString());
    value.clear();
    ShowMessage(QString(LNGFieldValue).replace(QStringLiteral("%s"), name));
  }
  const int number = GetClassNumber(node);
  const int top = TreeView->topLevelItemCount() > 0 ? IndexOf(TreeView->itemAt(0, 0)) : 0;
  int select = IndexOf(node);
  TAttributeSpec spec{name, type, value, IsClass ? TVisibility(qMax(0, RGAttributeAccess->ItemIndex())) : viPublic};
  bool written = false;
  if (KindOf(node) == nkAttributes) {
    select = IndexOf(node) + node->childCount() + 1;
    if (AttributeAlreadyExists(node, name))
      ErrorMsg(QString(LNGAlreadyExists).replace(QStringLiteral("%s"), name));
    else
      written =
          Source->NewAttribute(number, spec, IsClass && CBgetMethod->isChecked(), IsClass && CBsetMethod->isChecked());
  } else if (KindOf(node) == nkAttribute) {
    written = Source->ChangeAttribute(number, node->data(0, KeyRole).toString(), spec,
                                      IsClass && CBgetMethod->isChecked(), IsClass && CBsetMethod->isChecked());
  }
  if (!written)
    return;
  Changed();
  UpdateTreeView();
  BAttributeApply->setEnabled(false);
  try {
    if (QTreeWidgetItem *t = NodeAt(top))
      TreeView->scrollToItem(t, QAbstractItemView::PositionAtTop);
    SelectByText(name, u':', select);
  } catch (const std::exception &e) {
    LogExceptionSilent(
        e, QStringLiteral("UClassEditor.BAttributeChangeClick TopItemIndex =%1 NodeIndex = %2").arg(top).arg(select));
  }
  QCoreApplication::processEvents();
}

void TFClassEditor::BAttributeDeleteClick() {
  QTreeWidgetItem *node = TreeView->currentItem();
  if (!Source || KindOf(node) != nkAttribute || ReadOnly())
    return;
  const int index = IndexOf(node);
  // The node the tree would select next when this one went away.
  QTreeWidgetItem *parent = node->parent();
  const int row = parent->indexOfChild(node);
  const int next = row + 1 < parent->childCount() ? index : index - 1;
  if (!Source->DeleteAttribute(GetClassNumber(node), node->data(0, KeyRole).toString()))
    return;
  Changed();
  UpdateTreeView();
  SelectIndex(qMin(index, next));
  BAttributeApply->setEnabled(false);
}

// ---------------------------------------------------------------- the methods page

void TFClassEditor::ParamNameSelected() {
  const QString name = CBParamName->currentText();
  const int i = CBParamName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0 && !CBParamName->itemData(i, TypeRole).toString().isEmpty())
    CBParamType->setEditText(CBParamName->itemData(i, TypeRole).toString());
  if (!CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty()) {
    AddParameter(false);
    BMethodChangeClick();
  }
}

void TFClassEditor::AddParameter(bool apply) {
  const QString name = Trim(CBParamName->currentText()), type = Trim(CBParamType->currentText());
  if (name.isEmpty() || type.isEmpty())
    return;
  LBParams->addItem(name + QStringLiteral(": ") + type);
  if (CBParamName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    CBParamName->addItem(name, type);
    CBParamName->model()->sort(0);
  }
  const bool ap = FKonfiguration && FKonfiguration->AttributesAParametersP;
  CBParamName->setCurrentIndex(-1);
  CBParamName->setEditText(apply && ap ? QStringLiteral("p") : QString());
  CBParamType->setCurrentIndex(-1);
  CBParamType->setEditText(QString());
  if (apply) {
    BMethodChangeClick();
    CBParamName->setFocus();
  }
}

void TFClassEditor::BMethodChangeClick() {
  QTreeWidgetItem *node = NodeForApply(nkMethods);
  if (!Source || !node || ReadOnly())
    return;
  QString methodName = CBMethodname->currentText();
  if (TClassSource::MakeIdentifier(methodName, false) < 0 || !CleanCombo(CBParamName, false) ||
      !CleanCombo(CBMethodType, true) || !CleanCombo(CBParamType, true))
    return;
  CBMethodname->setEditText(methodName);
  RGMethodKindChange();
  methodName = Trim(CBMethodname->currentText());
  const int kind = RGMethodKind->ItemIndex();
  const bool function = IsClass ? kind == 2 : kind == 1;
  const QString paramName = Trim(CBParamName->currentText()), paramType = Trim(CBParamType->currentText());
  if (methodName.isEmpty() || (function && Trim(CBMethodType->currentText()).isEmpty()) ||
      (!paramName.isEmpty() && paramType.isEmpty())) {
    ShowMissing({CBMethodname, CBMethodType, CBParamName, CBParamType});
    return;
  }
  TMethodSpec spec;
  spec.Name = methodName;
  spec.Kind = IsClass ? TOperationType(qBound(0, kind, 2)) : (kind != 0 ? otFunction : otProcedure);
  spec.Visibility = IsClass ? TVisibility(qBound(0, RGMethodAccess->ItemIndex(), 2)) : viPublic;
  spec.ReturnType = spec.Kind == otFunction ? Trim(CBMethodType->currentText()) : QString();
  for (int i = 0; i < LBParams->count(); ++i) {
    const QString entry = LBParams->item(i)->text();
    const qsizetype p = entry.indexOf(u':');
    spec.Params.append({Trim(p < 0 ? entry : entry.left(p)), p < 0 ? QString() : Trim(entry.mid(p + 1))});
  }
  if (!paramName.isEmpty() && !paramType.isEmpty())
    spec.Params.append({paramName, paramType});
  const int number = GetClassNumber(node);
  int select = IndexOf(node);
  bool written = false;
  if (KindOf(node) == nkMethods) {
    int constructors = 0;
    while (constructors < node->childCount() &&
           node->child(constructors)->data(0, KeyRole).toString().startsWith(QLatin1String("constructor ")))
      ++constructors;
    select = IndexOf(node) + 1 + (IsClass && spec.Kind == otConstructor ? constructors : node->childCount());
    if (MethodAlreadyExists(node, spec.NodeText()))
      ErrorMsg(QString(LNGAlreadyExists).replace(QStringLiteral("%s"), spec.NodeText()));
    else
      written = Source->NewMethod(number, spec);
  } else if (KindOf(node) == nkMethod) {
    written = Source->ChangeMethod(number, node->data(0, KeyRole).toString(), spec);
  }
  if (!written)
    return;
  Changed();
  UpdateTreeView();
  BMethodApply->setEnabled(false);
  QTreeWidgetItem *last =
      TreeView->topLevelItemCount() > 0 ? TreeView->topLevelItem(TreeView->topLevelItemCount() - 1) : nullptr;
  SelectByText(methodName, u'(', select, last ? GetMethodNode(last) : nullptr);
}

void TFClassEditor::BMethodDeleteClick() {
  QTreeWidgetItem *node = TreeView->currentItem();
  if (!Source || KindOf(node) != nkMethod || ReadOnly())
    return;
  const int number = GetClassNumber(node);
  const QString text = node->data(0, KeyRole).toString();
  if (Source->MethodHasUserCode(number, text)) {
    const QString name = TextBefore(node->text(0), u'(');
    const QString q = QString(LNGMethodHasSourceCode).replace(QStringLiteral("%s"), TextBefore(name, u':')) +
                      QLatin1Char('\r') + LNGDeleteMethod;
    if (MessageDlg(q, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, TMsgDlgBtn(0), this) != mrYes)
      return;
  }
  const int index = IndexOf(node);
  if (!Source->DeleteMethod(number, text))
    return;
  Changed();
  UpdateTreeView();
  SelectIndex(index == NodeCount() ? index - 1 : index);
  BMethodApply->setEnabled(false);
}

// ---------------------------------------------------------------- commands

void TFClassEditor::ActionNewExecute() {
  QTreeWidgetItem *node = TreeView->currentItem();
  const bool defaults = FKonfiguration && FKonfiguration->DefaultModifiers;
  if (PageControl->currentWidget() == TSAttributes) {
    EAttributeName->clear();
    CBAttributeType->setCurrentIndex(-1);
    CBAttributeType->setEditText(QString());
    EAttributeValue->clear();
    if (QTreeWidgetItem *folder = GetAttributeNode(node))
      TreeView->setCurrentItem(folder);
    if (defaults) {
      RGAttributeAccess->setItemIndex(0);
      CBgetMethod->setChecked(true);
    }
  } else {
    for (QComboBox *c : {CBMethodname, CBMethodType, CBParamName, CBParamType}) {
      c->setCurrentIndex(-1);
      c->setEditText(QString());
    }
    LBParams->clear();
    CBParameter->setEditText(LNGParameter);
    if (QTreeWidgetItem *folder = GetMethodNode(node))
      TreeView->setCurrentItem(folder);
    if (defaults) {
      RGMethodKind->setItemIndex(IsClass ? 1 : 0);
      RGMethodAccess->setItemIndex(2);
    }
  }
}

void TFClassEditor::ActionDeleteExecute() {
  if (PageControl->currentWidget() == TSAttributes)
    BAttributeDeleteClick();
  else
    BMethodDeleteClick();
}

void TFClassEditor::MoveNode(QTreeWidgetItem *target, QTreeWidgetItem *dragged) {
  if (!Source || !target || !dragged || ReadOnly())
    return;
  const TNodeKind d = KindOf(dragged), t = KindOf(target);
  if (d != nkAttribute && d != nkMethod)
    return;
  if (GetClassInterfaceNode(target) != GetClassInterfaceNode(dragged))
    return;
  // A folder stands for its first member.
  if ((t == nkAttributes || t == nkMethods) && target->childCount() > 0)
    target = target->child(0);
  const int index = IndexOf(target);
  const int number = GetClassNumber(dragged);
  bool moved = false;
  if (d == nkAttribute && KindOf(target) == nkAttribute)
    moved = Source->MoveAttribute(number, dragged->data(0, KeyRole).toString(), target->data(0, KeyRole).toString());
  else if (d == nkMethod && KindOf(target) == nkMethod)
    moved = Source->MoveMethod(number, dragged->data(0, KeyRole).toString(), target->data(0, KeyRole).toString());
  if (!moved)
    return;
  Changed();
  UpdateTreeView();
  SelectIndex(index);
}
