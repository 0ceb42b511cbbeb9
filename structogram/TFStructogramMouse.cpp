// The structogram window's mouse: pressing, dragging pieces out of a diagram, the drop mark and dropping.
#include "structogram/TFStructogram.h"

#include "platform/Exception.h"
#include "platform/StringList.h"
#include "config/store/Settings.h"
#include "platform/wmf/WmfDevice.h"
#include "structogram/StructogramConfig.h"
#include "structogram/TFStructogramHelpers.h"
#include "structogram/ElementPlaces.h"
#include "structogram/core/TGeneratePascal.h"
#include "structogram/core/TGenerateStructogram.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "structogram/core/TStructogramSettings.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <utility>

using namespace ElementPlaces;
using namespace StructogramWindow;

namespace {

constexpr int kDropRange = 30; // how near a dragged piece must come to a diagram to be dropped

// The element a drop at a case label goes to: the target in the chain behind the label.
TStrElement *BehindLabel(TStrElement *e, int x, int y) {
  if (!IsCaseLabel(e))
    return e;
  return e->next ? FindDropTarget(e->next, x, y) : nullptr;
}

// Every element of a chain and of its nested chains belongs to the diagram.
void Reparent(TStrElement *first, TStrList *list) {
  for (TStrElement *e = first; e; e = e->next)
    e->setList(list);
}

} // namespace

// ---------------------------------------------------------------- drop marks

void TFStructogram::ShowDropPoint(TListImage *target, TStrList *dragged, int x, int y) {
  TStrElement *E = FindDropTarget(target->StrList, x, y);
  E = BehindLabel(E, x, y);
  if (!E) {
    curElement = nullptr;
    return;
  }
  const TStrElement *textOf = E->Kind == kListHead ? static_cast<TStrListHead *>(E)->First() : E;
  const bool hasText = textOf && !textOf->text.isEmpty();
  const TRect &r = E->rct;
  TRect mark;
  if (hasText) {
    if (y < (r.Top + r.Bottom) / 2) {
      mark = {r.Left, r.Top, r.Right, r.Top};
      CurInsert = -1;
    } else {
      const int right = IsDiagram(E) ? static_cast<TStrList *>(E)->rctList.Right : r.Right;
      mark = {r.Left, r.Bottom, right, r.Bottom};
      CurInsert = 1;
    }
  } else {
    const int q = (r.Bottom - r.Top) / 4;
    if (y < r.Top + q) {
      mark = {r.Left, r.Top, r.Right, r.Top};
      CurInsert = -1;
    } else if (y < r.Bottom - q) {
      mark = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
      CurInsert = 0;
    } else {
      mark = {r.Left, r.Bottom, r.Right, r.Bottom};
      CurInsert = 1;
    }
  }
  oldShape = mark;
  oldCanvas = target;
  curElement = E;
  if (FitsIn(dragged, E, PuzzleMode(), CurInsert))
    DrawDropMark();
  else
    curElement = nullptr;
}

void TFStructogram::DrawDropMark() {
  if (!oldCanvas)
    return;
  oldCanvas->DropMark = oldShape;
  oldCanvas->DropMarkColor = TColorToQColor(StructogramConfig::PenColor());
  oldCanvas->update(TListImage::MarkRect(oldShape));
}

void TFStructogram::EraseDropMark() {
  if (oldShape.Top >= 0 && oldCanvas) {
    oldCanvas->DropMark = {-1, -1, -1, -1};
    oldCanvas->update(TListImage::MarkRect(oldShape));
  }
  oldShape = {-1, -1, -1, -1};
}

