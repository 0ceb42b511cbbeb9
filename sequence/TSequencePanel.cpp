/*
 * Turns mouse, key and wheel input on the canvas into changes of the diagram, and paints it in two
 * layers: the messages on the canvas itself, the lifelines as child controls above them. What is
 * selected lives in the Selected flags of the participants and messages, so handlers, dialogs and
 * popups work on the same state. A handler changes the model and then calls ShowAll, which first
 * lets the window lay out through OnShowAll, then matches the controls to the participants and
 * asks for a repaint. That order matters, because the controls copy places and sizes which the
 * layout has just computed.
 */
#include "sequence/TSequencePanel.h"

#include "platform/DiagramPainter.h"
#include "sequence/SequenceConfig.h"
#include "sequence/TConnection.h"
#include "sequence/TFConnectForm.h"
#include "sequence/TLifeLine.h"
#include "sequence/core/TSequenceDiagram.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

using namespace sequence;

TSequencePanel::TSequencePanel(QScrollArea *scrollBox, TSequenceDiagram *diagram)
    : QWidget(scrollBox), Diagram(diagram), ScrollBox(scrollBox) {
  setObjectName(QStringLiteral("SequencePanel"));
  setFocusPolicy(Qt::ClickFocus);
  // Without tracking, Qt sends move events while a button is held, which is all that dragging and
  // the rubber band need.
  setMouseTracking(false);
  setAutoFillBackground(false);
}

// Deleting a control takes it out of the child list as well, so QWidget's destructor does not free
// it a second time.
TSequencePanel::~TSequencePanel() { ClearManagedObjects(); }

// --- lifelines ---

TLifeLine *TSequencePanel::LifeLineOf(const TParticipant *p) const {
  for (TLifeLine *l : managed_)
    if (l->P == p)
      return l;
  return nullptr;
}

TLifeLine *TSequencePanel::LifeLineAt(QPoint p) const {
  // the topmost first: children are stacked in the order of the list
  const QObjectList &kids = children();
  for (qsizetype i = kids.size() - 1; i >= 0; --i)
    if (auto *l = qobject_cast<TLifeLine *>(kids[i]); l && IsVisibleFlag(l) && l->geometry().contains(p))
      return l;
  return nullptr;
}

void TSequencePanel::SyncLifeLines() {
  const auto &parts = Diagram->LifeLines();
  // Backwards, because takeAt moves the later entries down. The pointer P is compared and not
  // followed, so a control is recognised as obsolete even when its participant has already been
  // freed.
  for (qsizetype i = managed_.size() - 1; i >= 0; --i)
    if (std::find(parts.begin(), parts.end(), managed_[i]->P) == parts.end())
      delete managed_.takeAt(i);
  for (TParticipant *p : parts) {
    TLifeLine *l = LifeLineOf(p);
    if (!l) {
      l = new TLifeLine(this, p);
      managed_.append(l);
      l->show();
    }
    l->SyncGeometry();
  }
  // The layout's extent, grown to every lifeline with room to drag it further.
  int w = Diagram->CanvasWidth, h = Diagram->CanvasHeight;
  // right() is the last pixel inside, hence the + 1. With a layout 800 wide and a lifeline whose
  // edge is at 820, w becomes 870; an edge at 790 leaves it at 800.
  for (const TLifeLine *l : managed_) {
    if (l->geometry().right() + 1 > w)
      w = l->geometry().right() + 1 + 50;
    if (l->geometry().bottom() + 1 > h)
      h = l->geometry().bottom() + 1 + 50;
  }
  const QSize s(std::clamp(w, 1, QWIDGETSIZE_MAX), std::clamp(h, 1, QWIDGETSIZE_MAX));
  if (s != size())
    resize(s);
}

// Sets modified_ directly, so OnModified is not called.
void TSequencePanel::ClearManagedObjects() {
  qDeleteAll(managed_);
  managed_.clear();
  modified_ = false;
}

TLifeLine *TSequencePanel::GetFirstSelected() const {
  for (TLifeLine *l : managed_)
    if (l->P->Selected)
      return l;
  return nullptr;
}

