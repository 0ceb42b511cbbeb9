#include "shell/TFOpenFolderForm.h"

#include "shell/ShellConfig.h"

#include "util/widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

TFOpenFolderForm *FOpenFolderForm = nullptr;

TFOpenFolderForm::TFOpenFolderForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("OpenFolderForm"));
  setWindowTitle(QStringLiteral("Öffne Ordner"));
  setFixedSize(396, 345);

  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath(QDir::rootPath());
  PathTreeView = new QTreeView(this);
  PathTreeView->setObjectName(QStringLiteral("PathTreeView"));
  PathTreeView->setModel(folders_);
  for (int c = 1; c < folders_->columnCount(); ++c)
    PathTreeView->hideColumn(c);
  PathTreeView->header()->hide();
  PathTreeView->setGeometry(8, 8, 380, 250);
  // The selection stays visible when the tree has no focus.
  KeepSelectionVisible(PathTreeView);

  LFiletype = new QLabel(QStringLiteral("&Dateityp wählen: "), this);
  LFiletype->setObjectName(QStringLiteral("LFiletype"));
  LFiletype->setGeometry(8, 268, 120, 21);
  CBFiletype = new QComboBox(this);
  CBFiletype->setObjectName(QStringLiteral("CBFiletype"));
  CBFiletype->setGeometry(132, 266, 120, 23);
  LFiletype->setBuddy(CBFiletype);
  CBWithSubFolder = new QCheckBox(QStringLiteral("Mit &Unterverzeichnissen"), this);
  CBWithSubFolder->setObjectName(QStringLiteral("CBWithSubFolder"));
  CBWithSubFolder->setGeometry(8, 292, 250, 21);
  CBWithSubFolder->setChecked(true);

  BOK = new QPushButton(QStringLiteral("&OK"), this);
  BOK->setObjectName(QStringLiteral("BOK"));
  BOK->setGeometry(220, 314, 80, 25);
  BOK->setDefault(true);
  BCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
  BCancel->setObjectName(QStringLiteral("BCancel"));
  BCancel->setGeometry(308, 314, 80, 25);
  connect(BOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(BCancel, &QPushButton::clicked, this, &QDialog::reject);

  SetLanguage();
  ShellConfig::ApplyFonts(this);
}

void TFOpenFolderForm::SetLanguage() { ShellConfig::SetLanguageInForm(this, QStringLiteral("OpenFolderForm")); }

QString TFOpenFolderForm::ChosenFolder() const {
  const QModelIndex i = PathTreeView->currentIndex();
  return i.isValid() ? folders_->filePath(i) : QString();
}

void TFOpenFolderForm::SetFolder(const QString &folder) {
  const QModelIndex i = folders_->index(QDir::cleanPath(folder));
  if (!i.isValid())
    return;
  PathTreeView->setCurrentIndex(i);
  PathTreeView->scrollTo(i);
}