// Among the other pictures, from the front one back, the first within reach of the point that
// has a place for the piece: shows the mark there, or drops the piece.
bool TFStructogram::DropAt(TListImage *image, TStrList *dragged, QPoint q, bool showOnly) {
  for (qsizetype k = Images.size() - 1; k >= 0; --k) {
    TListImage *other = Images[k];
    if (other == image)
      continue;
    const QRect reach = PictureRect(other).adjusted(-kDropRange, -kDropRange, kDropRange, kDropRange);
    if (!reach.contains(q))
      continue;
    const QPoint local = q - other->StrList->ImagePos;
    TStrElement *E = BehindLabel(FindDropTarget(other->StrList, local.x(), local.y()), local.x(), local.y());
    if (!E)
      continue;
    // The place follows the point itself, not the mark of the last move: a quick drag may
    // have shown none.
    ShowDropPoint(other, dragged, local.x(), local.y());
    if (showOnly)
      return true;
    if (curElement) {
      DropListAt(other->StrList, dragged, curElement);
      return true;
    }
  }
  return false;
}

void TFStructogram::DropListAt(TStrList *T, TStrList *D, TStrElement *E) {
  EraseDropMark();
  TStrElement *first = D->next;
  if (!first) {
    IsMoving = false;
    return;
  }
  D->next = nullptr;
  first->prev = nullptr;
  Reparent(first, T);
  // A list head, a case label or a diagram holds its chain: a piece goes behind it, never in
  // its place.
  const bool holder = E->Kind == kListHead || IsCaseLabel(E) || IsDiagram(E);
  if ((PuzzleMode() == 1 || CurInsert == 0) && !holder) {
    T->insert(E, first);
    T->deleteElem(E);
  } else if (CurInsert == 1 || !E->prev || holder) {
    T->insert(E, first);
  } else {
    T->insert(E->prev, first);
  }
  // The dropped piece is the current element: the keys typed next go to its text.
  curElement = first;
  // FinishDrop
  Repaint(T, true);
  SetModified(true);
  FreeDiagram(ImageOf(D));
  curList = T;
  IsMoving = false;
}

// ---------------------------------------------------------------- mouse handling

void TFStructogram::ImageMouseDown(TListImage *image, Qt::MouseButton button, QPoint pos, QPoint screen) {
  if (IgnoreNextMouseDown) {
    IgnoreNextMouseDown = false;
    return;
  }
  if (!IsMoving) {
    BringToFront(image);
    curList = image->StrList;
    MousePos = pos;
    ScreenMousePos = screen;
    CloseEdit(true);
    // Typing goes to the pressed element, so the window takes the keyboard.
    setFocus(Qt::MouseFocusReason);
    curElement = ElementAt(curList, pos.x(), pos.y());
    clicked_ = button == Qt::LeftButton ? curElement : nullptr;
  }
  // A case label stays with its case; the first element of a loose diagram and a title move
  // the whole diagram. Only the left button drags.
  if (button == Qt::LeftButton && Separating == 0 && curElement && curElement->prev && !IsCaseLabel(curElement) &&
      (curElement->prev->Kind == kAlgorithm || !IsDiagram(curElement->prev)))
    Separating = 1;
  UpdateState();
}

void TFStructogram::ImageDblClick(TListImage *image) {
  curList = image->StrList;
  curElement = ElementAt(curList, MousePos.x(), MousePos.y());
  DoEdit(curElement, QString());
  // The press of the second click came before the double click here, so there is none left to
  // swallow.
}

void TFStructogram::ImageMouseMove(TListImage *image, Qt::MouseButtons buttons, QPoint pos, QPoint p) {
  EraseDropMark();
  if (Editing() || !(buttons & Qt::LeftButton))
    return;
  curList = image->StrList;
  const QPoint q = ScrollCanvas->mapFromGlobal(p);
  const int dx = p.x() - ScreenMousePos.x(), dy = p.y() - ScreenMousePos.y();
  if (dx == 0 && dy == 0)
    return;
  if (std::abs(dx) + std::abs(dy) <= 5 && !IsMoving)
    return;
  IsMoving = true;
  clicked_ = nullptr;
  ScreenMousePos = p;
  curElement = ElementAt(curList, pos.x() - dx, pos.y() - dy);
  if (!curElement || Separating != 1) {
    TStrList *d = image->StrList;
    d->ImagePos += QPoint(dx, dy);
    if (d->DontMove) {
      d->ImagePos -= QPoint(dx, dy);
      d->DontMove = false;
    }
    image->Sync();
    UpdateCanvasSize();
    SetModified(true);
    if (d->Kind != kAlgorithm)
      DropAt(image, d, q, true);
  } else if (curElement->prev) {
    CutOut(image, curElement, dx, dy, p);
  }
}

