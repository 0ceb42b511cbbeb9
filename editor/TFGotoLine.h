#pragma once
// Two small dialogs driven from the keyboard of one combo box (Enter accepts, Escape cancels),
// each keeping the values entered during the run: the line to go to, "Zeilennummer", and the
// code point of a character to insert, "Unicode".
#include <QDialog>

class QComboBox;
class QLabel;

class TFGotoLine : public QDialog {
  Q_OBJECT
public:
  explicit TFGotoLine(QWidget *parent = nullptr);
  QLabel *LGoto = nullptr;
  QComboBox *CBLinenumber = nullptr;
  int Line = 0; // the last accepted entry

  // Enter: a whole number is accepted (and joins the list in ascending order); anything else
  // keeps the dialog open. Escape: closes with No.
  void CBLinenumberKeyPress(int key);
  // Translates the dialog (at its creation and at every change of the language) and sizes it.
  void SetLanguage();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};

class TFUnicode : public QDialog {
  Q_OBJECT
public:
  explicit TFUnicode(QWidget *parent = nullptr);
  QLabel *LUnicode = nullptr;
  QComboBox *CBUnicode = nullptr;
  QChar UnicodeChar;

  static constexpr int No = 7; // the answer of Escape and of an invalid entry

  // Enter: the text as a hexadecimal number (the entry goes to the top of the list); an
  // invalid one beeps and closes with No. Escape closes with No. True when the key was used.
  bool CBUnicodeKeyPress(int key, const QString &text);
  void CBUnicodeSelect(int index);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
};
