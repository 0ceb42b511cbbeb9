/*
 * Sorts a mouse position over a form into one of five drop zones, and keeps a dock widget's
 * floating place across docking and closing. The Undock fields carry that place: event() records
 * it while the user works with the form, and FloatAtUndockRect applies it. Closing looks up the
 * dock area first, then hides the form, may float it, and calls FormClose last.
 */
#include "shell/TDockableForm.h"

#include "shell/TFJava.h"

#include <QCloseEvent>
#include <QMainWindow>
#include <QMouseEvent>

TDockableForm::TDockableForm(const QString &title, QWidget *parent) : QDockWidget(title, parent) {
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
}

TDockAlign TDockableForm::DockingZone(QSize client, QPoint p, QRect &preview) {
  const int W = client.width(), H = client.height();
  // The remainder of the division goes to the right and bottom zones: at a width of 203, w5 is 40
  // and the right zone runs from 160 to 202, 43 pixels.
  const int w5 = W / 5, h5 = H / 5;
  // (left, top, right, bottom) with right and bottom outside, as the zones are tested.
  const auto in = [p](int l, int t, int r, int b) { return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b; };
  const auto rect = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
  // Left and right take the full height, so the corners belong to them. In a client of 500 by 300
  // the point (50, 10) gives alLeft, with a preview of 250 by 300.
  if (in(0, 0, w5, H)) {
    preview = rect(0, 0, W / 2, H);
    return TDockAlign::alLeft;
  }
  if (in(w5, 0, 4 * w5, h5)) {
    preview = rect(0, 0, W, H / 2);
    return TDockAlign::alTop;
  }
  if (in(4 * w5, 0, W, H)) {
    preview = rect(W / 2, 0, W, H);
    return TDockAlign::alRight;
  }
  if (in(w5, 4 * h5, 4 * w5, H)) {
    preview = rect(0, H / 2, W, H);
    return TDockAlign::alBottom;
  }
  if (in(w5, h5, 4 * w5, 4 * h5)) {
    preview = rect(w5, h5, 4 * w5, 4 * h5);
    return TDockAlign::alClient;
  }
  // The five zones cover the whole client area, so only points outside it get here.
  preview = QRect();
  return TDockAlign::alNone;
}

TDockAlign TDockableForm::ComputeDockingRect(QRect &DockRect, QPoint MousePos) const {
  QRect r;
  const TDockAlign a = DockingZone(size(), MousePos, r);
  DockRect = a == TDockAlign::alNone ? QRect() : r.translated(mapToGlobal(QPoint(0, 0)));
  return a;
}

Qt::DockWidgetArea TDockableForm::DockedArea() const {
  auto *main = qobject_cast<QMainWindow *>(parentWidget());
  if (!main || isFloating())
    return Qt::NoDockWidgetArea;
  return main->dockWidgetArea(const_cast<TDockableForm *>(this));
}

void TDockableForm::FloatAtUndockRect() {
  // Floating comes first, because the main window's layout sets the geometry of a docked form.
  setFloating(true);
  setGeometry(UndockLeft, UndockTop, UndockWidth, UndockHeight);
}

void TDockableForm::closeEvent(QCloseEvent *event) {
  // Read before the form is hidden or floated, since DockedArea gives none for a floating form.
  const Qt::DockWidgetArea area = DockedArea();
  if (area != Qt::NoDockWidgetArea && FJava) {
    int visible = 0;
    for (QDockWidget *d : FJava->findChildren<QDockWidget *>(Qt::FindDirectChildrenOnly))
      if (!d->isFloating() && !d->isHidden() && FJava->dockWidgetArea(d) == area)
        ++visible;
    // This form is still counted, so fewer than two means that it is the last one and its panel
    // can go.
    if (visible < 2)
      FJava->ShowDockPanel(area, false, nullptr);
  }
  // Closing only hides the form; the main window frees it at the end of the run.
  event->accept();
  hide();
  if (area != Qt::NoDockWidgetArea && FloatOnCloseDock)
    FloatAtUndockRect();
  FormClose();
}

bool TDockableForm::event(QEvent *e) {
  const bool handled = QDockWidget::event(e);
  switch (e->type()) {
  case QEvent::MouseButtonPress:
    // A press on the caption or frame: where the form is now is where it floats again.
    if (static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
      // For a docked form pos() is relative to the main window, so its origin is mapped to the
      // screen instead.
      const QPoint p = isFloating() ? pos() : mapToGlobal(QPoint(0, 0));
      UndockLeft = p.x();
      UndockTop = p.y();
    }
    break;
  case QEvent::Resize:
    // Sizes given by the dock layout are left out, or they would replace the floating size.
    if (isFloating() && isVisible()) {
      UndockWidth = width();
      UndockHeight = height();
    }
    break;
  default:
    break;
  }
  return handled;
}
