/*
 * Helpers that act on Qt widgets handed in by the caller, together with two separate redraw locks,
 * one printer object and synthetic key input. The enabling functions funnel into
 * SetEnabledOnChange, and the typing functions turn text into key strokes for Post. LockFormUpdate
 * nests by a counter, while LockWindow holds one window without counting; the two share no state,
 * so each lock has to be released by its own partner. FitFixedSize needs ForgetSizes before it
 * asks for a size hint and FitWidthToCaption afterwards.
 */
#include "util/widgets/Controls.h"

#include "util/Keys.h"
#include "util/Text.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>

namespace {

int FindEntry(const QComboBox *box, const QString &text) {
  return box->findText(text, Qt::MatchFixedString); // without case
}

template <class Control> void SetEnabledOnChange(Control *control, bool enabled) {
  if (control && control->isEnabled() != enabled)
    control->setEnabled(enabled);
}

// Only the GUI thread touches these.
int g_formUpdateLocks = 0;
// QPointer turns null when its widget is destroyed, so an unlock after that finds nothing to touch
// instead of a dangling pointer.
QPointer<QWidget> g_lockedForm;
QPointer<QWidget> g_lockedWindow;

void Repaint(QWidget *w) {
  w->update();
  for (QWidget *child : w->findChildren<QWidget *>())
    child->update();
}

// Each stroke becomes a press and a release in the event queue, which owns and deletes them. They
// arrive once the event loop runs, at the widget that had the focus at the time of the call.
void Post(const QList<TKeyStroke> &strokes) {
  QWidget *target = QApplication::focusWidget();
  if (!target)
    return;
  for (const TKeyStroke &s : strokes) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, s.key, s.modifiers, s.text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, s.key, s.modifiers, s.text));
  }
}

} // namespace

void ComboBoxAddToHistory(QComboBox *box) {
  if (!box)
    return;
  const QString text = box->currentText();
  box->setToolTip(text);
  if (text.isEmpty())
    return;
  // The earlier entry goes before the new one comes in, so a repeated text moves up without using
  // a second of the seven places, and takes the spelling just entered.
  const int old = FindEntry(box, text);
  if (old >= 0)
    box->removeItem(old);
  box->insertItem(0, text);
  if (box->count() > 7)
    box->removeItem(7);
  box->setCurrentIndex(0);
}

void ComboBoxRemoveItem(QComboBox *box, const QString &text) {
  if (!box)
    return;
  const int i = FindEntry(box, text);
  if (i >= 0)
    box->removeItem(i);
}

void ComboBoxAddText(QComboBox *box) {
  if (box)
    ComboBoxAddItem(box, Trim(box->currentText()));
}

void ComboBoxAddItem(QComboBox *box, const QString &text) {
  if (box && !text.isEmpty() && FindEntry(box, text) < 0)
    box->addItem(text);
}

void KeepSelectionVisible(QWidget *view) {
  QPalette p = view->palette();
  p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
  p.setColor(QPalette::Inactive, QPalette::HighlightedText, p.color(QPalette::Active, QPalette::HighlightedText));
  view->setPalette(p);
}

void DisableMenuItem(QAction *item) { SetEnabledOnChange(item, false); }
void DisableToolButton(QToolButton *button) { SetEnabledOnChange(button, false); }
void DisableToolButton(QAction *button) { SetEnabledOnChange(button, false); }
void SetMenuItemEnabled(QAction *item, bool enabled) { SetEnabledOnChange(item, enabled); }
void SetToolButtonEnabled(QToolButton *button, bool enabled) { SetEnabledOnChange(button, enabled); }
void SetToolButtonEnabled(QAction *button, bool enabled) { SetEnabledOnChange(button, enabled); }

void SetMenuItemVisible(QAction *item, bool visible) {
  if (item && item->isVisible() != visible)
    item->setVisible(visible);
}

void LockFormUpdate(QWidget *form) {
  // Just the outermost call stops a form; a nested call with another form raises the count and
  // leaves that form drawing.
  if (g_formUpdateLocks == 0 && form) {
    form->setUpdatesEnabled(false);
    g_lockedForm = form;
  }
  ++g_formUpdateLocks;
}

