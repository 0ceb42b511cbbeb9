#pragma once
// The base of tool windows that dock by dragging their caption: a dock widget of the main
// window that remembers where it floated last and hides, never frees itself, when closed.
// The docking zones of a form (which fifth of it the mouse is in) decide how a form dropped
// onto it is placed beside it.
#include <QDockWidget>
#include <QRect>

// Where a dropped form goes relative to the form it is dropped onto.
enum class TDockAlign { alNone, alLeft, alTop, alRight, alBottom, alClient };

class TDockableForm : public QDockWidget {
  Q_OBJECT
public:
  explicit TDockableForm(const QString &title, QWidget *parent = nullptr);

  // Screen position and size of the form when it floated last; it floats there again.
  int UndockLeft = 0, UndockTop = 0, UndockWidth = 200, UndockHeight = 200;
  // A docked form that is closed floats at its last undocked position instead.
  bool FloatOnCloseDock = false;

  // The zone of a point in a client area of the size: its alignment and the preview rectangle
  // of the drop in client coordinates (right and bottom excluded). Zones are fifths of the
  // width and height (integer divisions); a point on a zone's right or bottom edge belongs to
  // the next zone tested.
  static TDockAlign DockingZone(QSize client, QPoint pos, QRect &preview);
  // The same for a point in this form's client area, the preview in screen coordinates.
  TDockAlign ComputeDockingRect(QRect &DockRect, QPoint MousePos) const;

  // The main window's dock area the form sits in; none when it floats.
  Qt::DockWidgetArea DockedArea() const;
  // Floats the form at its undock rectangle.
  void FloatAtUndockRect();

protected:
  void closeEvent(QCloseEvent *event) override;
  bool event(QEvent *event) override;
  // The close handler of the kind, after the docking behaviour.
  virtual void FormClose() {}
};
