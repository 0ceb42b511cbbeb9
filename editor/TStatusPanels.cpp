/*
 * Lays out labels from left to right by their minimum widths, without a layout object. Adding a
 * panel, resizing the bar and a layout request each run Arrange again, so changing a label's
 * minimum width is enough to move its neighbours.
 */
#include "editor/TStatusPanels.h"

#include <QEvent>
#include <QLabel>

namespace {
constexpr int Gap = 4; // between two panels
}

TStatusPanels::TStatusPanels(QWidget *parent) : QWidget(parent) {}

QLabel *TStatusPanels::AddPanel(int width) {
  auto *label = new QLabel(this);
  label->setMinimumWidth(width);
  panels_.append(label);
  Arrange();
  return label;
}

QSize TStatusPanels::sizeHint() const {
  int w = 0, h = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    w += panels_[i]->minimumWidth() + (i > 0 ? Gap : 0);
    h = qMax(h, panels_[i]->sizeHint().height());
  }
  return {w, h};
}

// As narrow as the window wants: the panels are cut off, never pressed together.
QSize TStatusPanels::minimumSizeHint() const { return {0, sizeHint().height()}; }

bool TStatusPanels::event(QEvent *event) {
  // A panel's width changed.
  if (event->type() == QEvent::LayoutRequest) {
    Arrange();
    updateGeometry();
  }
  return QWidget::event(event);
}

void TStatusPanels::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  Arrange();
}

void TStatusPanels::Arrange() {
  int x = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    const int own = panels_[i]->minimumWidth();
    // Example: panels of 100, 50 and 80 in a bar of 300 start at 0, 104 and 158, and the last gets
    // 142. In a bar of 200 only 42 would remain, so it keeps 80 and is cut off.
    const int w = i == panels_.size() - 1 ? qMax(own, width() - x) : own;
    panels_[i]->setGeometry(x, 0, w, height());
    x += w + Gap;
  }
}
