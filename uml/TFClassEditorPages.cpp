// The class editor's pages and commands: applying and deleting a class, an attribute or a method, new nodes, and
// members moved by dragging.
#include "uml/TFClassEditor.h"
#include "uml/TFClassEditorHelpers.h"

#include "config/store/Settings.h"
#include "config/store/UMLSettings.h"
#include "config/TRadioGroup.h"
#include "document/TFFormular.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClassifier.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TParameter.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "platform/Dialogs.h"
#include "platform/StringList.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagram.h"
#include "util/SilentLog.h"
#include "util/Text.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

using namespace ClassEditorHelpers;

// ---------------------------------------------------------------- the class page

void TFClassEditor::Changed() {
  // An unset callback is skipped. The commands call this only after Source returned true, so a
  // refused edit reports no change.
  if (myEditor.Modified)
    myEditor.Modified();
}

// Applies the header of the class that owns the selected node, so a selected attribute or method
// works as well as the class node itself. An empty name, no selection or a read-only source leaves
// everything as it is.
void TFClassEditor::BClassChangeClick() {
  QTreeWidgetItem *node = TreeView->currentItem();
  const QString name = Trim(EClass->text());
  if (!Source || !node || name.isEmpty() || ReadOnly())
    return;
  QTreeWidgetItem *classNode = GetClassInterfaceNode(node);
  IsClass = KindOf(classNode) == nkClass;
  // The old name and the path are copied before ChangeHeader, because the diagram needs them
  // afterwards to find the box, and the rebuilt tree no longer holds the old text.
  const QString oldName = classNode->text(0);
  const TClassifier *edited = Source->Classifier(classNode->data(0, ClassRole).toInt());
  const QString file = edited ? edited->Pathname : QString();
  const int index = IndexOf(node);
  if (!Source->ChangeHeader(GetClassNumber(node), name, IsClass && CBKlasseAbstract->isChecked(), EExtends->text(),
                            EImplements->text()))
    return;
  // Only the old name has to leave the type lists here. UpdateTreeView passes the new one to
  // AddType when it rebuilds the class node.
  if (name != oldName) {
    RemoveType(oldName);
    // The diagram that asked keeps the class's box under its new name.
    if (myUMLForm)
      if (auto *diagram = myUMLForm->RtfdDiagram())
        diagram->RenameClass(oldName, name, file);
  }
  Changed();
  UpdateTreeView();
  // Without this test SelectIndex would fall back to the last node if the rebuilt tree had become
  // shorter.
  if (index < NodeCount())
    SelectIndex(index);
  BClassApply->setEnabled(false);
}

void TFClassEditor::ActionInterfaceExecute() {
  QTreeWidgetItem *node = TreeView->currentItem();
  if (!Source || !node || ReadOnly())
    return;
  // The position is saved as a number because UpdateTreeView clears the tree, which deletes node
  // and all other items. The same holds for each command below that reselects.
  const int index = IndexOf(node);
  if (!Source->SwitchClassInterface(GetClassNumber(node)))
    return;
  Changed();
  UpdateTreeView();
  SelectIndex(index);
}

// ---------------------------------------------------------------- the attributes page

bool TFClassEditor::CleanCombo(QComboBox *combo, bool isType) {
  // MakeIdentifier corrects text in place and answers in its sign: below zero the input is
  // refused, above zero it was changed and must go back into the combo. With an entry String, an
  // accepted "string" then becomes String, since the lookup without the case flag ignores case.
  QString text = combo->currentText();
  const int r = TClassSource::MakeIdentifier(text, isType);
  if (r > 0) {
    // The previous state is restored rather than simply switching events on, so a caller that had
    // them off keeps them off.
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

// Gives the node an apply works on. A current node is returned whatever its kind, so callers still
// check KindOf; folder matters only when nothing is selected. An empty tree gives null.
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
    // The tree's signals are blocked because TreeViewChange empties the input fields when a folder
    // is selected, and those fields hold what is about to be applied.
    const QSignalBlocker quiet(TreeView);
    TreeView->setCurrentItem(node);
    EnableEvents(events);
  }
  return node;
}

// An apply that lacks an input marks the fields still to fill and puts the caret into the first.
void TFClassEditor::ShowMissing(std::initializer_list<QWidget *> fields) {
  // This has to run first: it sets the "mandatory" property that the loop reads. The order of the
  // list decides which field gets the caret, and if none is marked the focus stays where it is.
  ShowMandatoryFields();
  for (QWidget *w : fields)
    if (w->property("mandatory").toBool()) {
      w->setFocus();
      return;
    }
}

