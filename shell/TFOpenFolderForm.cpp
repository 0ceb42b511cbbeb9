/*
 * Sets up a modal folder picker and registers it as the folder chooser for the class diagrams. The
 * registered function builds a form for each call, fills it from the command and the stored
 * choice, runs it and copies the result back only on OK. Within the form, the path field and the
 * tree update each other: a selection writes the path, and a finished edit that names a folder
 * selects it. Because the file system model reads folders in the background, shown_ remembers the
 * folder to keep in view, and follow_ limits the queued scrolling to one call at a time.
 */
#include "shell/TFOpenFolderForm.h"

#include "document/IDocumentHost.h"
#include "shell/ShellConfig.h"
#include "uml/TDMUMLModule.h"
#include "uml/UMLCommands.h"

#include "util/Paths.h"
#include "util/widgets/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QTreeView>

TFOpenFolderForm *FOpenFolderForm = nullptr;

namespace {

// What the folder dialog chose last: folder, file type and subfolders, kept in the settings.
struct TFolderDialogChoice {
  QString Folder, Filetype;
  bool WithSubFolders = true;
};

const QString FolderChoiceSection = QStringLiteral("OpenFolderForm");

// Without settings the defaults stand: empty texts, which make the caller fall back, and
// subfolders on.
TFolderDialogChoice LastFolderChoice() {
  TFolderDialogChoice last;
  if (ShellConfig::Exists()) {
    last.Folder = ShellConfig::ReadStringU(FolderChoiceSection, QStringLiteral("Folder"), QString());
    last.Filetype = ShellConfig::ReadStringU(FolderChoiceSection, QStringLiteral("Filetype"), QString());
    last.WithSubFolders = ShellConfig::ReadBoolU(FolderChoiceSection, QStringLiteral("WithSubFolders"), true);
  }
  return last;
}

// The file type is stored as its text, not its index, so it is found again even if the next list
// of types is ordered differently.
void KeepFolderChoice(const QString &folder, const QString &filetype, bool subfolders) {
  if (!ShellConfig::Exists())
    return;
  ShellConfig::WriteStringU(FolderChoiceSection, QStringLiteral("Folder"), folder);
  ShellConfig::WriteStringU(FolderChoiceSection, QStringLiteral("Filetype"), filetype);
  ShellConfig::WriteBoolU(FolderChoiceSection, QStringLiteral("WithSubFolders"), subfolders);
}

} // namespace

// The chooser keeps the owner pointer, so the owner has to live as long as the chooser may be
// called.
void UseFolderDialogForDiagrams(QWidget *owner) {
  SetFolderChooser([owner](const QStringList &types, TFolderChoice &choice) {
    TFOpenFolderForm form(owner);
    // The form lives on the stack, so the global pointer must be reset before this function
    // returns, whatever the user answered.
    FOpenFolderForm = &form;
    form.CBFiletype->addItems(types);
    const TFolderDialogChoice last = LastFolderChoice();
    // findText gives -1 for a type that is not in this list; max turns that into 0, the first
    // entry.
    form.CBFiletype->setCurrentIndex(std::max(0, form.CBFiletype->findText(last.Filetype)));
    form.CBWithSubFolder->setChecked(last.WithSubFolders);
    QString start = choice.Folder;
    if (start.isEmpty())
      start = UMLCommands::FolderOfDocumentFile(DocumentHost()->getSelectedTabForm());
    // The stored folder may have been deleted since, so it counts only while it still exists.
    if (start.isEmpty() && QFileInfo(last.Folder).isDir())
      start = last.Folder;
    if (start.isEmpty())
      start = ShellConfig::Sourcepath();
    form.SetFolder(start);
    const bool ok = form.exec() == QDialog::Accepted;
    FOpenFolderForm = nullptr;
    // After a cancel, choice is left exactly as the caller passed it.
    if (!ok)
      return false;
    choice.Folder = form.ChosenFolder();
    choice.Extensions = FileTypeExtensions(form.CBFiletype->currentText());
    choice.WithSubFolders = form.CBWithSubFolder->isChecked();
    // With no folder chosen the stored values stay as they were; the result is still true, with
    // choice.Folder empty.
    if (!choice.Folder.isEmpty())
      KeepFolderChoice(choice.Folder, form.CBFiletype->currentText(), choice.WithSubFolders);
    return true;
  });
}