// The order is that of managed_, not the order in which the user clicked. SelectConnection takes
// its sender and receiver from it.
QList<TLifeLine *> TSequencePanel::GetSelectedControls() const {
  QList<TLifeLine *> list;
  for (TLifeLine *l : managed_)
    if (l->P->Selected)
      list.append(l);
  return list;
}

int TSequencePanel::CountSelectedControls() const { return int(GetSelectedControls().size()); }

// Works on a copy of the selection, because managed_ shrinks during the loop. Each control goes
// before its participant, since it holds a plain pointer to it, and DeleteLifeLine frees the
// participant.
void TSequencePanel::DeleteSelectedControls() {
  const QList<TLifeLine *> selected = GetSelectedControls();
  for (qsizetype i = selected.size() - 1; i >= 0; --i) {
    TLifeLine *l = selected[i];
    managed_.removeAll(l);
    TParticipant *p = l->P;
    delete l;
    Diagram->DeleteLifeLine(p);
    SetModified();
  }
  RecalcSize();
  ClearSelection(true);
}

// --- messages ---

TMessage *TSequencePanel::MessageAt(QPoint p) const {
  // Where messages overlap, the earlier one in the conversation wins.
  for (const auto &m : Diagram->Messages())
    if (IsClicked(*m, p, Diagram->Sizes()))
      return m.get();
  return nullptr;
}

TMessage *TSequencePanel::getConnectionOfClickedTextRect(QPoint p) const {
  for (const auto &m : Diagram->Messages())
    if (m->TextRect.contains(p))
      return m.get();
  return nullptr;
}

TMessage *TSequencePanel::GetSelectedConnection() const {
  for (const auto &m : Diagram->Messages())
    if (m->Selected)
      return m.get();
  return nullptr;
}

// Gives null when an end is missing or is no longer a managed control. It neither repaints nor
// marks the diagram as modified; that is left to the caller.
TMessage *TSequencePanel::ConnectObjects(TLifeLine *source, TLifeLine *target, TArrowStyle kind, const QString &text,
                                         int index) {
  if (!source || !target || !managed_.contains(source) || !managed_.contains(target))
    return nullptr;
  return Diagram->InsertMessage(source->P, target->P, kind, text, index);
}

void TSequencePanel::DeleteSelectedConnection() {
  bool deleted = false;
  // Backwards, so that a deletion does not shift the messages still to be visited.
  for (int i = Diagram->MessageCount() - 1; i >= 0; --i)
    if (Diagram->Message(i)->Selected) {
      Diagram->DeleteMessage(Diagram->Message(i));
      deleted = true;
    }
  if (deleted)
    SetModified();
}

void TSequencePanel::DoConnection(int item) {
  TMessage *m = nullptr;
  for (const auto &c : Diagram->Messages())
    if (c->Selected)
      m = c.get(); // the last selected one
  if (!m)
    return;
  // The cast relies on the first five commands standing in the order of the enumerators.
  if (item >= 0 && item <= 4)
    Diagram->SetArrow(m, TArrowStyle(item));
  else if (item == 5)
    SelectConnection();
  else if (item == 6)
    Diagram->Turn(m);
  else if (item == 7)
    Diagram->DeleteMessage(m);
  // After command 7 the message is freed and m must not be followed. The dialog of command 5 may
  // have deleted it too, so IndexOf, which compares pointers, decides whether the selection flag
  // can still be cleared.
  if (item == 6 || item == 7)
    RecalcSize();
  else if (Diagram->IndexOf(m) >= 0)
    m->Selected = false;
  ShowAll();
  SetModified();
}

