#pragma once
// A drop-down list of colours with a swatch for each: the sixteen basic colours, a colour of
// the settings that is none of them, and an entry that opens the colour dialog.
#include "platform/Colors.h"

#include <QComboBox>

class TColorBox : public QComboBox {
  Q_OBJECT
public:
  explicit TColorBox(QWidget *parent = nullptr);
  TColor Selected() const;
  // A colour outside the list joins it before the custom entry.
  void setSelected(TColor color);
  // The basic colours and the custom entry take their names in the class library's texts now.
  void SetLanguage();

signals:
  // The user chose a colour (not emitted by setSelected).
  void colorChosen();

private:
  void addColor(TColor color, const QString &name);
  int last_ = 0;
};
