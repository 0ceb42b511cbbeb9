/*
 * Keeps radio buttons in a button group whose ids are the item indexes, so the checked id is the
 * item index and the grid cell follows from the id. New items or a new column count place the
 * buttons again.
 */
#include "config/TRadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QGridLayout>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)), layout_(new QGridLayout(this)) {
  group_->setExclusive(true);
  connect(group_, &QButtonGroup::idClicked, this, &TRadioGroup::clicked);
}

void TRadioGroup::setItems(const QStringList &items) {
  const int index = ItemIndex();
  for (QAbstractButton *b : group_->buttons()) {
    group_->removeButton(b);
    delete b;
  }
  items_ = items;
  for (int i = 0; i < items.size(); ++i) {
    auto *b = new QRadioButton(items.at(i), this);
    group_->addButton(b, i);
  }
  placeButtons();
  setItemIndex(index);
}

void TRadioGroup::setColumns(int columns) {
  columns_ = std::max(1, columns);
  placeButtons();
}

void TRadioGroup::placeButtons() {
  const QList<QAbstractButton *> buttons = group_->buttons();
  // Rounded up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows, and item 4 lands in row 1, column
  // 1.
  const int rows = int((buttons.size() + columns_ - 1) / columns_);
  for (QAbstractButton *b : buttons) {
    const int i = group_->id(b);
    layout_->removeWidget(b);
    layout_->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
  }
}

int TRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TRadioGroup::setItemIndex(int index) {
  if (QAbstractButton *b = group_->button(index)) {
    b->setChecked(true);
  } else if (QAbstractButton *c = group_->checkedButton()) {
    // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for that
    // step.
    group_->setExclusive(false);
    c->setChecked(false);
    group_->setExclusive(true);
  }
}