// With the attributes folder selected this adds an attribute, with an attribute selected it
// changes that one, and with a node of another kind nothing is written.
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
  // A corrected name ends the call without writing, so it takes a second apply to store it. A
  // corrected type, in contrast, is accepted at once by CleanCombo.
  if (r > 0) { // the user sees the corrected name first
    EAttributeName->setText(name);
    EAttributeName->setCursorPosition(EAttributeName->text().size());
    return;
  }
  const QString type = Trim(CBAttributeType->currentText());
  // An attribute of an interface also needs a value, while for a class the value may be empty.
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
  // Remembers the first visible row, so the rebuilt tree can be scrolled back to it.
  const int top = TreeView->topLevelItemCount() > 0 ? IndexOf(TreeView->itemAt(0, 0)) : 0;
  int select = IndexOf(node);
  // A radio group without a choice reports -1, which qMax turns into the first visibility.
  // Attributes of an interface are public whatever the group shows.
  TAttributeSpec spec{name, type, value, IsClass ? TVisibility(qMax(0, RGAttributeAccess->ItemIndex())) : viPublic};
  bool written = false;
  if (KindOf(node) == nkAttributes) {
    // The fallback position is the row after the folder's last child. A folder at 1 with three
    // attributes at 2 to 4 gives 1 + 3 + 1 = 5, where an appended attribute lands.
    select = IndexOf(node) + node->childCount() + 1;
    if (AttributeAlreadyExists(node, name))
      ErrorMsg(QString(LNGAlreadyExists).replace(QStringLiteral("%s"), name));
    else
      written =
          Source->NewAttribute(number, spec, IsClass && CBgetMethod->isChecked(), IsClass && CBsetMethod->isChecked());
  } else if (KindOf(node) == nkAttribute) {
    // The key holds the name from the last parse. Source needs it to find the attribute, because
    // the name field may already contain the new one.
    written = Source->ChangeAttribute(number, node->data(0, KeyRole).toString(), spec,
                                      IsClass && CBgetMethod->isChecked(), IsClass && CBsetMethod->isChecked());
  }
  if (!written)
    return;
  Changed();
  UpdateTreeView();
  BAttributeApply->setEnabled(false);
  // By now the change is written, so an exception while scrolling or selecting is only logged and
  // does not undo the edit.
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
  // If a sibling follows, it moves up into the freed index; otherwise the node above is taken.
  // With attributes at 2 to 4, deleting 3 selects 3 again, deleting 4 selects 3, and deleting a
  // sole attribute at 2 selects its folder at 1.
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
  // A name that is in the list brings along the type stored with it by AddParameter. Once both
  // fields are filled, the pair is added and the method applied without a further click.
  const QString name = CBParamName->currentText();
  const int i = CBParamName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0 && !CBParamName->itemData(i, TypeRole).toString().isEmpty())
    CBParamType->setEditText(CBParamName->itemData(i, TypeRole).toString());
  if (!CBParamName->currentText().isEmpty() && !CBParamType->currentText().isEmpty()) {
    // AddParameter empties both combos before the apply. Otherwise BMethodChangeClick would take
    // the pair twice, once from the list and once from the fields.
    AddParameter(false);
    BMethodChangeClick();
  }
}

void TFClassEditor::AddParameter(bool apply) {
  const QString name = Trim(CBParamName->currentText()), type = Trim(CBParamType->currentText());
  if (name.isEmpty() || type.isEmpty())
    return;
  // BMethodChangeClick splits this text at the colon again and FillParams builds the same form, so
  // the separator has to agree in all three places.
  LBParams->addItem(name + QStringLiteral(": ") + type);
  if (CBParamName->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
    // The second argument is stored under Qt::UserRole, which is TypeRole. A name already in the
    // list keeps the type it was first added with.
    CBParamName->addItem(name, type);
    CBParamName->model()->sort(0);
  }
  const bool ap = UMLSettings().AttributesAParametersP;
  CBParamName->setCurrentIndex(-1);
  CBParamName->setEditText(apply && ap ? QStringLiteral("p") : QString());
  CBParamType->setCurrentIndex(-1);
  CBParamType->setEditText(QString());
  if (apply) {
    BMethodChangeClick();
    CBParamName->setFocus();
  }
}