// Works in two modes: with a selected message the dialog edits, turns or deletes; without one it
// creates a message, for which one lifeline (a self message) or two must be selected.
void TSequencePanel::SelectConnection() {
  TMessage *m = GetSelectedConnection();
  const QList<TLifeLine *> lifelines = GetSelectedControls();
  const int n = int(lifelines.size());
  if (!m && n != 1 && n != 2)
    return;
  TFConnectForm *dlg = ConnectForm();
  dlg->init(false, m, n);
  if (m)
    dlg->Anchor = mapToGlobal(MessageAnchor(*m));
  const int result = dlg->Run();
  if (result == QDialog::Accepted) {
    TArrowStyle kind;
    QString text;
    dlg->getConnectionAttributes(kind, text);
    if (m) {
      // The dialog shows one message, but its kind and text go to all the selected ones.
      for (const auto &c : Diagram->Messages())
        if (c->Selected)
          Diagram->SetAttributes(c.get(), kind, text);
    } else {
      ConnectObjects(lifelines[0], n == 1 ? lifelines[0] : lifelines[1], kind, text);
    }
  } else if (result == TFConnectForm::mrTurn) {
    for (const auto &c : Diagram->Messages())
      if (c->Selected)
        Diagram->Turn(c.get());
  } else if (result == TFConnectForm::mrDelete) {
    DeleteSelectedConnection();
  }
  update();
  ShowAll();
  SetModified();
}

// Example: a sender at Left 100, 60 wide, has its centre at 130; a receiver at Left 300, 80 wide,
// at 340; the anchor's x is 130. A self message is anchored half a DistY lower, in the middle of
// its path.
QPoint TSequencePanel::MessageAnchor(const TMessage &m) const {
  const int from = m.From->Left + m.From->Width / 2;
  if (m.isRecursiv())
    return QPoint(from, m.YPos + Diagram->Sizes().DistY / 2);
  return QPoint(std::min(from, m.To->Left + m.To->Width / 2), m.YPos);
}

void TSequencePanel::SelectClickedConnection(QPoint p) {
  if (TMessage *m = MessageAt(p))
    m->Selected = true;
  SelectConnection();
}

// The number of selected lifelines decides the form: with one selected, source is both ends and
// target is ignored. The height becomes a list index once the dialog has been accepted.
void TSequencePanel::ConnectBoxesAt(TLifeLine *source, TLifeLine *target, int y) {
  const int n = CountSelectedControls();
  if (n != 1 && n != 2)
    return;
  TFConnectForm *dlg = ConnectForm();
  dlg->init(false, nullptr, n);
  if (dlg->Run() == QDialog::Accepted) {
    TArrowStyle kind;
    QString text;
    dlg->getConnectionAttributes(kind, text);
    ConnectObjects(source, n == 1 ? source : target, kind, text, Diagram->InsertIndexAt(y));
  }
  ClearSelection(false);
  update();
  ShowAll();
  SetModified();
}

// --- the whole ---

bool TSequencePanel::SelectionChangedOnClear() {
  // Both loops run to their end even after a hit, because each flag has to be cleared. Neither a
  // repaint nor OnSelectionChanged happens here, so callers add what they need.
  bool any = false;
  for (TParticipant *p : Diagram->LifeLines()) {
    any = any || p->Selected;
    p->Selected = false;
  }
  for (const auto &m : Diagram->Messages()) {
    any = any || m->Selected;
    m->Selected = false;
  }
  return any;
}

void TSequencePanel::ClearSelection(bool repaint) {
  SelectionChangedOnClear();
  if (repaint)
    ShowAll();
  if (OnSelectionChanged)
    OnSelectionChanged();
}

// OnShowAll runs even while locked; placing the controls and repainting do not. update() merely
// schedules painting, so several calls within one handler end in one paint.
void TSequencePanel::ShowAll() {
  if (OnShowAll)
    OnShowAll();
  if (isLocked())
    return;
  SyncLifeLines();
  update();
  for (TLifeLine *l : managed_)
    l->update();
}

bool TSequencePanel::isLocked() const { return Diagram->Locked; }

// Unlocking makes up for the refreshes that were held back; locking changes nothing on the screen.
void TSequencePanel::setLocked(bool locked) {
  if (Diagram->Locked == locked)
    return;
  Diagram->Locked = locked;
  if (!locked)
    ShowAll();
}

void TSequencePanel::SetIsModified(bool modified) {
  if (modified_ == modified)
    return;
  modified_ = modified;
  if (OnModified)
    OnModified();
}

