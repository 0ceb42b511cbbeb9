#include "kivmodel/Components/TPanelTransparent.h"

TPanelTransparent::TPanelTransparent(QWidget *parent) : QWidget(parent) {
  // No background of its own: the parent's pixels stay where the subclass draws nothing.
  setAutoFillBackground(false);
  setAttribute(Qt::WA_NoSystemBackground, true);
}

void TPanelTransparent::paintEvent(QPaintEvent *) {}