void TFStructogram::CutOut(TListImage *image, TStrElement *elem, int dx, int dy, QPoint screen) {
  TStrList *source = image->StrList;
  TStrElement *pred = elem->prev;
  // The piece is held where the element was pressed and stands where the drag has taken it, so
  // the drag's point stays under the mouse however far the first move went.
  const int offX = MousePos.x() - elem->rct.Left, offY = MousePos.y() - elem->rct.Top;
  const TRect r = elem->rct;
  TStrElement *before = pred;
  // A nested chain never goes empty, and in puzzle mode the place stays as a placeholder.
  if (pred->Kind == kListHead || IsCaseLabel(pred) || PuzzleMode() == 1) {
    auto *placeholder = new TStrStatement(source);
    placeholder->rct = r;
    source->insert(pred, placeholder);
    before = placeholder;
  }
  if (PuzzleMode() == 1) {
    before->next = elem->next;
    if (elem->next)
      elem->next->prev = before;
    elem->next = nullptr;
  } else {
    before->next = nullptr;
  }
  elem->prev = nullptr;
  Repaint(source, true);

  auto *piece = new TStrList(PuzzleMode(), Doc.Font);
  ApplyColors(piece);
  piece->insert(piece, elem);
  Reparent(elem, piece);
  piece->ResizeAll();
  if (piece->rctList.Width() < r.Width())
    piece->rctList.Right = piece->rctList.Left + r.Width();
  if (piece->rctList.Height() < r.Height())
    piece->rctList.Bottom = piece->rctList.Top + r.Height();
  piece->rct = piece->rctList;
  piece->ImagePos = source->ImagePos + QPoint(r.Left + dx, r.Top + dy);
  TListImage *pieceImage = AddDiagram(piece);
  Separating = 2;
  source->DontMove = true;
  IsMoving = false;
  // The drag goes on with the piece, held at the point where the element was taken.
  const QPoint target = pieceImage->mapToGlobal(QPoint(offX, offY));
  dragShift_ += target - screen;
  dragReceiver_ = pieceImage;
  ImageMouseDown(pieceImage, Qt::LeftButton, QPoint(offX, offY), target);
  curList = piece;
}

void TFStructogram::ImageMouseUp(TListImage *image, QPoint pos, QPoint screen) {
  IsMoving = false;
  TStrElement *clicked = std::exchange(clicked_, nullptr);
  if (IgnoreNextMouseUp) {
    IgnoreNextMouseUp = false;
    return;
  }
  // A click into an element opens its text as F2 does, the caret where the click went. Not in
  // puzzle mode, where a click picks a piece up.
  if (clicked && Separating != 2 && PuzzleMode() == 0 && clicked->list == image->StrList &&
      ElementAt(image->StrList, pos.x(), pos.y()) == clicked) {
    Separating = 0;
    DoEdit(clicked, QString());
    if (Editing()) {
      const QPoint at = EditMemo->viewport()->mapFromGlobal(screen);
      if (EditMemo->viewport()->rect().contains(at))
        EditMemo->setTextCursor(EditMemo->cursorForPosition(at));
    }
    return;
  }
  TStrList *D = image->StrList;
  const TRect before = D->rctList;
  D->ResizeAll();
  if (!(D->rctList == before))
    Repaint(D, false);
  if (IsDiagram(D)) {
    const QPoint p = mapFromGlobal(screen);
    if (p.x() < ScrollBox->x()) {
      FreeDiagram(image);
      SetModified(true);
      Separating = 0;
      return;
    }
    if (p.y() < ScrollBox->y()) {
      D->ImagePos.setY(0);
      image->Sync();
    }
  }
  if (D->Kind == kList)
    DropAt(image, D, ScrollCanvas->mapFromGlobal(screen), false);
  Separating = 0;
}

