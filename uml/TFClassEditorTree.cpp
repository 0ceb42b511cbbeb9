// The class editor's tree of classes, attributes and methods: finding its nodes, filling it, and the page and fields
// that follow the selected node.
#include "uml/TFClassEditor.h"

#include "config/store/Settings.h"
#include "config/store/UMLSettings.h"
#include "config/TRadioGroup.h"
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
#include "platform/StringList.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFClassEditorHelpers.h"
#include "uml/TFUMLForm.h"
#include "uml/UMLConfig.h"
#include "util/Text.h"
#include "util/widgets/TDMImages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

using namespace ClassEditorHelpers;

namespace {

void SetMandatory(QWidget *w, bool mandatory) {
  // ShowMissing reads this property to find the field for the caret, so colour and property have
  // to be set together.
  w->setProperty("mandatory", mandatory);
  QPalette p = w->palette();
  p.setColor(QPalette::Base, mandatory ? QApplication::palette().color(QPalette::ToolTipBase)
                                       : QApplication::palette().color(QPalette::Base));
  w->setPalette(p);
}

// QLineEdit::setText puts the caret at the end, which would disturb someone typing. Equal text is
// left untouched, and otherwise the old position is kept up to the new length: caret 7 in a new
// text of 4 characters goes to 4.
void SetTextKeepCaret(QLineEdit *e, const QString &text) {
  if (e->text() == text)
    return;
  const int pos = e->cursorPosition();
  e->setText(text);
  e->setCursorPosition(qMin(pos, int(text.size())));
}

} // namespace

// A null node yields the kind with value 0, so handlers can ask for the kind of an empty
// selection.
TFClassEditor::TNodeKind TFClassEditor::KindOf(const QTreeWidgetItem *node) {
  return node ? TNodeKind(node->data(0, KindRole).toInt()) : TNodeKind(0);
}

// Only top-level nodes carry the class number, hence the climb. Null gives -1.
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
  // Relies on UpdateTreeView creating the attributes folder first and the methods folder second
  // under each class; GetMethodNode takes child 1 for the same reason.
  return c && c->childCount() > 0 ? c->child(0) : nullptr;
}

QTreeWidgetItem *TFClassEditor::GetMethodNode(QTreeWidgetItem *node) const {
  QTreeWidgetItem *c = GetClassInterfaceNode(node);
  return c && c->childCount() > 1 ? c->child(1) : nullptr;
}

// Compares only the part before the colon, with case, so "Count" and "count" count as different
// names. Any node of the class may be passed, as its folder is looked up.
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

// Indexes count the nodes from top to bottom, children right after their parent and collapsed ones
// included. A class with two attributes and one method has the class at 0, the folders at 1 and 4,
// the attributes at 2 and 3 and the method at 5. An index out of range gives null.
QTreeWidgetItem *TFClassEditor::NodeAt(int index) const {
  int i = 0;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it, ++i)
    if (i == index)
      return *it;
  return nullptr;
}

// The inverse of NodeAt, with -1 for a node that is not in the tree, null included. Both walk the
// tree, so an index is valid only until the next rebuild.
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

