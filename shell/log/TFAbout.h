#pragma once
// The about box "Info": name, version and build date, and the components the program uses.
#include <QDialog>

class QLabel;
class QGroupBox;
class QPushButton;

class TFAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFAbout(QWidget *parent = nullptr);
  // The build date as the interface's language writes it (the user's short date format when the
  // system speaks that language).
  static QString GetDate();

  QGroupBox *GBVersion, *GBComponents;
  QLabel *ProgramIcon, *LProductName, *LEditor, *LEditorValue, *LUML, *LUMLvalue;
  QPushButton *BOK;
};