void TFStructogram::StrElementMouseDown(int tag, Qt::MouseButton button, QPoint pos, QPoint screen) {
  if (button != Qt::LeftButton)
    return;
  CloseEdit(true);
  StructogramConfig::Sync();
  const TStructogramSettings &s = StructogramSettings();
  TStrList *d = nullptr;
  if (tag == kAlgorithm) {
    auto *a = new TStrAlgorithm(PuzzleMode(), Doc.Font);
    a->text = s.Algorithm() + u' ';
    a->insert(a, new TStrStatement(a));
    d = a;
  } else {
    d = new TStrList(PuzzleMode(), Doc.Font);
    TStrElement *e = nullptr;
    switch (tag) {
    case kIf:
      e = new TStrIf(d);
      break;
    case kWhile:
      e = new TStrWhile(d);
      e->text = s.While() + u' ';
      break;
    case kRepeat:
      e = new TStrRepeat(d);
      e->text = s.Repeat() + u' ';
      break;
    case kFor:
      e = new TStrFor(d);
      e->text = QString(s.For()).remove(u'[').remove(u']') + u' ';
      break;
    case kSwitch:
      e = new TStrSwitch(d);
      break;
    case kSubprogram:
      e = new TStrSubprogram(d);
      break;
    case kExit:
      e = new TStrExit(d);
      break;
    default:
      e = new TStrStatement(d);
      break;
    }
    d->insert(d, e);
  }
  d->SwitchWithCaseLine = StoredStructogramSettings().SwitchWithCaseLine;
  d->ResizeAll();
  // Placed as the tool bar shows the point, on the part of the scroll box that is in view.
  const QPoint view(ScrollBox->horizontalScrollBar()->value(), ScrollBox->verticalScrollBar()->value());
  d->ImagePos = QPoint(pos.x() - d->rctList.Width() / 2, pos.y() - d->LineHeight / 2) + view;
  TListImage *image = AddDiagram(d);
  // The drag goes on with the new diagram, held 30 pixels right of the press (a repeat loop one
  // line lower, on its condition), so that the element is pulled straight out of the tool bar.
  const QPoint target = screen + QPoint(30, tag == kRepeat ? d->LineHeight : 0);
  dragShift_ = target - screen;
  dragReceiver_ = image;
  ImageMouseDown(image, Qt::LeftButton, image->mapFromGlobal(target), target);
}

void TFStructogram::RouteMouse(QWidget *receiver, QMouseEvent *event) {
  const QPoint real = event->globalPosition().toPoint();
  auto *image = qobject_cast<TListImage *>(receiver);
  switch (event->type()) {
  case QEvent::MouseButtonPress:
    // Another button pressed during a drag belongs to that drag.
    if (event->button() != Qt::LeftButton && (event->buttons() & Qt::LeftButton) && dragReceiver_)
      break;
    // A press starts afresh: the release of the one before may never have come (a popup menu
    // opened on it takes it). Only the left button drags.
    ForgetPress();
    buttonHeld_ = true;
    if (image) {
      if (event->button() == Qt::LeftButton)
        dragReceiver_ = image;
      ImageMouseDown(image, event->button(), event->position().toPoint(), real);
    } else if (auto *button = qobject_cast<QToolButton *>(receiver);
               button && button->defaultAction() && button->defaultAction()->isEnabled()) {
      StrElementMouseDown(button->defaultAction()->data().toInt(), event->button(),
                          button->mapTo(ToolBarPanel, event->position().toPoint()), real);
    }
    break;
  case QEvent::MouseButtonDblClick:
    if (image)
      ImageDblClick(image);
    break;
  case QEvent::MouseMove: {
    const QPoint p = real + dragShift_;
    if (dragReceiver_ && (event->buttons() & Qt::LeftButton))
      ImageMouseMove(dragReceiver_, event->buttons(), dragReceiver_->mapFromGlobal(p), p);
    else if (image)
      ImageMouseMove(image, event->buttons(), event->position().toPoint(), real);
    break;
  }
  case QEvent::MouseButtonRelease: {
    const QPoint p = real + dragShift_;
    TListImage *target = dragReceiver_;
    dragReceiver_ = nullptr;
    dragShift_ = QPoint();
    buttonHeld_ = false;
    if (target && target->StrList)
      ImageMouseUp(target, target->mapFromGlobal(p), p);
    break;
  }
  default:
    break;
  }
}

