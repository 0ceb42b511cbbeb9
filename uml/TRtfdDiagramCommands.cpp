// A class diagram's commands: deleting and editing what is selected, comment boxes, the popup menus of boxes and
// connections, and opening or inserting classes.
#include "uml/TRtfdDiagram.h"
#include "uml/UMLCommandIds.h"

#include "document/IDocumentHost.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivLayout.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include "kivmodel/Model/TAttribute.h"
#include "kivmodel/Model/TClass.h"
#include "kivmodel/Model/TInterface.h"
#include "kivmodel/Model/TLogicPackage.h"
#include "kivmodel/Model/TObjectModel.h"
#include "kivmodel/Model/TObjekt.h"
#include "kivmodel/Model/TOperation.h"
#include "kivmodel/Model/TUnitPackage.h"
#include "platform/Dialogs.h"
#include "uml/TAFrameDiagram.h"
#include "uml/TFUMLForm.h"
#include "uml/TRtfdDiagramHelpers.h"
#include "uml/UMLCommands.h"
#include "uml/UMLConfig.h"
#include "uml/UMLImages.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/WaitCursor.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QRandomGenerator>
#include <algorithm>
#include "uml/core/UMLTag.h"

using namespace kiv;
using namespace RtfdDiagramHelpers;

namespace {

// Gives 0 to 49. Added to the place of a comment box so that several created from the same
// starting point seldom cover each other exactly.
int Random50() { return int(QRandomGenerator::global()->bounded(50)); }

} // namespace

// ---- commands ----

void TRtfdDiagram::DeleteSelectedControls() {
  // The list is taken before anything is removed and serves twice: as the boxes to delete and as
  // the test for which boxes stay.
  const QList<QWidget *> selected = Panel->GetSelectedControls();
  if (selected.isEmpty())
    return;
  // A reference, so a deletion below changes the model's own list, the one StoreDiagram writes as
  // [Files].
  StringList &files = Model->ModelRoot()->Files;
  QList<QWidget *> toFree;
  for (QWidget *w : selected) {
    auto *box = qobject_cast<TRtfdBox *>(w);
    if (!box)
      continue;
    if (IsClassBox(box) || IsInterfaceBox(box)) {
      // The file leaves the diagram only when no box that stays comes from it.
      const QString p = box->GetPathname();
      int index = -1;
      for (int i = 0; i < files.Count() && index < 0; ++i)
        if (files[i].compare(p, Qt::CaseInsensitive) == 0)
          index = i;
      if (index >= 0) {
        // Example: u.pas holds A and B. Deleting only A keeps the file, since B's box has the same
        // path and stays. Deleting both drops the file at the first box, as the other is selected
        // too; the second box then finds no index and skips this step.
        bool kept = false;
        for (QWidget *other : Panel->GetManagedObjects()) {
          auto *ob = qobject_cast<TRtfdBox *>(other);
          kept = kept ||
                 (ob && !selected.contains(other) && (IsClassBox(ob) || IsInterfaceBox(ob)) && ob->GetPathname() == p);
        }
        if (!kept)
          files.Delete(index);
      }
    }
    // Every deleted box leaves the registry and is freed; the canvas forgets it first.
    const int i = BoxNames.IndexOfObject(box);
    // BoxNames holds plain pointers that other methods cast and use, so the entry must be gone
    // before the box is freed.
    if (i >= 0)
      BoxNames.Delete(i);
    toFree.append(box);
  }
  Panel->DeleteSelectedControls();
  qDeleteAll(toFree);
  // Comes after the registry has lost the boxes, because it looks up each attribute's type there
  // and clears the mark where no box is found.
  UnmarkLostRelations();
}

// Edits one box only: the first selected, or the first on the canvas when nothing is selected.
void TRtfdDiagram::ClassEditSelectedDiagramElements() {
  QWidget *w = Panel->GetFirstSelected();
  if (!w)
    w = Panel->GetFirstManaged();
  if (w)
    ClassEditSelectedDiagramElements(w);
}

