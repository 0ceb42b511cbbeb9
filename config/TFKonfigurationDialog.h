#pragma once
// Inside the configuration dialog: the table of controls and fields the pages are built from,
// the page tree, and the dialog's controls: for the configuration's own sources and its tests.
#include "config/TFKonfiguration.h"

#include <QList>
#include <QString>
#include <variant>

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TColorBox;
class TRadioGroup;

namespace ConfigDialog {

// Check: a check box; UpDown: a spin box within Min..Max; Text: a line edit; Number: a line
// edit read back strictly as an integer; Items: a drop-down list by item index; ComboText: an
// editable drop-down list by its text; Colour: a colour box; Radio: a radio group by item index,
// counted backwards from Max when Max is set.
enum class TFieldKind { Check, UpDown, Text, Number, Items, ComboText, Colour, Radio };

struct TFieldRow {
  int Page;
  TFieldKind Kind;
  const char *Name;    // the control's objectName, which the language file addresses
  const char *Caption; // German
  std::variant<bool TSettingsFields::*, int TSettingsFields::*, QString TSettingsFields::*> Field;
  int Min = 0, Max = 0;
  const char *Items = ""; // "|"-separated
};
const QList<TFieldRow> &FieldRows();

struct TTreeNode {
  const char *Text;
  int Page;
  const char *GermanAnchor; // nullptr: no help topic
  const char *OtherAnchor;
  int Parent; // the node index of the parent, -1 at the top
};
const QList<TTreeNode> &TreeNodes();

} // namespace ConfigDialog

struct TFKonfiguration::Dialog {
  QTreeWidget *TVConfiguration = nullptr;
  QList<QTreeWidgetItem *> nodes; // in depth-first order: the node index
  QLabel *LTitle = nullptr;
  QStackedWidget *PageList = nullptr;
  QList<QWidget *> pages;
  QPushButton *BHelp = nullptr, *BCheck = nullptr, *BDump = nullptr, *BCancel = nullptr, *BSave = nullptr;
  bool showingPage = false;

  struct Bound {
    const ConfigDialog::TFieldRow *row;
    QWidget *w;
  };
  QList<Bound> bound;

  // colours
  QCheckBox *CBNoActiveLineColor = nullptr;
  TColorBox *CBActiveLineColor = nullptr;
  QComboBox *CBGUIStyles = nullptr, *CBEditorStyles = nullptr;
  QPushButton *BGUIStyleDefault = nullptr, *BEditorStyleDefault = nullptr;
  TRadioGroup *RGColors = nullptr;
  QListWidget *LBColorElements = nullptr;
  TColorBox *CBTextColorBox = nullptr, *CBBackgroundColorBox = nullptr;
  QCheckBox *CBNoBackgroundColor = nullptr, *CBBold = nullptr, *CBItalic = nullptr, *CBUnderline = nullptr;
  QPushButton *BDefaultColors = nullptr;
  // keyboard
  QLineEdit *EKeyboardFile = nullptr;
  QToolButton *BKeyboardFile = nullptr;
  QPushButton *SBKeyboardfile = nullptr;
  QComboBox *CBKeyboard = nullptr;
  TRadioGroup *RGKeyboard = nullptr;
  QLabel *LCollision = nullptr;
  QPlainTextEdit *MKeyboard = nullptr;
  // printer
  TRadioGroup *RGAdjustment = nullptr;
  // language
  QLineEdit *ELanguage = nullptr;
  QPushButton *BLanguage = nullptr, *SBLanguageSelect = nullptr, *BTranslate = nullptr;
  // options
  QLineEdit *ETempFolder = nullptr;
  QToolButton *SBTempSelect = nullptr;
  QPushButton *BTempFolder = nullptr;
  // associations
  QList<QCheckBox *> associationBoxes;
  QPushButton *BFileExtensions = nullptr, *BKVAssociation = nullptr;
  QLineEdit *EKVAssociation = nullptr;

  // what the page handlers may change at once, as it was when the dialog was prepared
  QString shownKeyboardFile, shownGUIStyle, shownGUIStyleSetting, shownEditorStyle;
  bool prepared = false;
  // the file-field addresses checked in the background, by edit
  class QNetworkAccessManager *net = nullptr;
};