void TFStructogram::ForgetPress() {
  dragReceiver_ = nullptr;
  dragShift_ = QPoint();
  buttonHeld_ = false;
  Separating = 0;
  IsMoving = false;
  EraseDropMark();
}

bool TFStructogram::eventFilter(QObject *watched, QEvent *event) {
  auto *w = qobject_cast<QWidget *>(watched);
  const QEvent::Type t = event->type();
  const bool mouse = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease || t == QEvent::MouseMove ||
                     t == QEvent::MouseButtonDblClick;
  if (w == EditMemo) {
    if (t == QEvent::KeyRelease) {
      const int key = static_cast<QKeyEvent *>(event)->key();
      if (key == Qt::Key_Delete)
        EditMemo->cut();
      else if (key == Qt::Key_Insert)
        EditMemo->paste();
    }
    return false;
  }
  if (t == QEvent::ContextMenu && (qobject_cast<TListImage *>(w) || w == ScrollCanvas || w == ScrollBox->viewport())) {
    StructoPopupMenuPopup();
    StructoPopupMenu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
    return true;
  }
  if ((t == QEvent::Resize || t == QEvent::Show) && w == ScrollBox->viewport()) {
    UpdateCanvasSize();
    // The scroll bars take the new size after this event.
    if (startPending_)
      QMetaObject::invokeMethod(this, &TFStructogram::ApplyStart, Qt::QueuedConnection);
  }
  if (!mouse)
    return false;
  if (t == QEvent::MouseButtonPress)
    startPending_ = false; // the user works in the view now
  // A freed diagram's picture waits for its deletion and takes no more events.
  if (auto *image = qobject_cast<TListImage *>(w); image && !image->StrList)
    return true;
  auto *me = static_cast<QMouseEvent *>(event);
  if (qobject_cast<TListImage *>(w) ||
      (qobject_cast<QToolButton *>(w) && (t == QEvent::MouseButtonPress || dragReceiver_))) {
    RouteMouse(w, me);
    if (t == QEvent::MouseButtonPress && me->button() == Qt::RightButton && qobject_cast<TListImage *>(w)) {
      StructoPopupMenuPopup();
      StructoPopupMenu->popup(me->globalPosition().toPoint());
    }
    // A picture's events end here: passed on to the scroll box they would be handled twice, a
    // press as one on the empty canvas. A tool button's own press would start its click; the
    // drag has taken the press.
    return qobject_cast<TListImage *>(w) != nullptr ||
           (t == QEvent::MouseButtonPress && me->button() == Qt::LeftButton);
  }
  if (w == ScrollCanvas || w == ScrollBox->viewport()) {
    if (dragReceiver_) {
      RouteMouse(w, me);
      return true;
    }
    if (t == QEvent::MouseButtonPress) {
      UpdateState();
      CloseEdit(true);
    } else if (t == QEvent::MouseMove) {
      EraseDropMark();
    }
  }
  return false;
}
