#pragma once
// A panel that paints nothing itself and lets its parent show through; the diagram boxes and
// the sequence diagram's lifelines paint everything on top of it.
#include <QWidget>

class TPanelTransparent : public QWidget {
  Q_OBJECT
public:
  explicit TPanelTransparent(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};

// The control's own visible flag (a child that was never hidden counts as visible even while
// its parent is not shown yet).
inline bool IsVisibleFlag(const QWidget *w) {
  return !w->isHidden() || !w->testAttribute(Qt::WA_WState_ExplicitShowHide);
}
