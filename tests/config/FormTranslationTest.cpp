// A test form translated from a fixture language file by its section and [Common].
#include "ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "config/TRadioGroup.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The object name is the key under which a widget's text is looked up. Only buttons and labels
// take the text; for other types, such as QComboBox, it is ignored, and if constexpr keeps setText
// from being compiled for classes that lack it.
template <class W> W *make(QWidget *parent, const char *name, const QString &text = QString()) {
  auto *w = new W(parent);
  w->setObjectName(name);
  if constexpr (std::is_base_of_v<QAbstractButton, W> || std::is_same_v<W, QLabel>)
    w->setText(text);
  return w;
}

// Member order matters: box redirects the registry and the config folders before config exists,
// and is destroyed last, so config never sees the real environment.
struct Translation : ::testing::Test {
  ConfigSandbox box;
  std::unique_ptr<TFKonfiguration> config;
  QWidget form;
  void SetUp() override {
    // The language is stored and the key closed before TFKonfiguration is built, so that it starts
    // with the fixture file.
    Registry reg(RootKey::HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
    reg.WriteString("Language", VEL_FIXTURES "/config/english.ini");
    reg.CloseKey();
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    form.setObjectName("TestForm");
  }
};

} // namespace

TEST_F(Translation, ControlsTakeTheirTexts) {
  auto *check = make<QCheckBox>(&form, "CBOption", "Wahl");
  auto *group = make<TRadioGroup>(&form, "RGChoice");
  group->setItems({"eins", "zwei", "drei"});
  group->setItemIndex(1);
  auto *combo = make<QComboBox>(&form, "CBCombo");
  combo->addItems({"1", "2", "3", "4"});
  combo->setCurrentIndex(2);
  // Index 2 is the last of three items, so it becomes invalid as soon as the translated list is
  // shorter.
  auto *shortCombo = make<QComboBox>(&form, "CBShort");
  shortCombo->addItems({"1", "2", "3"});
  shortCombo->setCurrentIndex(2);
  auto *tree = make<QTreeWidget>(&form, "TVConfiguration");
  // Nodes count from 0, each parent before its children: Editor 0, Optionen 1, Farben 2, Tastatur
  // 3.
  auto *editor = new QTreeWidgetItem(tree, {"Editor"});
  new QTreeWidgetItem(editor, {"Optionen"});
  new QTreeWidgetItem(editor, {"Farben"});
  new QTreeWidgetItem(tree, {"Tastatur"});
  auto *menu = make<QMenu>(&form, "MIFile");
  menu->setTitle("&Datei");
  // The actions are children of the menu but are not added to it, so they can be found through the
  // object tree, not through menu->actions().
  auto *copy = new QAction("&Kopieren", menu);
  copy->setObjectName("MICopy");
  auto *bad = new QAction("Schlecht", menu);
  bad->setObjectName("MIBad");
  // This shortcut is set beforehand to show that translating the text leaves it alone.
  bad->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  auto *label = make<QLabel>(&form, "LTitle", "Titel");
  auto *common = make<QLabel>(&form, "LCommon", "x");
  auto *untouched = make<QLabel>(&form, "Empty", "bleibt");
  auto *box2 = make<QGroupBox>(&form, "GBGroup");
  auto *cancel = make<QPushButton>(&form, "BCancel", "Abbrechen");
  auto *edit = make<QLineEdit>(&form, "EName");
  auto *tool = make<QToolButton>(&form, "TBOpen");
  auto *list = make<QListWidget>(&form, "LBList");

  // The widgets must exist and carry their names by now. The first argument chooses the section of
  // the language file.
  config->SetLanguageInForm("TestForm", &form);

  EXPECT_EQ(form.windowTitle(), "Test form");
  EXPECT_EQ(check->text(), "Option");
  EXPECT_EQ(check->toolTip(), "An option");
  EXPECT_EQ(group->title(), " Choice ");
  // "two three" stays one item, so a blank does not separate items. The choice at index 1 survives
  // the cut from three items to two.
  EXPECT_EQ(group->Items(), (QStringList{"one", "two three"}));
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(combo->count(), 4);
  EXPECT_EQ(combo->itemText(0), "a");
  EXPECT_EQ(combo->currentIndex(), 2);
  EXPECT_EQ(combo->toolTip(), "Pick");
  EXPECT_EQ(shortCombo->currentIndex(), -1); // the index is gone from the shorter list
  // the first piece of the page tree's list goes to node 2: two empty pieces come before it;
  // a quoted piece loses its quotes
  EXPECT_EQ(editor->text(0), "Editor");
  EXPECT_EQ(editor->child(0)->text(0), "Optionen");
  EXPECT_EQ(editor->child(1)->text(0), "Colours");
  EXPECT_EQ(tree->topLevelItem(1)->text(0), "Printer setup");
  EXPECT_EQ(menu->title(), "&File");
  EXPECT_EQ(copy->text(), "&Copy");
  EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
  EXPECT_EQ(bad->text(), "Bad");
  EXPECT_EQ(bad->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
  EXPECT_EQ(label->text(), "Title");
  EXPECT_EQ(common->text(), "From common");
  EXPECT_EQ(untouched->text(), "bleibt");
  EXPECT_EQ(box2->title(), " Group ");
  EXPECT_EQ(cancel->text(), "Abort"); // the form's section before [Common]
  EXPECT_EQ(edit->toolTip(), "Your name");
  EXPECT_EQ(tool->toolTip(), "Open file");
  // The list started empty, so both entries come from the language file; the assertion guards
  // item(1) below, which would be null in a shorter list.
  ASSERT_EQ(list->count(), 2);
  EXPECT_EQ(list->item(1)->text(), "y z");
  EXPECT_EQ(config->LNGSprache.Values("LTitle"), "Title");
}

TEST_F(Translation, MissingSectionUsesCommonAndGermanChangesNothing) {
  auto *cancel = make<QPushButton>(&form, "BCancel", "Abbrechen");
  // The section follows this argument, not the form's object name, which is still TestForm. With
  // no such section BCancel takes its text from [Common], "Cancel" instead of "Abort".
  config->SetLanguageInForm("NoSuchForm", &form);
  EXPECT_EQ(cancel->text(), "Cancel");

  Registry reg(RootKey::HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Velmora\\Options", true));
  reg.WriteString("Language", box.prog + "languages/deutsch.ini");
  reg.CloseKey();
  // The new registry value takes effect only once the common texts are read again.
  config->ReadLNGCommon();
  // Undoes the earlier translation, so that a text left alone can be told from one translated
  // again.
  cancel->setText("Abbrechen");
  config->SetLanguageInForm("TestForm", &form);
  EXPECT_EQ(cancel->text(), "Abbrechen");
  EXPECT_TRUE(config->LNGSprache.isEmpty());
  EXPECT_TRUE(config->isGerman());
}

TEST(RadioGroup, ColumnsFillFromTopToBottomAndKeepTheChoice) {
  TRadioGroup group;
  group.setItems({"a", "b", "c", "d", "e"});
  group.setItemIndex(3);
  // Five items in two columns need three rows, and item i lands in row i % 3, column i / 3: "d"
  // with index 3 goes to row 0, column 1. The choice is made before this call, so rebuilding the
  // layout has to carry it over.
  group.setColumns(2);
  auto *grid = qobject_cast<QGridLayout *>(group.layout());
  ASSERT_TRUE(grid);
  const char *const expected[3][2] = {{"a", "d"}, {"b", "e"}, {"c", nullptr}};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 2; ++col) {
      QLayoutItem *item = grid->itemAtPosition(row, col);
      // The sixth cell stays free; either no layout item or one without a widget will do.
      if (!expected[row][col]) {
        EXPECT_FALSE(item && item->widget()) << row << "," << col;
        continue;
      }
      ASSERT_TRUE(item && item->widget()) << row << "," << col;
      EXPECT_EQ(static_cast<QAbstractButton *>(item->widget())->text(), expected[row][col]);
    }
  EXPECT_EQ(group.ItemIndex(), 3);
  // New items keep the columns.
  group.setItems({"x", "y"});
  // Two items in two columns need one row, so "y" sits beside "x". The grid pointer fetched
  // earlier is used again, so setItems has to keep the same layout object.
  EXPECT_EQ(static_cast<QAbstractButton *>(grid->itemAtPosition(0, 1)->widget())->text(), "y");
}
