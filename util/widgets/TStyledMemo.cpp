/*
 * Starts with the palette's own Base and Text colours; each later change writes both into the
 * active, inactive and disabled groups, so losing focus or being disabled does not alter the
 * memo's palette colours.
 */
#include "util/widgets/TStyledMemo.h"

TStyledMemo::TStyledMemo(QWidget *parent) : QPlainTextEdit(parent) {
  const QPalette pal = palette();
  color_ = pal.color(QPalette::Base);
  fontColor_ = pal.color(QPalette::Text);
}

void TStyledMemo::SetColor(const QColor &c) {
  color_ = c;
  ApplyOwnColors();
}

void TStyledMemo::SetFontColor(const QColor &c) {
  fontColor_ = c;
  ApplyOwnColors();
}

void TStyledMemo::ApplyOwnColors() {
  QPalette pal = palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::Base, color_);
    pal.setColor(group, QPalette::Text, fontColor_);
  }
  setPalette(pal);
}