void TRtfdDiagram::ClassEditSelectedDiagramElements(QWidget *C) {
  auto *box = qobject_cast<TRtfdBox *>(C);
  if (!box)
    return;
  QString p;
  // The path stays empty for comment and object boxes and for a box whose full name the diagram
  // cannot find; then only the selection is cleared at the end.
  if ((IsClassBox(box) || IsInterfaceBox(box)) && FindBox(box->Entity->GetFullname()))
    p = ChangeFileExt(box->GetPathname(), QStringLiteral(".pas"));
  IDocumentHost *host = DocumentHost();
  if (!p.isEmpty() && !p.startsWith(UMLConfig::TempDir()) && QFileInfo(p).isFile()) {
    // The class editor is given a path, so text still unsaved in an open source editor is written
    // to disk first.
    if (TFFormular *editor = GibTDIFensterTyp(*host, p, QStringLiteral("%E%")); editor && editor->Modified())
      host->DoSave(editor, false);
    if (GetActiveFormTag(*host) == TagUML) {
      // Set before EditClass, because the editor fetches the name through TakeClassToEdit, which
      // hands it out once and empties it.
      ClassToEdit = box->Entity->Name();
      UMLCommands::EditClass(p, QStringLiteral("Refresh"), qobject_cast<TFUMLForm *>(host->ActiveDocument()));
    }
  }
  Panel->ClearSelection(true);
}

void TRtfdDiagram::SourceEditSelectedDiagramElements(QWidget *C) {
  Panel->ClearSelection(true);
  auto *box = qobject_cast<TRtfdBox *>(C);
  if (box && FindBox(box->Entity->GetFullname()))
    ShowFile(ChangeFileExt(box->GetPathname(), QStringLiteral(".pas")));
}

// With nothing selected, the source of every class and interface box on the canvas is shown, one
// ShowFile call per box; two classes of one unit pass the same path twice.
void TRtfdDiagram::SourceEditSelectedDiagramElements() {
  QList<QWidget *> L = Panel->GetSelectedControls();
  if (L.isEmpty())
    L = Panel->GetManagedObjects();
  for (QWidget *w : L)
    if (IsClassBox(w) || IsInterfaceBox(w))
      ShowFile(static_cast<TRtfdBox *>(w)->GetPathname());
}

bool TRtfdDiagram::hasEditableClass() {
  QWidget *w = Panel->GetFirstSelected();
  if (!w)
    w = Panel->GetFirstManaged();
  // The cast admits class boxes only, so a selected interface box gives false although
  // ClassEditSelectedDiagramElements accepts one.
  auto *box = qobject_cast<TRtfdClass *>(w);
  if (!box || !FindBox(box->Entity->GetFullname()))
    return false;
  const QString p = ChangeFileExt(box->GetPathname(), QStringLiteral(".pas"));
  return !p.isEmpty() && !UMLConfig::PathForSystemClass(p) && QFileInfo(p).isFile();
}

// Returns one more than the highest number in use, so gaps are not filled: with "Comment: 2" and
// "Comment: 7" present the result is "Comment: 8". Since m starts at 1, the first comment of a
// diagram is "Comment: 2". Names must stay unique because they are both the registry key and the
// section name in the file.
QString TRtfdDiagram::getCommentBoxName() const {
  qint64 m = 1; // a number read from a file may be the largest integer; the next one follows it
  for (int i = 0; i < BoxNames.Count(); ++i) {
    const QString key = BoxNames.at(i);
    if (!key.startsWith(QLatin1String("Comment: ")))
      continue;
    bool ok = false;
    // Position 8 is the blank after the colon, which trimmed() removes. A key whose rest is no
    // number leaves ok false and is passed over.
    const qint64 n = key.mid(8, 255).trimmed().toLongLong(&ok);
    if (ok && n >= m)
      m = n;
  }
  return QStringLiteral("Comment: %1").arg(m + 1);
}

