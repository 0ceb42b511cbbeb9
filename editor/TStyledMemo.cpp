/*
 * Gives disabled editors and memos the style's colours while enabled ones keep their own. An event
 * filter on the application sees each widget being polished and attaches a hook as its child,
 * which also ends the hook's life with the control. The hook then filters the control's events,
 * picks a brush and a font colour on a change, and hands them to the editor or writes them into
 * the palette.
 */
#include "editor/TStyledMemo.h"

#include "editor/TSynEditEx.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

// ---------------------------------------------------------------- hooks

TStyleHookColor::TStyleHookColor(QWidget *control) : QObject(control), control_(control) {
  control->installEventFilter(this);
  UpdateColors();
}

void TStyleHookColor::UpdateColors() {
  if (control_->isEnabled()) {
    if (auto *memo = qobject_cast<TStyledMemo *>(control_)) {
      brush_ = memo->Color();
      fontColor_ = memo->FontColor();
    } else if (auto *edit = qobject_cast<TSynEdit *>(control_)) {
      brush_ = edit->EditorColor();
      fontColor_ = edit->EditorFontColor();
    } else {
      brush_ = control_->palette().color(QPalette::Active, QPalette::Base);
      fontColor_ = control_->palette().color(QPalette::Active, QPalette::Text);
    }
  } else {
    // Read from the application's palette, because the control's own may carry individual colours.
    const QPalette style = QApplication::palette();
    brush_ = style.color(QPalette::Active, QPalette::Base);
    fontColor_ = style.color(QPalette::Disabled, QPalette::Text);
  }
  Apply();
}

void TStyleHookColor::Apply() {
  if (auto *edit = qobject_cast<TSynEdit *>(control_)) {
    if (control_->isEnabled())
      edit->SetDisabledColors(QColor(), QColor());
    else
      edit->SetDisabledColors(brush_, fontColor_);
    return;
  }
  // Only the Disabled group is changed. The Active colours must survive, since UpdateColors reads
  // them again when a plain control is enabled.
  QPalette pal = control_->palette();
  pal.setColor(QPalette::Disabled, QPalette::Base,
               control_->isEnabled() ? pal.color(QPalette::Active, QPalette::Base) : brush_);
  pal.setColor(QPalette::Disabled, QPalette::Text,
               control_->isEnabled() ? pal.color(QPalette::Active, QPalette::Text) : fontColor_);
  // This can raise a PaletteChange, which the memo hook answers with another update; that pass
  // arrives at the same colours, so the cycle ends.
  control_->setPalette(pal);
}

bool TStyleHookColor::IsColorEvent(QEvent *event) const { return event->type() == QEvent::EnabledChange; }

bool TStyleHookColor::eventFilter(QObject *watched, QEvent *event) {
  if (watched == control_ && IsColorEvent(event))
    UpdateColors();
  return false; // the control goes on with its own handling
}

bool TMemoStyleHookColor::IsColorEvent(QEvent *event) const {
  return TStyleHookColor::IsColorEvent(event) || event->type() == QEvent::PaletteChange;
}

namespace {

// Attaches a hook to every editor and styled memo that is polished while a GUI style other
// than the system look is active.
class HookRegistry : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::Polish || !watched->isWidgetType())
      return false;
    auto *w = static_cast<QWidget *>(watched);
    // A control that already has a hook must not get a second one.
    if (StyleHookOf(w) || TSynEdit::ActiveStyleColors().SystemStyle)
      return false;
    if (qobject_cast<TStyledMemo *>(w))
      new TMemoStyleHookColor(w);
    else if (qobject_cast<TSynEdit *>(w))
      new TEditStyleHookColor(w);
    return false;
  }
};

// The application owns the registry and may delete it first; the QPointer then turns null, and
// deleting null does nothing.
QPointer<HookRegistry> registry;

} // namespace

void RegisterStyleHooks() {
  if (registry || !QCoreApplication::instance())
    return;
  registry = new HookRegistry;
  registry->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(registry);
}

void UnregisterStyleHooks() { delete registry.data(); }

TStyleHookColor *StyleHookOf(QWidget *control) {
  // Searching direct children only keeps a hook of a nested control from being taken for this
  // control's.
  return control ? control->findChild<TStyleHookColor *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