void UnlockFormUpdate(QWidget *form) {
  if (g_formUpdateLocks == 0)
    return; // an unlock without lock must not shift the nesting
  if (--g_formUpdateLocks > 0)
    return;
  // The form locked first draws again even when the last unlock names another one.
  for (QWidget *w : {g_lockedForm.data(), form}) {
    if (!w)
      continue;
    w->setUpdatesEnabled(true);
    Repaint(w);
  }
  g_lockedForm = nullptr;
}

bool LockWindow(QWidget *window) {
  if (!window) {
    UnlockWindow();
    return true;
  }
  // Locking the same window again succeeds but is not counted, so one UnlockWindow frees it.
  if (g_lockedWindow && g_lockedWindow != window)
    return false;
  window->setUpdatesEnabled(false);
  g_lockedWindow = window;
  return true;
}

void UnlockWindow() {
  if (g_lockedWindow) {
    g_lockedWindow->setUpdatesEnabled(true);
    Repaint(g_lockedWindow);
  }
  g_lockedWindow = nullptr;
}

bool HasDefaultPrinter() { return !QPrinterInfo::defaultPrinter().isNull(); }

QPrinter *Printer() {
  static QPrinter *printer = new QPrinter; // lives to the end, like the application
  return printer;
}

void SetPrinterByIndex(int index) {
  const QStringList names = QPrinterInfo::availablePrinterNames();
  if (index >= 0 && index < names.size())
    Printer()->setPrinterName(names[index]);
}

void SendKeys(const QString &text) { Post(KeyStrokesOf(text)); }

void SendKeyCombination(const QString &text) {
  const TKeyStroke stroke = KeyCombinationOf(text);
  if (stroke.key != 0)
    Post({stroke});
}

void SendKey(QChar c) { Post({PlainKeyOf(c)}); }

void SendKeysWithCombos(const QString &text) { Post(KeyStrokesWithCombos(text)); }

QAction *AddPopupItem(QMenu *menu, const char *name, const char *caption, const QKeySequence &shortcut) {
  QAction *item = menu->addAction(QString::fromUtf8(caption));
  item->setObjectName(QString::fromLatin1(name));
  item->setShortcut(shortcut);
  item->setShortcutContext(Qt::WidgetShortcut);
  return item;
}

namespace {
class TPlainHints : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ToolTip)
      return false;
    auto *button = qobject_cast<QToolButton *>(watched);
    const QString hint = button ? button->toolTip() : QString();
    if (hint.isEmpty())
      return false;
    // Converting the hint escapes its brackets; returning true afterwards keeps the button from
    // showing its own tip as well.
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(),
                       Qt::convertFromPlainText(hint, Qt::WhiteSpaceNoWrap), button);
    return true;
  }
};
} // namespace

void ShowHintsAsPlainText(QToolBar *bar) {
  // The bar owns the filter as its parent. Only the actions present now are covered, so call this
  // after the buttons have been added.
  auto *filter = new TPlainHints(bar);
  for (QAction *a : bar->actions())
    if (QWidget *w = bar->widgetForAction(a))
      w->installEventFilter(filter);
}

void FitWidthToCaption(QWidget *dialog) {
  const int need = CaptionWidth(dialog);
  if (dialog->width() >= need)
    return;
  // Equal limits mean a fixed width, which resize could not exceed; the limits themselves have to
  // move.
  if (dialog->minimumWidth() == dialog->maximumWidth())
    dialog->setFixedWidth(need);
  else
    dialog->resize(need, dialog->height());
}

namespace {
// A hidden dialog's layouts answer with the sizes they had before its texts changed until they
// are laid out again (nested layouts keep theirs): each widget's layout is laid out anew with
// everything in it, from the innermost widget out.
void ForgetSizes(QWidget *w) {
  for (QWidget *child : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
    ForgetSizes(child);
  if (QLayout *l = w->layout()) {
    l->invalidate();
    l->activate();
  }
  w->updateGeometry();
}
} // namespace

// Old layout sizes are dropped first, then the hint is widened to least in each direction, and the
// caption comes last because it may need still more width. A hint of 300 by 200 with a least size
// of 320 by 150 gives 320 by 200; a caption needing 400 makes it 400 by 200.
void FitFixedSize(QWidget *dialog, const QSize &least) {
  ForgetSizes(dialog);
  dialog->setFixedSize(dialog->sizeHint().expandedTo(least));
  FitWidthToCaption(dialog);
}