void TSequencePanel::GetDiagramSize(int &width, int &height) const {
  width = 0;
  height = 0;
  for (const TLifeLine *l : managed_)
    if (IsVisibleFlag(l)) {
      width = std::max(width, l->geometry().right() + 1);
      height = std::max(height, l->geometry().bottom() + 1);
    }
  // Example: a rightmost edge at 250 gives the minimum of 300, an edge at 400 gives 410.
  width = std::max(300, width + 10);
  height = std::max(150, height + 10);
}

void TSequencePanel::RecalcSize() {
  QSize s = parentWidget() ? parentWidget()->size() - QSize(4, 4) : QSize(300, 150);
  for (const TLifeLine *l : managed_)
    if (IsVisibleFlag(l))
      s = s.expandedTo(QSize(l->geometry().right() + 1 + 20, l->geometry().bottom() + 1 + 20));
  s = s.expandedTo(QSize(Diagram->CanvasWidth, Diagram->CanvasHeight));
  if (s != size())
    resize(s);
}

void TSequencePanel::PaintMessages(QPainter &painter, const QRect &clip) {
  TColor bg = clWhite, fg = clBlack;
  SequenceConfig::Colors(bg, fg);
  TDiagramPainter c(painter);
  c.SetFont(Diagram->Font());
  c.SetPen(fg, 1);
  c.SetBrush(bg);
  // Messages lie top to bottom; only those near the area are drawn.
  const auto &messages = Diagram->Messages();
  // A message's text and path reach beyond its YPos, so the search is widened. With DistY 30 and a
  // text height of 20 the margin is 100: a clip from 500 to 700 draws messages from 400 to 800.
  // The binary search needs messages sorted by YPos, which the layout establishes; a freshly
  // inserted message has a provisional YPos until then.
  const int margin = 2 * Diagram->Sizes().DistY + 2 * c.TextHeight(QStringLiteral("A"));
  auto first = std::lower_bound(messages.begin(), messages.end(), clip.top() - margin,
                                [](const std::unique_ptr<TMessage> &m, int y) { return m->YPos < y; });
  for (auto it = first; it != messages.end() && (*it)->YPos <= clip.bottom() + margin; ++it) {
    TMessage &m = **it;
    if (IsVisibleFlag(LifeLineOf(m.From)) && IsVisibleFlag(LifeLineOf(m.To)))
      DrawMessage(c, m, Diagram->Sizes(), bg, fg);
  }
}

void TSequencePanel::PaintTo(QPainter &painter, const QRect &area) {
  painter.save();
  painter.translate(-area.topLeft());
  painter.fillRect(area, TColorToQColor(SequenceConfig::CanvasColor()));
  PaintMessages(painter, area);
  painter.restore();
  // Lifelines follow the messages, as on the screen, where the child controls lie above the
  // canvas.
  for (TLifeLine *l : managed_)
    if (IsVisibleFlag(l) && l->geometry().intersects(area)) {
      const QRect part = l->geometry().intersected(area);
      // Example: for an area at (100, 50) and a lifeline at (80, 60), the part starts at (100,
      // 60). It is painted at (0, 10) and taken from (20, 0) inside the control. The empty flags
      // leave out the background fill that Qt does by default, which would cover the messages.
      l->render(&painter, part.topLeft() - area.topLeft(), QRegion(part.translated(-l->pos())), QWidget::RenderFlags());
    }
}

void TSequencePanel::paintEvent(QPaintEvent *event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), TColorToQColor(SequenceConfig::CanvasColor()));
  PaintMessages(painter, event->rect());
  if (rectSelecting_) {
    painter.setPen(QPen(Qt::gray, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selectRect_.normalized());
  }
}

// --- mouse and keys ---

