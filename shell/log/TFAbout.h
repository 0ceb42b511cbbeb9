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
  // The build date in the user's short date format.
  static QString GetDate();

  QGroupBox *GBVersion, *GBComponents;
  QLabel *ProgramIcon, *LProductName, *LEditor, *LEditorValue, *LUML, *LUMLvalue;
  QPushButton *BOK;
};
