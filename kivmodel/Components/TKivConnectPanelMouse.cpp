// How the canvas answers the mouse and the keyboard: selecting by click, Ctrl-click and rubber
// band, dragging the selected boxes (the canvas grows and the scroll box follows), the popup
// menus by target, double clicks, the wheel and the Delete key.
#include "kivmodel/Components/DiagramStyle.h"
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Components/TRtfdCommentBox.h"
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QHash>
#include <QSet>
#include <QWheelEvent>
#include <cstdlib>

namespace kiv {

namespace {

QPoint GlobalOf(const QMouseEvent *e) { return e->globalPosition().toPoint(); }

// The rectangle a box's repaint needs: its markers on the left and top, its markers less the
// shadow (which is part of the box) on the right and bottom.
QRect Widened(const QRect &g) {
  const int m = TKivConnectPanel::MarkerSize, r = std::max(0, m - UMLSettings().ShadowWidth);
  return g.adjusted(-m, -m, r, r);
}

// The area a connection paints, for repainting it before and after its box moves.
QRect ShapeArea(const TConnectionShape &s) {
  QRect r;
  for (const TShapePrim &prim : s.prims) {
    for (const QPoint &p : prim.pts)
      r = r.united(QRect(p, QSize(1, 1)));
    if (!prim.textRect.IsEmpty())
      r = r.united(prim.textRect.ToQRect());
  }
  // Arrow heads, selection marks and the pen reach a little beyond the points.
  const int m = TKivConnectPanel::MarkerSize + 2;
  return r.isNull() ? r : r.adjusted(-m, -m, m, m);
}

bool SameDrawing(const TConnectionShape &a, const TConnectionShape &b) {
  return a.drawn == b.drawn && a.prims.size() == b.prims.size() &&
         std::equal(a.prims.cbegin(), a.prims.cend(), b.prims.cbegin(), [](const TShapePrim &x, const TShapePrim &y) {
           return x.kind == y.kind && x.pts == y.pts && x.textRect == y.textRect && x.text == y.text;
         });
}

} // namespace

std::function<bool(QPoint)> TKivConnectPanel::MoveCursor = [](QPoint to) {
  QCursor::setPos(to);
  return QCursor::pos() == to;
};

QAbstractScrollArea *TKivConnectPanel::ScrollBox() const {
  for (QWidget *p = parentWidget(); p; p = p->parentWidget())
    if (auto *area = qobject_cast<QAbstractScrollArea *>(p))
      return area;
  return nullptr;
}

QRect TKivConnectPanel::VisiblePart() const {
  QAbstractScrollArea *area = ScrollBox();
  if (!area)
    return rect();
  QWidget *vp = area->viewport();
  const QRect shown(mapFrom(vp, QPoint(0, 0)), vp->size());
  return shown.intersected(rect());
}

QWidget *TKivConnectPanel::ControlAt(QPoint P) const {
  QWidget *w = childAt(P);
  while (w && w->parentWidget() != this)
    w = w->parentWidget();
  return w;
}

void TKivConnectPanel::Popup(QMenu *menu, QPoint Global) {
  if (!menu)
    return;
  // The menus find their target by the point they were opened at.
  PopupPoint = Global;
  menu->popup(Global);
  PopupPoint = QPoint();
}

void TKivConnectPanel::UpdateRubberBand(const TRect &r) {
  QRect q = QRect(QPoint(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                  QPoint(std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)));
  update(q.adjusted(-1, -1, 1, 1));
}

// ---- press ----

void TKivConnectPanel::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, QPoint P, QPoint Global) {
  if (!MouseDownOK) {
    MouseDownOK = true;
    return;
  }
  CloseEdit();
  // A comment's memo that had the focus shows its box without the cursor again.
  if (auto *memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget()))
    if (memo->parentWidget())
      memo->parentWidget()->update();
  SetFocus();
  FIsRectSelecting = FIsMoving = FResized = false;
  FMemMousePos = P;
  FMenuAtPress = Button == Qt::RightButton && CountSelectedControls() > 1;
  if (FMenuAtPress) {
    Popup(PopupMenuAlign, Global);
    return;
  }
  const bool ctrl = Shift.testFlag(Qt::ControlModifier);
  QWidget *target = ControlAt(P);
  if (target) {
    TManagedObject *m = FindManagedControl(target);
    if (!m)
      return; // the type-binding editor, say: it keeps the press to itself
    bool changed = false;
    if (m->Selected()) {
      if (ctrl) {
        m->SetSelected(false);
        changed = true;
      }
    } else {
      if (auto *box = qobject_cast<TRtfdBox *>(target))
        box->makeBitmap();
      if (!ctrl)
        changed = SelectionChangedOnClear();
      if (BoxVisible(target)) {
        m->SetSelected(true);
        target->lower();
        changed = true;
      }
    }
    if (changed)
      ShowAll();
    // With several boxes the drag starts at once.
    if (CountSelectedControls() > 1)
      FIsMoving = true;
    emit SelectionChanged();
    return;
  }
  if (TConnection *c = getConnection(GetClickedConnectionNr(P))) {
    bool changed = false;
    if (c->Selected) {
      if (ctrl) {
        c->Selected = false;
        changed = true;
      }
    } else {
      if (!ctrl)
        SelectionChangedOnClear();
      c->Selected = true;
      changed = true;
    }
    if (changed)
      ShowAll();
    emit SelectionChanged();
    return;
  }
  if (SelectionChangedOnClear())
    ShowAll();
  if (Button == Qt::LeftButton) {
    FIsRectSelecting = true;
    FSelectRect = {P.x(), P.y(), P.x(), P.y()};
  }
}

