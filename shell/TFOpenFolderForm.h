#pragma once
// "Öffne Ordner": a folder, a file type and whether subfolders count. The caller fills
// CBFiletype ("*" and an extension per entry, or several joined by ";"), shows the form modally
// and on OK reads ChosenFolder(), the selected file type and CBWithSubFolder.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

class TFOpenFolderForm : public QDialog {
  Q_OBJECT
public:
  explicit TFOpenFolderForm(QWidget *owner = nullptr);

  QLineEdit *EPath = nullptr; // the folder as a path, to type or paste
  QTreeView *PathTreeView = nullptr;
  QLabel *LFiletype = nullptr;
  QComboBox *CBFiletype = nullptr;
  QCheckBox *CBWithSubFolder = nullptr;
  QPushButton *BOK = nullptr, *BCancel = nullptr;

  // The folder the path field names, else the one selected in the tree; empty when neither is.
  QString ChosenFolder() const;
  // Selects the folder in the tree and shows it, also once the folders above it are read.
  void SetFolder(const QString &folder);
  void SetLanguage();

protected:
  void showEvent(QShowEvent *e) override;

private:
  void ShowChosen();
  QFileSystemModel *folders_ = nullptr;
  QString shown_;       // the folder kept in view while the tree reads the folders above it
  bool follow_ = false; // a ShowChosen is due
};

// The instance while a caller uses it; none otherwise.
extern TFOpenFolderForm *FOpenFolderForm;

// The class diagrams' folder dialog is this form: it starts at the folder the command names,
// else at the active file's folder, else at the one chosen last, else at the source path, with
// the file type and subfolder choice of the last time, which it keeps.
void UseFolderDialogForDiagrams(QWidget *owner);
