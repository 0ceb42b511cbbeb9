#pragma once
// The two hooks that make editors and styled memos (util/widgets/TStyledMemo.h) keep their own
// background and text colours while enabled and take the style's colours only while disabled.
// The hooks attach themselves to every editor and styled memo once registered, and only while a
// GUI style other than the system look is active.
#include "util/widgets/TStyledMemo.h"

#include <QColor>
#include <QObject>

// The common part of both hooks: the brush and font colours and the colour update.
class TStyleHookColor : public QObject {
  Q_OBJECT
public:
  explicit TStyleHookColor(QWidget *control);
  QColor Brush() const { return brush_; }
  QColor FontColor() const { return fontColor_; }
  // Enabled: the control's own colours; disabled: the style's edit and disabled-text colours.
  void UpdateColors();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  virtual bool IsColorEvent(QEvent *event) const;
  QWidget *control_;

private:
  void Apply();
  QColor brush_, fontColor_;
};

// For the editor controls.
class TEditStyleHookColor : public TStyleHookColor {
  Q_OBJECT
public:
  using TStyleHookColor::TStyleHookColor;
};

// For styled memos; a change of the memo's colours counts like a change of its enabled state.
class TMemoStyleHookColor : public TStyleHookColor {
  Q_OBJECT
public:
  using TStyleHookColor::TStyleHookColor;

protected:
  bool IsColorEvent(QEvent *event) const override;
};

// Once at program start and at its end.
void RegisterStyleHooks();
void UnregisterStyleHooks();
// The hook attached to a control, or none.
TStyleHookColor *StyleHookOf(QWidget *control);