TFOpenFolderForm::TFOpenFolderForm(QWidget *owner) : QDialog(owner) {
  setObjectName(QStringLiteral("OpenFolderForm"));
  setWindowTitle(QStringLiteral("Öffne Ordner"));
  // The controls have fixed positions with a margin of 8: the field ends at 8 + 380 = 388, as do
  // the type list (132 + 256) and the cancel button (308 + 80), which leaves 8 of the 396.
  setFixedSize(396, 345);

  folders_ = new QFileSystemModel(this);
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath(QDir::rootPath());
  EPath = new QLineEdit(this);
  EPath->setObjectName(QStringLiteral("EPath"));
  EPath->setGeometry(8, 8, 380, 23);
  PathTreeView = new QTreeView(this);
  PathTreeView->setObjectName(QStringLiteral("PathTreeView"));
  PathTreeView->setModel(folders_);
  for (int c = 1; c < folders_->columnCount(); ++c)
    PathTreeView->hideColumn(c);
  PathTreeView->header()->hide();
  PathTreeView->setGeometry(8, 36, 380, 222);
  // The field shows the folder chosen in the tree; a folder typed there is chosen in the tree.
  connect(PathTreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
    // SetFolder sets shown_ before it selects, so its own change arrives here with an equal path
    // and does not end the following.
    const QString path = i.isValid() ? folders_->filePath(i) : QString();
    if (path != shown_)
      shown_.clear(); // the user chose another: the tree no longer follows the reading
    // A field that already names this folder, perhaps with a trailing slash, keeps its text.
    if (i.isValid() && QDir::cleanPath(EPath->text()) != path)
      EPath->setText(QDir::toNativeSeparators(path));
  });
  connect(EPath, &QLineEdit::editingFinished, this, [this] {
    const QString typed = QDir::cleanPath(QDir::fromNativeSeparators(EPath->text().trimmed()));
    const QModelIndex current = PathTreeView->currentIndex();
    // Leaving the field also ends an edit; if the folder is already selected, the tree is not
    // scrolled again.
    if (QFileInfo(typed).isDir() && (!current.isValid() || folders_->filePath(current) != typed))
      SetFolder(typed);
  });
  // Rows that arrive above the chosen folder, or a sort, move it: it is brought back into view.
  const auto follow = [this](const QModelIndex &parent) {
    if (shown_.isEmpty() || follow_)
      return;
    const QString above = parent.isValid() ? folders_->filePath(parent) : QString();
    // Only changes in the chosen folder or above it can matter here: for "/data/src", rows under
    // "/data" count and rows under "/usr" do not. The delimiter keeps "/data/sr" from passing as a
    // parent.
    if (!above.isEmpty() && shown_ != above && !shown_.startsWith(WithTrailingDelimiter(above)))
      return;
    follow_ = true;
    // Scrolling waits for the event loop, so a burst of model signals leads to one ShowChosen,
    // after the current change is finished.
    QTimer::singleShot(0, this, &TFOpenFolderForm::ShowChosen);
  };
  connect(folders_, &QFileSystemModel::rowsInserted, this, follow);
  // An invalid index gives an empty path, which skips the test for parents: a new layout always
  // counts.
  connect(folders_, &QFileSystemModel::layoutChanged, this, [follow] { follow(QModelIndex()); });
  connect(folders_, &QFileSystemModel::directoryLoaded, this,
          [follow, this](const QString &path) { follow(folders_->index(path)); });
  // The selection stays visible when the tree has no focus.
  KeepSelectionVisible(PathTreeView);

  LFiletype = new QLabel(QStringLiteral("&Dateityp wählen: "), this);
  LFiletype->setObjectName(QStringLiteral("LFiletype"));
  LFiletype->setGeometry(8, 268, 120, 21);
  CBFiletype = new QComboBox(this);
  CBFiletype->setObjectName(QStringLiteral("CBFiletype"));
  CBFiletype->setGeometry(132, 266, 256, 23); // room for all Pascal extensions at once
  // The buddy makes the label's Alt shortcut move the focus to the list.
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

// The field is read directly, so a typed folder counts even if the tree has not taken it over; a
// relative path is returned as absolute.
QString TFOpenFolderForm::ChosenFolder() const {
  const QString typed = QDir::cleanPath(QDir::fromNativeSeparators(EPath->text().trimmed()));
  if (!EPath->text().trimmed().isEmpty() && QFileInfo(typed).isDir())
    return QFileInfo(typed).absoluteFilePath();
  const QModelIndex i = PathTreeView->currentIndex();
  return i.isValid() ? folders_->filePath(i) : QString();
}

void TFOpenFolderForm::SetFolder(const QString &folder) {
  const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  const QModelIndex i = folders_->index(clean);
  // A folder the model cannot find changes neither the selection nor the field.
  if (!i.isValid())
    return;
  shown_ = folders_->filePath(i);
  PathTreeView->setCurrentIndex(i);
  // Selecting the folder that is already current sends no signal, so the field is set here as
  // well.
  EPath->setText(QDir::toNativeSeparators(shown_));
  PathTreeView->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// The folders are read in the background: the chosen one is kept in view until the user
// chooses another.
void TFOpenFolderForm::ShowChosen() {
  // Cleared first, so that a later change in the model can queue the next call. The index is
  // looked up anew from the path, since rows may have moved.
  follow_ = false;
  const QModelIndex i = shown_.isEmpty() ? QModelIndex() : folders_->index(shown_);
  if (i.isValid())
    PathTreeView->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

// Shown, the tree has its size: the chosen folder goes to the middle of it.
void TFOpenFolderForm::showEvent(QShowEvent *e) {
  QDialog::showEvent(e);
  ShowChosen();
}