QPoint TRtfdDiagram::FreeSpot(QSize size, const QWidget *placed) const {
  // What the scroll box shows, also beyond the canvas, which grows to take the comment.
  QRect visible = Panel->VisiblePart();
  // The viewport's corner is converted to canvas coordinates, the ones the boxes' geometry uses; a
  // scrolled canvas therefore gives a rectangle that does not start at 0,0.
  if (QAbstractScrollArea *area = Panel->ScrollBox())
    visible = QRect(Panel->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
  const int margin = 10;
  QList<QRect> taken;
  int bottom = 0; // of every box, seen or not
  // The box being placed is left out, as it would otherwise block places by its own present
  // position.
  for (QWidget *w : Panel->GetManagedObjects())
    if (w != placed && IsVisibleFlag(w)) {
      bottom = std::max(bottom, w->geometry().bottom());
      // Boxes out of sight cannot be in the way. The others are widened by the margin: one at x
      // 100 with width 50 covers 90 to 159, so the next candidate starts at 160 and 10 pixels stay
      // free between them.
      if (w->geometry().intersects(visible))
        taken.append(w->geometry().adjusted(-margin, -margin, margin, margin));
    }
  // Row by row from the top left, jumping past each box in the way.
  for (int y = visible.top() + 2 * margin; y + size.height() <= visible.bottom(); y += margin) {
    int x = visible.left() + 2 * margin;
    // The loop ends because a box that is hit reaches at least to x, so the jump to its right edge
    // plus one moves x forward each time.
    while (x + size.width() <= visible.right()) {
      const QRect candidate(QPoint(x, y), size);
      auto hit = std::find_if(taken.begin(), taken.end(), [&](const QRect &r) { return r.intersects(candidate); });
      if (hit == taken.end())
        return candidate.topLeft();
      x = hit->right() + 1;
    }
  }
  // No free place in sight: a box goes below all the others, a comment to the top left of the
  // visible part, where it is seen at least.
  if (placed)
    return QPoint(visible.left() + 2 * margin, bottom + 3 * margin);
  // 50 to 99 pixels in from the corner; this place may lie over other boxes.
  return visible.topLeft() + QPoint(50 + Random50(), 50 + Random50());
}

void TRtfdDiagram::AddCommentBox() {
  const QString name = getCommentBoxName();
  auto *box = new TRtfdCommentBox(Panel, name, Frame, viPublic, TKivConnectPanel::MarkerSize);
  // The size asked of FreeSpot must be the size given to the box, or the place found may not fit.
  // The box is handed to the canvas only afterwards.
  box->setGeometry(QRect(FreeSpot(QSize(150, 100)), QSize(150, 100)));
  box->setFont(GetFont());
  box->TrMemo->setFont(box->font());
  // The registry entry is what makes StoreDiagram write the comment and getCommentBoxName count
  // its number.
  BoxNames.AddObject(name, box);
  Panel->AddManagedObject(box);
  box->raise();
  Panel->SetIsModified(true);
  box->TrMemo->setFocus(); // the user's first keys are the comment's
}

// Does the same as AddCommentBox, but ties the comment to a class box; other boxes are ignored.
void TRtfdDiagram::AddCommentBoxTo(QWidget *aControl) {
  if (!IsClassBox(aControl))
    return;
  const QString name = getCommentBoxName();
  auto *box = new TRtfdCommentBox(Panel, name, Frame, viPublic, TKivConnectPanel::MarkerSize);
  // Placed without a search for free space: for a class at x 40 with width 200 the comment starts
  // at 340 to 389, and 0 to 49 pixels below the class's top.
  box->setGeometry(aControl->x() + aControl->width() + 100 + Random50(), aControl->y() + Random50(), 150, 100);
  box->setFont(GetFont());
  box->TrMemo->setFont(box->font());
  BoxNames.AddObject(name, box);
  Panel->AddManagedObject(box);
  Panel->SetIsModified(true);
  Panel->ConnectObjects(aControl, box, asComment);
  box->TrMemo->setFocus();
}

// Rebuilds the parts of the box menu that depend on the clicked box and on the boxes now present,
// each time the menu opens.
void TRtfdDiagram::PopMenuClassPopup() {
  QWidget *control = Frame->getPopMenuClass();
  // The clicked box becomes the only selected one; ConnectBoxes later takes the first selected box
  // as its source.
  Panel->ClearSelection(false);
  if (!control)
    return;
  if (TManagedObject *m = Panel->FindManagedControl(control))
    m->SetSelected(true);
  QMenu *menu = Frame->PopMenuClass();
  // actions() returns a copy of the list, so entries can be removed from the menu during the loop.
  for (QAction *a : menu->actions())
    if (Tag(a) == 0) {
      menu->removeAction(a);
      // N1 points to one of the entries deleted here; it is cleared so that no later opening
      // compares or uses a freed action.
      if (a == Frame->N1)
        Frame->N1 = nullptr;
      delete a;
    }
  // The entries belong to their submenus, which free them.
  Frame->MIClassPopupOpenClass->clear();
  Frame->MIClassPopupConnect->clear();
  // The separator goes before the twelfth entry, so there must be one.
  if (menu->actions().size() > 11) {
    auto *sep = new QAction(menu);
    sep->setSeparator(true);
    // The zero marks the separator for removal at the next opening; otherwise one more would be
    // added each time.
    sep->setData(0);
    menu->insertAction(menu->actions().at(11), sep);
  }
  // "Verbinde mit": the classes, then the interfaces, each by full name without case.
  for (bool interfaces : {false, true}) {
    StringList names;
    names.setSorted(true);
    for (int i = 0; i < BoxNames.Count(); ++i) {
      auto *b = BoxNames.ObjectAs<TRtfdBox>(i);
      if (interfaces ? IsInterfaceBox(b) : IsClassBox(b))
        names.Add(b->Entity->GetFullname());
    }
    for (const QString &n : names) {
      // The caption doubles as the key: ConnectBoxes passes the action's text to FindBox, so it
      // must remain the full name.
      QAction *a = Frame->MIClassPopupConnect->addAction(n);
      a->setIcon(UMLIcon(TUMLImageList::UML, interfaces ? 16 : 0, UMLConfig::IsDark()));
      QObject::connect(a, &QAction::triggered, Frame, [this, a] { ConnectBoxes(a); });
    }
  }
  auto *box = qobject_cast<TRtfdBox *>(control);
  // "Öffne Klasse": the classes and interfaces the box names (its ancestor, its interfaces, the
  // types of its attributes) that have no box yet.
  if (box) {
    // May contain null pointers, for a missing ancestor, an unresolved attribute type or a failed
    // cast; the kind test below rejects them, since a cast of null gives null.
    QList<TClassifier *> named;
    TClassifier *self = dynamic_cast<TClassifier *>(box->Entity);
    if (auto *c = dynamic_cast<TClass *>(self)) {
      named << c->Ancestor();
      for (IModelIteratorPtr it = c->GetImplements(); it->HasNext();)
        named << dynamic_cast<TClassifier *>(it->Next());
    } else if (auto *i = dynamic_cast<TInterface *>(self)) {
      named << i->Ancestor();
      for (IModelIteratorPtr it = i->GetExtends(); it->HasNext();)
        named << dynamic_cast<TClassifier *>(it->Next());
    }
    if (self)
      for (IModelIteratorPtr it = self->GetAttributes(); it->HasNext();)
        if (auto *a = dynamic_cast<TAttribute *>(it->Next()))
          named << a->TypeClassifier();
    StringList offered;
    for (TClassifier *n : named) {
      const bool kind = dynamic_cast<TClass *>(n) || dynamic_cast<TInterface *>(n);
      if (!kind || n == self || BoxNames.IndexOf(n->Name()) >= 0)
        continue;
      // The caption is also the name that OpenClassOrInterface looks up. Types whose captions come
      // out equal are offered once.
      const QString caption = WithoutGenericAndEllipsis(n->GetFullname());
      if (caption.isEmpty() || offered.IndexOf(caption) >= 0)
        continue;
      offered.Add(caption);
      QAction *a = Frame->MIClassPopupOpenClass->addAction(caption);
      a->setIcon(UMLIcon(TUMLImageList::UML, dynamic_cast<TInterface *>(n) ? 16 : 0, UMLConfig::IsDark()));
      QObject::connect(a, &QAction::triggered, Frame, [this, a] { OpenClassOrInterface(a); });
    }
  }
  // Without an existing ".pas" file the entries for editing and for showing the source are hidden.
  const bool exists = box && QFileInfo(ChangeFileExt(box->GetPathname(), QStringLiteral(".pas"))).isFile();
  Frame->MIClassPopupClassEdit->setVisible(IsClassBox(control) && exists);
  Frame->MIClassPopupInterfaceEdit->setVisible(IsInterfaceBox(control) && exists);
  Frame->MIClassPopupOpenSource->setVisible(exists);
  Frame->MIClassPopupOpenClass->menuAction()->setVisible(!Frame->MIClassPopupOpenClass->actions().isEmpty());
  Frame->MIClassPopupConnect->menuAction()->setVisible(!Frame->MIClassPopupConnect->actions().isEmpty());
  Frame->MIClassPopupDelete->setText(IsClassBox(control) ? Frame->LNGDeleteClass : Frame->LNGDeleteInterface);
}

void TRtfdDiagram::PopMenuConnectionPopup() {
  const QPoint at = Frame->ConnectionMenuPoint.isNull() ? QCursor::pos() : Frame->ConnectionMenuPoint;
  // Clicking beside all connections gives none, and the entries keep the visibility they had.
  TConnection *c = Panel->getConnection(Panel->GetClickedConnectionNr(Panel->mapFromGlobal(at)));
  if (!c)
    return;
  const QWidget *a = c->FFrom, *b = c->FTo;
  const bool E = (IsClassBox(a) && IsClassBox(b)) || (IsInterfaceBox(a) && IsInterfaceBox(b));
  const bool I = (IsClassBox(a) && IsInterfaceBox(b)) || (IsInterfaceBox(a) && IsClassBox(b));
  const bool O = (IsClassBox(a) && IsObjectBox(b)) || (IsObjectBox(a) && IsClassBox(b));
  for (QAction *item :
       {Frame->MIConnectionAssoziation, Frame->MIConnectionAssoziationArrow,
        Frame->MIConnectionAssoziationBidirectional, Frame->MIConnectionAggregation,
        Frame->MIConnectionAggregationArrow, Frame->MIConnectionComposition, Frame->MIConnectionCompositionArrow})
    item->setVisible(E);
  // A connection from a box to itself cannot be an inheritance.
  Frame->MIConnectionInheritance->setVisible(E && !c->isRecursiv);
  Frame->MIConnectionImplements->setVisible(I);
  Frame->MIConnectionInstanceOf->setVisible(O);
  Frame->MIConnectionRecursiv->menuAction()->setVisible(c->isRecursiv);
}

void TRtfdDiagram::ConnectBoxes(QAction *item) {
  // Read before the target is selected below, as the first selected box might then be the target.
  QWidget *src = Panel->GetFirstSelected();
  TRtfdBox *dst = item ? FindBox(item->text()) : nullptr;
  if (!src || !dst)
    return;
  if (TManagedObject *m = Panel->FindManagedControl(dst))
    m->SetSelected(true);
  Panel->ConnectBoxes(src, dst);
}

void TRtfdDiagram::DoConnection(int tag) { Panel->DoConnection(tag); }

void TRtfdDiagram::DoAlign(int tag) { Panel->DoAlign(tag); }

void TRtfdDiagram::SetRecursiv(QPoint screenPoint, int pos) { Panel->setRecursiv(screenPoint, pos); }

namespace {

// Sets one box's display property when it differs; the canvas then shows everything again.
template <class Get, class Set> void ChangeBox(TKivConnectPanel *panel, QWidget *control, int mode, Get get, Set set) {
  // A null or foreign widget changes nothing, and an equal value returns early, so the diagram is
  // not marked modified needlessly.
  auto *b = qobject_cast<TRtfdBox *>(control);
  if (!b || (b->*get)() == mode)
    return;
  (b->*set)(mode);
  panel->ShowAll();
  panel->SetIsModified(true);
}

} // namespace

void TRtfdDiagram::DoShowParameter(QWidget *aControl, int Mode) {
  ChangeBox(Panel, aControl, Mode, &TRtfdBox::ShowParameter, &TRtfdBox::SetShowParameter);
}

// Sets how visibility is drawn, not which members appear; the latter is DoShowVisibilityFilter,
// which sets the lowest visibility shown.
void TRtfdDiagram::DoShowVisibility(QWidget *aControl, int Mode) {
  ChangeBox(Panel, aControl, Mode, &TRtfdBox::ShowIcons, &TRtfdBox::SetShowIcons);
}

void TRtfdDiagram::DoShowVisibilityFilter(QWidget *aControl, int Mode) {
  ChangeBox(Panel, aControl, Mode, &TRtfdBox::MinVisibility, &TRtfdBox::SetMinVisibility);
}

void TRtfdDiagram::ShowInheritedMethodsFromSystemClasses(QWidget *C, bool ShowOrHide) {
  if (auto *b = qobject_cast<TRtfdBox *>(C)) {
    // Assigned directly, so the box shows the change only through the refresh that follows.
    // StoreDiagram does not write this setting.
    b->ShowInherited = ShowOrHide;
    b->RefreshEntities();
  }
  Panel->ClearSelection(true);
}

void TRtfdDiagram::OpenClassWithDialog() { DocumentHost()->TriggerCommand(UMLCommand::ClassOpen); }

void TRtfdDiagram::InsertClassWithDialog() {
  QString name;
  // The dialog's title is the menu entry's text without the "&" that marks its shortcut key.
  // Cancelling leaves the diagram as it is.
  if (!Dialogs().InputQuery(QString(Frame->MIWindowPopupClassInsert->text()).remove(u'&'), Frame->LNGClassname, name,
                            Frame))
    return;
  name = name.trimmed();
  if (name.isEmpty())
    return;
  bool added = false;
  {
    // The inner block ends the wait cursor before the error box can appear.
    WaitCursor wait;
    added = UMLForm->AddClassToProject(name);
  }
  if (!added)
    ErrorMsg(QString(Frame->LNGClassNotFound).replace(QStringLiteral("%s"), name));
}

void TRtfdDiagram::NewClass() { DocumentHost()->TriggerCommand(UMLCommand::NewUMLClass); }

void TRtfdDiagram::OpenClassOrInterface(QAction *item) {
  WaitCursor wait;
  if (item)
    UMLForm->AddClassToProject(item->text());
  Panel->ClearSelection(true);
}

// Acts on an object box only and adds the class of that object; for other widgets just the
// selection is cleared.
void TRtfdDiagram::OpenClass(QWidget *C) {
  if (auto *o = qobject_cast<TRtfdObject *>(C))
    UMLForm->AddClassToProject(o->getClassname());
  Panel->ClearSelection(true);
}