// ---- move ----

void TKivConnectPanel::MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, QPoint P, QPoint Global) {
  if (Buttons == Qt::NoButton && Shift == Qt::NoModifier)
    return;
  const int dx = P.x() - FMemMousePos.x(), dy = P.y() - FMemMousePos.y();
  if (dx == 0 && dy == 0)
    return;
  if (!VisiblePart().contains(P) && !FIsRectSelecting && !FIsMoving)
    return;
  if (FIsRectSelecting) {
    FMemMousePos = P;
    UpdateRubberBand(FSelectRect);
    FSelectRect.Right = P.x();
    FSelectRect.Bottom = P.y();
    UpdateRubberBand(FSelectRect);
    return;
  }
  if (!Buttons.testFlag(Qt::LeftButton))
    return;
  // The threshold is measured from the press: the first step moves by the whole distance.
  if (std::abs(dx) + std::abs(dy) > DragThreshold || FIsMoving)
    DragSelected(dx, dy, P, Global);
}

void TKivConnectPanel::DragSelected(int dx, int dy, QPoint P, QPoint Global) {
  bool resized = false;
  QRect dirty;
  const QPoint previousGlobal = mapToGlobal(FMemMousePos);
  QList<QWidget *> moving;
  for (const auto &m : FManagedObjects)
    if (m->Selected() && BoxVisible(m->Control))
      moving.append(m->Control);
  const QSet<const QWidget *> movingSet(moving.begin(), moving.end());
  QHash<const QWidget *, TConnection *> loops; // each moving box's first self connection
  for (const auto &c : FConnections)
    if (c->FFrom == c->FTo && movingSet.contains(c->FFrom) && !loops.contains(c->FFrom))
      loops.insert(c->FFrom, c.get());
  // Every connection the step draws anew is repainted where it was and where it goes: the moved
  // boxes' lines, the lines whose ends are spread anew beside them, and the texts of any line
  // that make room for a moved box or for another text, or take back their own places.
  const QVector<TConnectionShape> before = PlacedShapes();
  for (QWidget *box : moving) {
    QRect area = Widened(box->geometry());
    auto *comment = qobject_cast<TRtfdCommentBox *>(box);
    if (comment && moving.size() == 1) {
      comment->CommentMouseMove(previousGlobal, Global);
    } else {
      // Nothing leaves the canvas at the left or top, a self loop included.
      int xd = 0, yd = 0;
      if (TConnection *loop = loops.value(box)) {
        loop->Recalc();
        xd = loop->XDecrease;
        yd = loop->YDecrease;
      }
      int left = box->x(), top = box->y();
      if (dx != 0 && left + dx >= xd)
        left += dx;
      if (dy != 0 && top + dy >= yd)
        top += dy;
      if (left != box->x() || top != box->y())
        box->move(left, top);
    }
    area = area.united(Widened(box->geometry()));
    const int right = box->x() + box->width(), bottom = box->y() + box->height();
    if (right + GrowthMargin > width()) {
      resize(right + GrowthMargin, height());
      resized = true;
    }
    if (bottom + GrowthMargin > height()) {
      resize(width(), bottom + GrowthMargin);
      resized = true;
    }
    dirty = dirty.united(area);
  }
  SpreadConnectionEnds();
  const QVector<TConnectionShape> after = PlacedShapes();
  QRect touched;
  for (qsizetype i = 0; i < before.size(); ++i)
    if (!SameDrawing(before[i], after[i]))
      touched = touched.united(ShapeArea(before[i])).united(ShapeArea(after[i]));
  update(touched.united(dirty));
  SetIsModified(true);
  FMemMousePos = P;
  FIsMoving = true;
  if (!dirty.isEmpty() && AutoScroll(dirty, dx, dy))
    resized = true;
  if (resized)
    update();
}

