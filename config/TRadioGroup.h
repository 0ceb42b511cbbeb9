#pragma once
// A group of radio buttons with one caption, an item list and the index of the checked item
// (-1: none), as the program's dialogs use them. The language files set its caption and items.
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QGridLayout;

class TRadioGroup : public QGroupBox {
  Q_OBJECT
public:
  explicit TRadioGroup(QWidget *parent = nullptr);

  QStringList Items() const { return items_; }
  // Replaces the buttons; the checked index stays when the new list still has it.
  void setItems(const QStringList &items);
  // The items fill the columns from top to bottom, left to right.
  void setColumns(int columns);
  int ItemIndex() const;
  void setItemIndex(int index);

signals:
  void clicked(int index);

private:
  QStringList items_;
  QButtonGroup *group_;
  QGridLayout *layout_;
  int columns_ = 1;
  void placeButtons();
};
