/*
 * Keeps each colour as the data of its combo box entry and finds entries by that value, so a
 * language change only has to replace texts. Both the program and the result of the colour dialog
 * go through setSelected, which adds a missing colour, while last_ remembers the entry to return
 * to when the dialog is cancelled.
 */
#include "config/TColorBox.h"

#include "config/store/HighlighterColors.h"
#include "config/store/SystemTexts.h"

#include <QColorDialog>
#include <QPixmap>

namespace {
struct Basic {
  const char *Name;
  TColor Color;
};
// Red is in the lowest byte: Maroon is 0x000080, Navy 0x800000.
const Basic kBasic[] = {{"Black", 0x000000},  {"Maroon", 0x000080},  {"Green", 0x008000}, {"Olive", 0x008080},
                        {"Navy", 0x800000},   {"Purple", 0x800080},  {"Teal", 0x808000},  {"Gray", 0x808080},
                        {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},     {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
                        {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF}};
constexpr int kCustom = -1;
} // namespace

namespace {
QString nameOf(const char *key) { return SystemTexts::Text(QString::fromLatin1(key)); }
} // namespace

TColorBox::TColorBox(QWidget *parent) : QComboBox(parent) {
  for (const Basic &b : kBasic)
    addColor(b.Color, nameOf(b.Name));
  addItem(nameOf("SColorBoxCustomCaption"), kCustom);
  connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
    if (itemData(index).toInt() == kCustom) {
      const QColor c = QColorDialog::getColor(TColorToQColor(Selected()), this);
      // Leaves the custom entry before the result is tested, so after a cancel the box shows the
      // previous colour and no signal is sent.
      setCurrentIndex(last_);
      if (!c.isValid())
        return;
      setSelected(QColorToTColor(c));
    }
    last_ = currentIndex();
    emit colorChosen();
  });
}

void TColorBox::SetLanguage() {
  setItemText(findData(kCustom), nameOf("SColorBoxCustomCaption"));
  for (const Basic &b : kBasic)
    if (const int i = findData(int(b.Color)); i >= 0)
      setItemText(i, nameOf(b.Name));
}

void TColorBox::addColor(TColor color, const QString &name) {
  QPixmap swatch(16, 12);
  swatch.fill(TColorToQColor(color));
  // With sixteen colours and the custom entry, a new colour gets index 16 and the custom entry
  // moves to 17. While the constructor fills the list, colours are simply appended.
  insertItem(count() && itemData(count() - 1).toInt() == kCustom ? count() - 1 : count(), QIcon(swatch), name,
             int(color));
}

TColor TColorBox::Selected() const {
  const int v = currentData().toInt();
  return v == kCustom ? clBlack : v;
}

void TColorBox::setSelected(TColor color) {
  int index = findData(int(color));
  if (index < 0 || color == kCustom) {
    addColor(color, ColorFileValue(color));
    index = findData(int(color));
  }
  setCurrentIndex(index);
  last_ = index;
}