bool TKivConnectPanel::AutoScroll(const QRect &dirty, int dx, int dy) {
  QAbstractScrollArea *area = ScrollBox();
  if (!area)
    return false;
  QScrollBar *hb = area->horizontalScrollBar(), *vb = area->verticalScrollBar();
  const int oldH = hb->value(), oldV = vb->value();
  const int W = area->viewport()->width(), Ht = area->viewport()->height();
  const int right = dirty.x() + dirty.width(), bottom = dirty.y() + dirty.height();
  int H = oldH, V = oldV;
  if (dx > 0 && right >= H + W)
    H = right - W;
  if (dy > 0 && bottom >= V + Ht)
    V = bottom - Ht;
  if (dx < 0 && H >= dirty.x())
    H = dirty.x();
  if (dy < 0 && V >= dirty.y())
    V = dirty.y();
  hb->setValue(H);
  vb->setValue(V);
  const QPoint scrolled(hb->value() - oldH, vb->value() - oldV);
  if (scrolled.isNull())
    return false;
  // The cursor is moved back so that it stays over the same point of the diagram. Where the
  // display does not let a program move the cursor, the press point moves with the scroll
  // instead, so the boxes keep following the cursor without a jump.
  if (!MoveCursor(QCursor::pos() - scrolled))
    FMemMousePos += scrolled;
  return true;
}

// ---- release ----

void TKivConnectPanel::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers, QPoint P, QPoint Global) {
  FIsMoving = false;
  const QRect visible = VisiblePart();
  if (FIsRectSelecting) {
    FIsRectSelecting = false;
    UpdateRubberBand(FSelectRect);
    SelectInRect(FSelectRect);
    ShowAll();
    return;
  }
  // The align menu opened at the press; the release belongs to it.
  if (visible.contains(P) && !FMenuAtPress) {
    QWidget *target = ControlAt(P);
    if (target && IsVisibleFlag(target)) {
      if (Button == Qt::RightButton)
        if (auto *box = qobject_cast<TRtfdBox *>(target))
          Popup(box->PopupMenu, Global);
    } else if (Button == Qt::RightButton) {
      Popup(GetClickedConnectionNr(P) >= 0 ? PopupMenuConnection : PopupMenuWindow, Global);
    }
  }
  FIsRectSelecting = false;
}

// ---- double click ----

void TKivConnectPanel::DblClick(QPoint P) {
  if (QWidget *target = ControlAt(P))
    if (auto *box = qobject_cast<TRtfdBox *>(target); box && FindManagedControl(box)) {
      ClearSelection(true);
      box->DoDblClick(box->mapFrom(this, P));
    }
  if (GetClickedConnectionNr(P) >= 0)
    SelectAssociation();
}

// ---- Qt's events ----

void TKivConnectPanel::mousePressEvent(QMouseEvent *event) {
  MouseDown(event->button(), event->modifiers(), event->position().toPoint(), GlobalOf(event));
}

void TKivConnectPanel::mouseMoveEvent(QMouseEvent *event) {
  MouseMove(event->buttons(), event->modifiers(), event->position().toPoint(), GlobalOf(event));
}

void TKivConnectPanel::mouseReleaseEvent(QMouseEvent *event) {
  MouseUp(event->button(), event->modifiers(), event->position().toPoint(), GlobalOf(event));
}

void TKivConnectPanel::mouseDoubleClickEvent(QMouseEvent *event) { DblClick(event->position().toPoint()); }

void TKivConnectPanel::keyReleaseEvent(QKeyEvent *event) {
  if (event->key() != Qt::Key_Delete || event->isAutoRepeat())
    return;
  // The connections go first: deleting boxes clears the selection, the connections' included.
  DeleteSelectedConnection();
  if (View)
    View->DeleteSelectedControls();
  else
    DeleteSelectedControls();
  update();
}

void TKivConnectPanel::wheelEvent(QWheelEvent *event) {
  // One notch of 120 scrolls 120 pixels; there is no horizontal wheel scrolling.
  if (QAbstractScrollArea *area = ScrollBox())
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() - event->angleDelta().y());
  event->accept();
}

bool TKivConnectPanel::eventFilter(QObject *watched, QEvent *event) {
  auto *box = qobject_cast<QWidget *>(watched);
  const QEvent::Type type = event->type();
  const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
                     type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick;
  if (!mouse || !box || box->parentWidget() != this || !FindManagedControl(box))
    return QWidget::eventFilter(watched, event);
  auto *e = static_cast<QMouseEvent *>(event);
  const QPoint global = GlobalOf(e), P = mapFromGlobal(global);
  if (type == QEvent::MouseButtonPress)
    MouseDown(e->button(), e->modifiers(), P, global);
  else if (type == QEvent::MouseMove) // the box holds the mouse from the press on
    MouseMove(e->buttons(), e->modifiers(), P, global);
  else if (type == QEvent::MouseButtonRelease)
    MouseUp(e->button(), e->modifiers(), P, global);
  else if (auto *b = qobject_cast<TRtfdBox *>(box)) {
    ClearSelection(true);
    b->DoDblClick(e->position().toPoint());
  }
  return true;
}

} // namespace kiv
