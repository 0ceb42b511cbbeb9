/*
 * Checks the helpers for combo boxes, actions, tool buttons, redraw locks, the printer choice and
 * simulated typing on real Qt widgets. Combo box tests fill a box, change its edit text and
 * compare the resulting entries. The redraw tests depend on call order, since the locks outlast a
 * single call and each test must release what it locked.
 */
#include "util/widgets/Controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QToolButton>
#include <QVBoxLayout>

#include "tests/util/Printing.h"

#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox &box) {
  QStringList items;
  for (int i = 0; i < box.count(); ++i)
    items << box.itemText(i);
  return items;
}

// The box must be editable for setEditText to work, and clearing it lets one box serve several
// cases.
void Fill(QComboBox &box, const QStringList &items) {
  box.setEditable(true);
  box.clear();
  box.addItems(items);
}

} // namespace

// Typing "new" into a to g would make eight entries, so "g" drops off the end. Typing "D" replaces
// "d", so the spelling typed last is kept.
TEST(ControlsComboBox, HistoryMovesTheTextToTheTopOfSevenEntries) {
  QComboBox box;
  const QStringList seven{"a", "b", "c", "d", "e", "f", "g"};
  const struct {
    const char *text;
    QStringList expected;
  } cases[] = {
      {"d", {"d", "a", "b", "c", "e", "f", "g"}},     // the fourth entry moves up, nothing grows
      {"D", {"D", "a", "b", "c", "e", "f", "g"}},     // the box's search ignores case
      {"new", {"new", "a", "b", "c", "d", "e", "f"}}, // an eighth entry goes
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    Fill(box, seven);
    box.setEditText(c.text);
    ComboBoxAddToHistory(&box);
    EXPECT_EQ(Items(box), c.expected);
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.currentText(), c.text);
    EXPECT_EQ(box.toolTip(), c.text);
  }
  Fill(box, seven);
  box.setToolTip("old");
  // Empty text adds no entry, yet the tooltip still follows the text and loses "old".
  box.setEditText("");
  ComboBoxAddToHistory(&box);
  EXPECT_EQ(Items(box), seven);
  EXPECT_EQ(box.toolTip(), "");
  ComboBoxAddToHistory(nullptr);
}

TEST(ControlsComboBox, AddAndRemoveEntries) {
  QComboBox box;
  Fill(box, {"Alpha", "Beta"});
  // Refused as a duplicate of "Alpha", since case is ignored; the empty text after it is refused
  // too.
  ComboBoxAddItem(&box, "alpha");
  ComboBoxAddItem(&box, "");
  ComboBoxAddItem(&box, "Gamma");
  EXPECT_EQ(Items(box), (QStringList{"Alpha", "Beta", "Gamma"}));
  // Surrounding blanks and tabs are cut off before adding, so text made only of blanks adds
  // nothing.
  box.setEditText("  Delta \t");
  ComboBoxAddText(&box);
  box.setEditText("   ");
  ComboBoxAddText(&box);
  EXPECT_EQ(Items(box), (QStringList{"Alpha", "Beta", "Gamma", "Delta"}));
  ComboBoxRemoveItem(&box, "BETA");
  ComboBoxRemoveItem(&box, "none");
  EXPECT_EQ(Items(box), (QStringList{"Alpha", "Gamma", "Delta"}));
}

TEST(ControlsItems, EnablingAndVisibilityAreNilSafe) {
  QAction item("Item");
  QToolButton button;
  // Counts the action's change signals: enabling an enabled item or disabling a disabled one must
  // not raise the count.
  int changes = 0;
  QObject::connect(&item, &QAction::changed, [&] { ++changes; });
  SetMenuItemEnabled(&item, true);
  EXPECT_EQ(changes, 0);
  SetMenuItemEnabled(&item, false);
  EXPECT_FALSE(item.isEnabled());
  EXPECT_EQ(changes, 1);
  DisableMenuItem(&item);
  EXPECT_EQ(changes, 1);
  SetMenuItemVisible(&item, false);
  EXPECT_FALSE(item.isVisible());
  SetToolButtonEnabled(&button, false);
  EXPECT_FALSE(button.isEnabled());
  SetToolButtonEnabled(&button, true);
  DisableToolButton(&button);
  EXPECT_FALSE(button.isEnabled());
  QAction toolBarButton("Button"); // a tool bar's button is its action
  DisableToolButton(&toolBarButton);
  EXPECT_FALSE(toolBarButton.isEnabled());
  SetToolButtonEnabled(&toolBarButton, true);
  EXPECT_TRUE(toolBarButton.isEnabled());

  SetMenuItemEnabled(nullptr, true);
  SetMenuItemVisible(nullptr, true);
  DisableMenuItem(nullptr);
  // The casts choose between the overloads for QToolButton and QAction, which a bare nullptr would
  // leave ambiguous.
  DisableToolButton(static_cast<QToolButton *>(nullptr));
  SetToolButtonEnabled(static_cast<QToolButton *>(nullptr), true);
  SetToolButtonEnabled(static_cast<QAction *>(nullptr), true);
}

