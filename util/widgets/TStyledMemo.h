#pragma once
// A memo that keeps the colours the program gives it under any GUI style: the editor's style
// hook (editor/TStyledMemo.h) keeps them while the memo is enabled. The comment boxes of the
// diagrams hold their text in one.
#include <QColor>
#include <QPlainTextEdit>

class TStyledMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  explicit TStyledMemo(QWidget *parent = nullptr);
  QColor Color() const { return color_; }
  QColor FontColor() const { return fontColor_; }
  void SetColor(const QColor &c);
  void SetFontColor(const QColor &c);

private:
  void ApplyOwnColors();
  QColor color_, fontColor_;
};
