#pragma once
// "Öffne Ordner": a folder, a file type and whether subfolders count. The caller fills
// CBFiletype ("*" and an extension per entry), shows the form modally and on OK reads
// ChosenFolder(), the selected file type and CBWithSubFolder.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

class TFOpenFolderForm : public QDialog {
  Q_OBJECT
public:
  explicit TFOpenFolderForm(QWidget *owner = nullptr);

  QTreeView *PathTreeView = nullptr;
  QLabel *LFiletype = nullptr;
  QComboBox *CBFiletype = nullptr;
  QCheckBox *CBWithSubFolder = nullptr;
  QPushButton *BOK = nullptr, *BCancel = nullptr;

  // The folder selected in the tree; empty when none is.
  QString ChosenFolder() const;
  // Selects the folder in the tree and shows it.
  void SetFolder(const QString &folder);
  void SetLanguage();

private:
  QFileSystemModel *folders_ = nullptr;
};

// The instance while a caller uses it; none otherwise.
extern TFOpenFolderForm *FOpenFolderForm;