void TSequencePanel::mousePressEvent(QMouseEvent *event) {
  if (OnActivate)
    OnActivate();
  setFocus();
  moving_ = false;
  rectSelecting_ = false;
  pressOnBackground_ = false;
  const QPoint pos = event->position().toPoint();
  memMousePos_ = pos;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  if (TLifeLine *l = LifeLineAt(pos)) {
    if (l->P->Selected && ctrl) {
      l->P->Selected = false;
      ShowAll();
    } else if (!l->P->Selected) {
      // A plain press on an unselected lifeline replaces the selection, a press with Ctrl adds to
      // it. A plain press on a selected one keeps the group, so that it can be dragged together.
      if (!ctrl)
        SelectionChangedOnClear();
      l->P->Selected = true;
      // Sent to the bottom of the stack, so that the next press at the same place finds a lifeline
      // it overlapped.
      l->lower();
      ShowAll();
    }
    // A group follows the mouse at once, without the threshold of 5 pixels in mouseMoveEvent.
    if (CountSelectedControls() > 1)
      moving_ = true;
    if (OnSelectionChanged)
      OnSelectionChanged();
  } else if (TMessage *m = MessageAt(pos)) {
    if (!m->Selected) {
      if (!ctrl)
        SelectionChangedOnClear();
      m->Selected = true;
    } else if (ctrl) {
      m->Selected = false;
    }
    if (OnSelectionChanged)
      OnSelectionChanged();
  } else {
    pressOnBackground_ = true;
    if (SelectionChangedOnClear())
      ShowAll();
    if (event->button() == Qt::LeftButton) {
      rectSelecting_ = true;
      selectRect_ = QRect(pos, pos);
    }
  }
}

void TSequencePanel::mouseMoveEvent(QMouseEvent *event) {
  if (event->buttons() == Qt::NoButton)
    return;
  const QPoint pos = event->position().toPoint();
  // Measured from the last handled position. Sideways movement is favoured: (2, 7) counts as
  // vertical because 6 < 7, while (3, 7) counts as horizontal.
  int dx = pos.x() - memMousePos_.x(), dy = pos.y() - memMousePos_.y();
  if (dx == 0 && dy == 0)
    return;
  // only the dominant direction counts
  if (3 * std::abs(dx) < std::abs(dy))
    dx = 0;
  else
    dy = 0;
  if (rectSelecting_) {
    selectRect_.setBottomRight(pos);
    memMousePos_ = pos;
    update();
    return;
  }
  // Small jitters are ignored until the drag has begun. memMousePos_ stays as it is meanwhile, so
  // slow movement still adds up to more than 5 pixels.
  if (!(event->buttons() & Qt::LeftButton) || !(std::abs(dx) + std::abs(dy) > 5 || moving_))
    return;
  QList<TLifeLine *> selected;
  for (TLifeLine *l : GetSelectedControls())
    if (IsVisibleFlag(l))
      selected.append(l);
  QRect area;
  const int grow = std::max(8 - SequenceConfig::ShadowWidth(), 0);
  auto join = [&](const TParticipant *p) {
    area |= QRect(p->Left - 8, p->Top - 8, p->Width + 8 + grow, p->Height + 8 + grow);
  };
  // The area joins the places before and after the step, so ScrollIntoView sees both.
  for (const TLifeLine *l : selected)
    join(l->P);
  // The lifelines share one top: a vertical drag moves all of them, once per step.
  if (dy != 0 && !selected.isEmpty() && selected.first()->P->Top + dy >= 20)
    for (TParticipant *p : Diagram->LifeLines())
      p->Top = std::max(20, p->Top + dy);
  for (TLifeLine *l : selected)
    if (dx != 0 && l->P->Left + dx >= 0) {
      l->P->Left += dx;
      movedSideways_ = true;
    }
  for (const TLifeLine *l : selected)
    join(l->P);
  SetModified();
  memMousePos_ = pos;
  moving_ = true;
  ShowAll();
  if (!selected.isEmpty())
    ScrollIntoView(area, dx, dy);
}