// Parses the source again and builds the whole tree from the model. All earlier item pointers are
// dead afterwards, so callers keep indexes or texts and select again themselves.
void TFClassEditor::UpdateTreeView() {
  if (!Source)
    return;
  const bool events = eventsEnabled_;
  EnableEvents(false);
  // With this flag set and events off, PageChanged ignores whatever the clearing and filling sets
  // off.
  building_ = true;
  TreeView->clear();
  Source->Parse();
  const bool dark = UMLConfig::IsDark();
  const auto icon = [dark](TImage image) { return DMImages ? DMImages->Icon(image, dark) : QIcon(); };
  TObjectModel *model = Source->Model();
  bool first = true;
  if (model) {
    IModelIteratorPtr it = model->ModelRoot()->GetAllClassifiers();
    // The number advances for skipped classifiers too, because it is the position in the model's
    // sequence that Source->Classifier expects. If the second of three is neither class nor
    // interface, the nodes get 0 and 2.
    for (int number = 0; it->HasNext(); ++number) {
      auto *c = static_cast<TClassifier *>(it->Next());
      const bool isInterface = TClassSource::IsInterface(c);
      if (!isInterface && !c->InheritsFrom(ClassOf<TClass>()))
        continue;
      // The name field shows the first class until a node is selected, and NodeForApply uses that
      // field to choose a class when there is no selection.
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
        // The key is what the commands hand to Source to find the member: the plain name for an
        // attribute, the short operation text for a method. The visible node text is built
        // separately and may differ.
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

// An index past the end or -1 selects the last node, and an empty tree is left without a
// selection.
void TFClassEditor::SelectIndex(int index) {
  if (QTreeWidgetItem *n = NodeAt(index))
    TreeView->setCurrentItem(n);
  else if (const int count = NodeCount(); count > 0)
    TreeView->setCurrentItem(NodeAt(count - 1));
}

// Selects the first member whose name matches, beginning at from itself, or at the top if from is
// null. The fallback index is used only when none matches.
void TFClassEditor::SelectByText(const QString &text, QChar stop, int fallback, QTreeWidgetItem *from) {
  bool started = from == nullptr;
  for (QTreeWidgetItemIterator it(TreeView); *it; ++it) {
    started = started || *it == from;
    if (!started)
      continue;
    const QString t = (*it)->text(0);
    QString head = TextBefore(t, stop);
    // A function without parameters has no parenthesis, so "Size: Integer" would be compared
    // whole; cutting it at the colon gives Size.
    if (stop == u'(' && head == t)
      head = TextBefore(t, u':');
    // The comparison depends on the order of the enum: only kinds from nkAttribute upwards are
    // accepted as members.
    if (Trim(head) == text && KindOf(*it) >= nkAttribute) {
      TreeView->setCurrentItem(*it);
      return;
    }
  }
  SelectIndex(fallback);
}

// Shows the page for the selected node and loads its fields from the model. Events are off
// meanwhile, so setting a field is not taken for user input.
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
    // Each name is added with a leading ", " and mid(2) drops the first one, so ", A, B" becomes
    // "A, B" and an empty list stays empty. Names containing a brace are left out.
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
      // An interface without entries in Extends shows its ancestor instead, if it has one.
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
        // A quoted value is shown without its outer quotes and with doubled quotes halved, so
        // 'It''s' appears as It's. The length test keeps a single quote character from counting as
        // both ends.
        if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
          value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
        SetTextKeepCaret(EAttributeValue, value);
        RGAttributeAccess->setItemIndex(IsClass ? qMin(int(spec.Visibility), 2) : 1);
        CBgetMethod->setChecked(Source->HasGetter(number, spec));
        CBsetMethod->setChecked(Source->HasSetter(number, spec));
        gotoLine = a->LineS();
      }
    } else {
      // A type typed by hand is put into the list before the field is emptied, so it can be chosen
      // again. AddOnce ignores an empty text.
      AddOnce(CBAttributeType, Trim(CBAttributeType->currentText()));
      CBAttributeType->setCurrentIndex(-1);
      CBAttributeType->setEditText(QString());
      EAttributeValue->clear();
      EAttributeName->setFocus();
      if (UMLSettings().AttributesAParametersP) {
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
        // The operation types run from constructor over procedure to function. An interface has no
        // constructor entry, so its indexes are one lower: a function with k = 2 is entry 1.
        RGMethodKind->setItemIndex(IsClass ? k : qMax(0, k - 1));
        RGMethodAccess->setItemIndex(IsClass ? qMin(int(o->Visibility()), 2) : 1);
        FillParams(node);
        gotoLine = o->LineS();
      }
    } else {
      RGMethodKind->setItemIndex(IsClass ? 1 : 0);
      CBMethodname->setEditText(QString());
      for (QComboBox *cb : {CBMethodType, CBParamName, CBParamType}) {
        // As on the attributes page, typed entries are kept in their lists before the combos are
        // emptied.
        AddOnce(cb, Trim(cb->currentText()));
        cb->setCurrentIndex(-1);
        cb->setEditText(QString());
      }
      if (UMLSettings().AttributesAParametersP)
        CBParamName->setEditText(QStringLiteral("p"));
      LBParams->clear();
      CBMethodname->setFocus();
      if (c && !ReadOnly())
        gotoLine = c->PublicLine;
    }
    EnableMethodType();
  }
  // Zero means that no line is known or that none is wanted, as for a folder in a read-only
  // source.
  if (gotoLine > 0 && myEditor.GotoLine)
    myEditor.GotoLine(gotoLine);
  SetClassOrInterface(IsClass);
  ShowMandatoryFields();
  // Events are switched on here regardless of their state before the call. Code that needs them to
  // stay off while it selects a node has to block the tree's signals, as NodeForApply does.
  EnableEvents(true);
}

void TFClassEditor::FillParams(QTreeWidgetItem *node) {
  LBParams->clear();
  const TOperation *o = Source->FindMethod(GetClassNumber(node), node->data(0, KeyRole).toString());
  if (!o)
    return;
  for (TModelEntity *e : o->Parameters()) {
    auto *p = static_cast<TParameter *>(e);
    // Parameters without a resolved type have no text to show and are left out of the list.
    if (!p->TypeClassifier())
      continue;
    const QString type = p->TypeClassifier()->GetShortType();
    LBParams->addItem(p->Name() + QStringLiteral(": ") + type);
    if (p->Name() == CBParamName->currentText())
      CBParamType->setEditText(type);
  }
  // A pair that stands in the two combos is taken out of the list, since BMethodChangeClick
  // appends it from there and would otherwise write it twice. Deleting a list item also removes it
  // from its widget.
  const QString pending = CBParamName->currentText() + QStringLiteral(": ") + CBParamType->currentText();
  qDeleteAll(LBParams->findItems(pending, Qt::MatchExactly));
}