TEST(ControlsRedraw, OnlyTheOutermostPairSwitchesDrawing) {
  QWidget form, other;
  LockFormUpdate(&form);
  LockFormUpdate(&form);
  // Two locks and one unlock leave one lock open, so drawing stays off until the second unlock.
  UnlockFormUpdate(&form);
  EXPECT_FALSE(form.updatesEnabled());
  UnlockFormUpdate(&form);
  EXPECT_TRUE(form.updatesEnabled());

  // The last unlock may name another form; the locked one still draws again.
  LockFormUpdate(&form);
  // Nested inside the lock on form, this call leaves the drawing of other switched on.
  LockFormUpdate(&other);
  EXPECT_TRUE(other.updatesEnabled());
  UnlockFormUpdate(&other);
  UnlockFormUpdate(&other);
  EXPECT_TRUE(form.updatesEnabled());
  EXPECT_TRUE(other.updatesEnabled());

  // A stray unlock does not shift the nesting.
  UnlockFormUpdate(&form);
  // Had the stray unlock taken a count from 0 to -1, this lock would only bring it back to 0 and
  // drawing would stay on.
  LockFormUpdate(&form);
  EXPECT_FALSE(form.updatesEnabled());
  UnlockFormUpdate(&form);
  EXPECT_TRUE(form.updatesEnabled());
}

TEST(ControlsRedraw, OneLockedWindowAtATime) {
  QWidget a, b;
  EXPECT_TRUE(LockWindow(&a));
  EXPECT_FALSE(a.updatesEnabled());
  // A second window is refused while the first is held, and its drawing is left alone.
  EXPECT_FALSE(LockWindow(&b));
  EXPECT_TRUE(b.updatesEnabled());
  UnlockWindow();
  EXPECT_TRUE(a.updatesEnabled());
  EXPECT_TRUE(LockWindow(&b));
  EXPECT_TRUE(LockWindow(nullptr)); // unlocks
  EXPECT_TRUE(b.updatesEnabled());
}

TEST(ControlsPrinter, ABadIndexChangesNothing) {
  // Comparing with the earlier name keeps the test independent of which printers are installed.
  const QString before = Printer()->printerName();
  SetPrinterByIndex(-1);
  SetPrinterByIndex(100000);
  EXPECT_EQ(Printer()->printerName(), before);
}

TEST(ControlsKeys, TypingReachesTheFocusedWidget) {
  QWidget window;
  auto *edit = new QLineEdit(&window);
  auto *layout = new QVBoxLayout(&window);
  layout->addWidget(edit);
  window.show();
  QApplication::setActiveWindow(&window);
  edit->setFocus();
  QApplication::processEvents();
  // Without focus on the edit field the keys would not reach it, so the test stops here.
  ASSERT_EQ(QApplication::focusWidget(), edit);

  SendKeys("Ab c");
  QApplication::processEvents();
  EXPECT_EQ(edit->text(), "Ab c");

  SendKeysWithCombos("<Strg+a>xY"); // select all, then type over it; bare keys have no Shift
  QApplication::processEvents();
  EXPECT_EQ(edit->text(), "xy");

  // The combination is given without angle brackets here; it selects "xy", which the single key
  // then replaces.
  SendKeyCombination("Ctrl+A");
  SendKey(QLatin1Char('z'));
  QApplication::processEvents();
  EXPECT_EQ(edit->text(), "z");
}
