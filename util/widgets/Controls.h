#pragma once
// The small chores on controls that every window repeats (combo-box histories, enabling menu
// items and tool buttons only on change, suspending redraw), the printer, and typing into this
// program's own focused widget.
#include "platform/widgets/WindowCaption.h"

#include <QSize>
#include <QString>

class QAction;
class QComboBox;
class QKeySequence;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class QWidget;

// Combo boxes. Entries are compared without case, as the box's own search does.
// The hint becomes the current text; a non-empty text moves to the top of at most seven entries
// and is selected.
void ComboBoxAddToHistory(QComboBox *box);
void ComboBoxRemoveItem(QComboBox *box, const QString &text);
void ComboBoxAddText(QComboBox *box);                      // the box's trimmed text, when new and not empty
void ComboBoxAddItem(QComboBox *box, const QString &text); // when new and not empty

// The selection of a tree or list stays visible in its colours when the control has no focus.
void KeepSelectionVisible(QWidget *view);
// The hints of the tool bar's buttons show as plain text, so a hint like "Strg+<i>" shows its
// brackets instead of being read as markup.
void ShowHintsAsPlainText(QToolBar *bar);

// Menu items and tool buttons: nil-safe, and a control changes only when the value differs.
void DisableMenuItem(QAction *item);
void DisableToolButton(QToolButton *button);
void DisableToolButton(QAction *button); // a tool bar's button is its action
void SetMenuItemEnabled(QAction *item, bool enabled);
void SetToolButtonEnabled(QToolButton *button, bool enabled);
void SetToolButtonEnabled(QAction *button, bool enabled);
void SetMenuItemVisible(QAction *item, bool visible);
// A context-menu item named as the language file addresses it; its shortcut is only shown, the
// control under the menu handles the keys itself.
QAction *AddPopupItem(QMenu *menu, const char *name, const char *caption, const QKeySequence &shortcut);

// A dialog at least as wide as its title bar needs to show the window title whole (CaptionWidth);
// a fixed width stays fixed.
void FitWidthToCaption(QWidget *dialog);
// A dialog of fixed size takes the size its texts need now, at least the given one, and the
// width of its caption: after every translation, so that no label is cut.
void FitFixedSize(QWidget *dialog, const QSize &least);

// Redraw suspension shared by the whole program: the outermost lock stops drawing of its form,
// the matching last unlock lets it (and the form it is given) draw again and repaints it with all
// its children.
void LockFormUpdate(QWidget *form);
void UnlockFormUpdate(QWidget *form);
// One window at a time: suspends its drawing; false when another window is locked already.
// A null window unlocks.
bool LockWindow(QWidget *window);
void UnlockWindow();

// Printers
bool HasDefaultPrinter();
// The program's printer object, which printing and the printer selection share.
QPrinter *Printer();
// Selects the printer of that index among the installed printers; a bad index changes nothing.
void SetPrinterByIndex(int index);

// Synthetic typing, delivered to this program's focused widget (other programs cannot be
// reached). See util/Keys.h for what each text stands for.
void SendKeys(const QString &text);
void SendKeyCombination(const QString &text);
void SendKey(QChar c);
void SendKeysWithCombos(const QString &text);