// Fills the combo with attributes offered as parameters: those of the class and its ancestors,
// without the parameters the selected method already has.
void TFClassEditor::AllAttributesAsParameters(QTreeWidgetItem *node) {
  CBParameter->clear();
  const bool ap = UMLSettings().AttributesAParametersP;
  const auto addFrom = [this, ap](const TClassifier *c) {
    // A class leads on to its ancestor until there is none, while an interface contributes only
    // its own attributes.
    for (; c; c = dynamic_cast<const TClass *>(c) ? static_cast<const TClass *>(c)->Ancestor() : nullptr) {
      IModelIteratorPtr it = c->GetAttributes();
      while (it->HasNext()) {
        auto *a = static_cast<TAttribute *>(it->Next());
        // With the prefix setting on, "aName: string" is offered as "pName: string". The duplicate
        // check comes after this change, so it compares the texts as offered.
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
  // The diagram's model may know ancestors that lie outside the edited source. The class is looked
  // up there by its short name, and only its ancestors are added, as its own attributes are
  // already in the list. The search ends at the first classifier of that name.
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
  // With no entry current, the edit text serves as a prompt.
  CBParameter->setCurrentIndex(-1);
  CBParameter->setEditText(LNGParameter);
}

void TFClassEditor::SetClassOrInterface(bool isClass) {
  PageControl->setTabText(0, QLatin1Char('&') + (isClass ? LNGClass : LNGInterface));
  LClass->setText(isClass ? LNGClass : LNGInterface);
  // The action is labelled with the opposite kind, the one a switch would lead to.
  ActionInterface->setText(isClass ? LNGInterface : LNGClass);
  BInterface->setText(ActionInterface->text());
  const QStringList access = RGMethodAccessValues.split(QLatin1Char('\n'));
  QStringList kinds = RGMethodKindValues.split(QLatin1Char('\n'));
  // The constructor is the first kind and is dropped for interfaces. BMethodChangeClick and
  // TreeViewChange count on this shift by one.
  if (!isClass && !kinds.isEmpty())
    kinds.removeFirst();
  // The entries are replaced only if they differ, so selecting another node of the same kind does
  // not touch the groups. An empty value string leaves the existing entries in place.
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
  // TreeViewChange changes the page with events off, so its own switch does not come back here and
  // move the selection.
  if (building_ || !eventsEnabled_)
    return;
  QTreeWidgetItem *node = TreeView->currentItem();
  QTreeWidgetItem *target = page == 0   ? GetClassInterfaceNode(node)
                            : page == 1 ? GetAttributeNode(node)
                                        : GetMethodNode(node);
  if (target && target != node && GetClassInterfaceNode(node) != nullptr) {
    // Only move to the page's folder when the selection belongs to another page.
    const TNodeKind k = KindOf(node);
    // A selected member keeps its selection when its own page is shown; only a node that belongs
    // to another page gives way to the folder or class node.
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
  // Function is the last entry in both lists, index 2 of three for a class and 1 of two for an
  // interface, so the test needs no case for IsClass.
  const bool function = RGMethodKind->ItemIndex() == RGMethodKind->Items().size() - 1;
  SetMandatory(CBMethodType, CBMethodType->isEnabled() && CBMethodType->currentText().isEmpty() && function);
  // The two parameter fields demand each other: one filled alone marks the other, while both empty
  // is valid because a method needs no parameter.
  SetMandatory(CBParamType, !CBParamName->currentText().isEmpty() && CBParamType->currentText().isEmpty());
  SetMandatory(CBParamName, CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty());
}

void TFClassEditor::EnableMethodType() {
  const int k = RGMethodKind->ItemIndex();
  // For a class the field is also open with procedure chosen, because typing a type there turns
  // the kind into function, as eventFilter does.
  CBMethodType->setEnabled(IsClass ? k == 1 || k == 2 : k == 1);
}

void TFClassEditor::RGMethodKindChange() {
  // Only an empty name is replaced, so a constructor name the user typed stays.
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
      // Deleting the items takes them out of the list. The method itself changes only with the
      // next apply, and the key still goes on to the list widget.
      if (k->key() == Qt::Key_Delete && !ReadOnly())
        qDeleteAll(LBParams->selectedItems());
      return false;
    }
    auto *combo = qobject_cast<QComboBox *>(watched);
    // In an editable combo the keys arrive at its line edit, so the combo is found through the
    // parent.
    if (!combo)
      if (auto *line = qobject_cast<QLineEdit *>(watched))
        combo = qobject_cast<QComboBox *>(line->parentWidget());
    if (combo) {
      const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
      if (!enter) {
        // Typing alone is not yet a choice; Enter or a mouse press clears the flag again.
        ComboBoxInvalid = true;
        // Keys without text, such as the arrows, leave the kind alone. Others make it function,
        // the last entry, since only a function has a return type.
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
        // Enter is passed on as an activation, so it has the same effect as picking the entry from
        // the list.
        emit CBParameter->activated(CBParameter->currentIndex());
      }
      // Enter is consumed here, because QDialog would otherwise press its default button.
      return true;
    }
  } else if (event->type() == QEvent::KeyRelease) {
    // The release is used because the text contains the typed character only after the press was
    // handled. Here too, either the combo or its line edit may be the watched object.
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