// Scrolls just far enough in the direction of the drag. Example: in a viewport 600 wide at scroll
// position 0, an area whose right edge is at 650 scrolls to 50. The values are read back
// afterwards because the scroll bars limit them to their range, and the cursor moves by the real
// difference. It thereby keeps its canvas position, and memMousePos_ stays valid.
void TSequencePanel::ScrollIntoView(const QRect &area, int dx, int dy) {
  if (!ScrollBox)
    return;
  QScrollBar *hs = ScrollBox->horizontalScrollBar(), *vs = ScrollBox->verticalScrollBar();
  const int h = hs->value(), v = vs->value();
  const int W = ScrollBox->viewport()->width(), H = ScrollBox->viewport()->height();
  int nh = h, nv = v;
  if (dx > 0 && area.right() + 1 >= h + W)
    nh = area.right() + 1 - W;
  if (dy > 0 && area.bottom() + 1 >= v + H)
    nv = area.bottom() + 1 - H;
  if (dx < 0 && h >= area.left())
    nh = area.left();
  if (dy < 0 && v >= area.top())
    nv = area.top();
  if (nh == h && nv == v)
    return;
  hs->setValue(nh);
  vs->setValue(nv);
  // the cursor stays on the dragged lifeline
  QCursor::setPos(QCursor::pos() + QPoint(h - hs->value(), v - vs->value()));
}

void TSequencePanel::mouseReleaseEvent(QMouseEvent *event) {
  moving_ = false;
  if (movedSideways_) {
    movedSideways_ = false;
    Diagram->KeepOrderAndGaps(); // the repaint below lays the diagram out with it
  }
  const QPoint pos = event->position().toPoint();
  if (rectSelecting_) {
    const QRect r = selectRect_.normalized();
    // A lifeline must lie wholly inside the rubber band to be selected.
    for (TLifeLine *l : managed_)
      if (IsVisibleFlag(l) && r.contains(l->geometry()))
        l->P->Selected = true;
    if (OnSelectionChanged)
      OnSelectionChanged();
  } else if (rect().contains(pos) && event->button() == Qt::RightButton) {
    const QPoint global = event->globalPosition().toPoint();
    PopupPos = pos;
    if (TMessage *m = MessageAt(pos)) {
      m->Selected = true;
      // A self message cannot create or close its own lifeline, so the two entries are hidden.
      for (QAction *a : CreateAndCloseItems)
        a->setVisible(!m->isRecursiv());
      if (PopupMenuConnection)
        PopupMenuConnection->popup(global);
    } else {
      TLifeLine *l = LifeLineAt(pos);
      if (OnLifeLineSequencePanel)
        OnLifeLineSequencePanel(l);
      if (PopupMenuLifeLineAndSequencePanel)
        PopupMenuLifeLineAndSequencePanel->popup(global);
    }
  }
  rectSelecting_ = false;
  // A rubber band also starts with a press on the background, so OnClick follows it as well.
  if (pressOnBackground_ && event->button() == Qt::LeftButton && OnClick)
    OnClick();
  pressOnBackground_ = false;
  update();
  ShowAll();
}

void TSequencePanel::mouseDoubleClickEvent(QMouseEvent *event) {
  const QPoint pos = event->position().toPoint();
  if (TLifeLine *l = LifeLineAt(pos)) {
    // Cleared before the message is selected, so that the dialog works on this message alone. A
    // message is looked for even on a lifeline, because its ends lie there.
    ClearSelection(true);
    if (TMessage *m = MessageAt(pos)) {
      m->Selected = true;
      SelectConnection();
    } else if (OnLifeLineDblClick) {
      OnLifeLineDblClick(l, pos);
    }
    return;
  }
  if (MessageAt(pos))
    SelectClickedConnection(pos);
  else if (OnBackgroundDblClicked)
    OnBackgroundDblClicked(getConnectionOfClickedTextRect(pos));
}

void TSequencePanel::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Delete) {
    DeleteSelectedConnection();
    ShowAll();
    return;
  }
  QWidget::keyReleaseEvent(event);
}

void TSequencePanel::wheelEvent(QWheelEvent *event) {
  if (ScrollBox) {
    QScrollBar *vs = ScrollBox->verticalScrollBar();
    // The wheel's angle is used as pixels: a usual notch of 120 scrolls by 120.
    vs->setValue(vs->value() - event->angleDelta().y());
  }
  // Accepted, so that the scroll area does not scroll a second time for the same event.
  event->accept();
}