// Adds a method when the methods folder is selected and changes the selected one when it is a
// method. The parameters come from the list, followed by a complete pair still standing in the two
// parameter combos.
void TFClassEditor::BMethodChangeClick() {
  QTreeWidgetItem *node = NodeForApply(nkMethods);
  if (!Source || !node || ReadOnly())
    return;
  QString methodName = CBMethodname->currentText();
  if (TClassSource::MakeIdentifier(methodName, false) < 0 || !CleanCombo(CBParamName, false) ||
      !CleanCombo(CBMethodType, true) || !CleanCombo(CBParamType, true))
    return;
  CBMethodname->setEditText(methodName);
  // For a constructor without a name this fills in "create", which is why the name is read from
  // the combo again afterwards.
  RGMethodKindChange();
  methodName = Trim(CBMethodname->currentText());
  const int kind = RGMethodKind->ItemIndex();
  // The list for interfaces lacks the constructor entry, so function is index 2 for a class but 1
  // for an interface.
  const bool function = IsClass ? kind == 2 : kind == 1;
  const QString paramName = Trim(CBParamName->currentText()), paramType = Trim(CBParamType->currentText());
  // A parameter name without a type stops the apply. A type without a name does not; it is left
  // out when the parameters are collected.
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
    // "x: Integer" becomes the name x and the type Integer. An entry without a colon is taken
    // whole as the name, with an empty type.
    const qsizetype p = entry.indexOf(u':');
    spec.Params.append({Trim(p < 0 ? entry : entry.left(p)), p < 0 ? QString() : Trim(entry.mid(p + 1))});
  }
  if (!paramName.isEmpty() && !paramType.isEmpty())
    spec.Params.append({paramName, paramType});
  const int number = GetClassNumber(node);
  int select = IndexOf(node);
  bool written = false;
  if (KindOf(node) == nkMethods) {
    // Counts the constructors at the head of the folder, as a new one is expected right after
    // them. For a folder at 5 with two constructors among four methods, the fallback is 8 for a
    // constructor and 10 for another method.
    int constructors = 0;
    while (constructors < node->childCount() &&
           node->child(constructors)->data(0, KeyRole).toString().startsWith(QLatin1String("constructor ")))
      ++constructors;
    select = IndexOf(node) + 1 + (IsClass && spec.Kind == otConstructor ? constructors : node->childCount());
    // The whole node text is compared, so a method of the same name with other parameters is not a
    // duplicate.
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
    // The name is cut at the parenthesis and then at the colon, because a function without
    // parameters reads like "Size: Integer" and has no parenthesis.
    const QString name = TextBefore(node->text(0), u'(');
    const QString q = QString(LNGMethodHasSourceCode).replace(QStringLiteral("%s"), TextBefore(name, u':')) +
                      QLatin1Char('\r') + LNGDeleteMethod;
    // No and Cancel both keep the method. The question appears only if Source finds user code in
    // it.
    if (MessageDlg(q, TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, TMsgDlgBtn(0), this) != mrYes)
      return;
  }
  const int index = IndexOf(node);
  if (!Source->DeleteMethod(number, text))
    return;
  Changed();
  UpdateTreeView();
  // When the last node of the tree was deleted, its index equals the new count, so the node before
  // it is selected.
  SelectIndex(index == NodeCount() ? index - 1 : index);
  BMethodApply->setEnabled(false);
}

// ---------------------------------------------------------------- commands

void TFClassEditor::ActionNewExecute() {
  // Prepares the fields for a new member and selects its folder, which makes the next apply add
  // instead of change. Nothing is written to Source here.
  QTreeWidgetItem *node = TreeView->currentItem();
  const bool defaults = SettingsAreStored() && UMLSettings().DefaultModifiers;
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
    // The defaults come after the folder is selected, since TreeViewChange sets the method kind
    // itself and would override them. Index 1 for a class and 0 for an interface both mean a
    // procedure.
    if (defaults) {
      RGMethodKind->setItemIndex(IsClass ? 1 : 0);
      RGMethodAccess->setItemIndex(2);
    }
  }
}

void TFClassEditor::ActionDeleteExecute() {
  // The visible page decides, not the node. Each handler returns by itself if the selected node is
  // not of its kind, so on the class page nothing is deleted.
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
  // Members move only within their own class or interface.
  if (GetClassInterfaceNode(target) != GetClassInterfaceNode(dragged))
    return;
  // A folder stands for its first member.
  if ((t == nkAttributes || t == nkMethods) && target->childCount() > 0)
    target = target->child(0);
  // Taken after a folder was replaced by its first member and before the rebuild, so the selection
  // goes to the place the target had. If the kinds differ, as for an attribute dropped on a
  // method, moved stays false and nothing happens.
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
