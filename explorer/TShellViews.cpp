/*
 * Shows one folder as icons, list or details, shows the folder tree beside it, and keeps a history
 * of the folders visited. The list's two views share a single model, so sorting and filtering
 * reach both, while each view has its own selection. Opening a folder runs through SetRootFolder,
 * whose ListFilled signal is what the navigator builds its history from. That signal comes once
 * when the folder is set and again when its rows are in, so a receiver must cope with the repeat.
 * Column fitting hangs on a few flags that the timer, the header and the viewport's events share.
 */
#include "explorer/TShellViews.h"

#include "platform/widgets/ColumnWidths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// Leaves key untouched and returns false for any event but a release, so the callers may read key
// only after true.
static bool IsKeyRelease(QEvent *event, int &key) {
  if (event->type() != QEvent::KeyRelease)
    return false;
  key = static_cast<QKeyEvent *>(event)->key();
  return true;
}

TShellListView::TShellListView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StShellListView"));
  model_ = new TFolderModel(this);
  stack_ = new QStackedWidget(this);
  list_ = new QListView(stack_);
  list_->setModel(model_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true); // a folder of many files lays out without measuring each
  details_ = new QTreeView(stack_);
  details_->setModel(model_);
  details_->setRootIsDecorated(false);
  details_->setItemsExpandable(false);
  details_->setSortingEnabled(true);
  details_->sortByColumn(0, Qt::AscendingOrder);
  details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  details_->setUniformRowHeights(true);
  stack_->addWidget(list_);
  stack_->addWidget(details_);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(stack_);
  for (QAbstractItemView *v : {static_cast<QAbstractItemView *>(list_), static_cast<QAbstractItemView *>(details_)}) {
    connect(v, &QAbstractItemView::doubleClicked, this, &TShellListView::Activate);
    v->installEventFilter(this);
  }
  fitTimer_ = new QTimer(this);
  fitTimer_->setSingleShot(true);
  fitTimer_->setInterval(0);
  connect(fitTimer_, &QTimer::timeout, this, &TShellListView::FitColumns);
  // Compared with root_ because reads end in the background: a result for a folder already left
  // must neither fit the columns nor be announced. The fit runs before the signal, so receivers
  // find the columns sized.
  connect(model_, &TFolderModel::Loaded, this, [this](const QString &folder) {
    if (folder != root_)
      return;
    FitColumns();
    emit ListFilled(root_);
  });
  // Files that come and go while the folder is shown change what the columns need, and so does
  // sorting, which brings other rows into view.
  for (const auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(model_, changed, this, &TShellListView::FitColumnsSoon);
  connect(model_, &QAbstractItemModel::layoutChanged, this, &TShellListView::FitColumnsSoon);
  connect(model_, &QAbstractItemModel::modelReset, this, &TShellListView::FitColumnsSoon);
  QHeaderView *header = details_->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(24);
  // A column the user has sized, dragging its edge, keeps its width until the next folder; the
  // header sizes its sections itself too, while the model sorts the rows it reads.
  connect(header, &QHeaderView::sectionResized, this, [this] {
    // Both tests are needed. A double click is delivered with the left button still down, so a
    // folder opened by it has its columns fitted during a press; without fitting_ that fit would
    // count as the user's own sizing and block later ones.
    if (!fitting_ && (QGuiApplication::mouseButtons() & Qt::LeftButton))
      userSized_ = true;
  });
  // The viewport is watched rather than the view, since a scroll bar that appears or goes changes
  // the room for columns without resizing the view itself.
  details_->viewport()->installEventFilter(this);
  SetViewStyle(vsReport);
}

// A refused folder leaves the listing as it was. root_ is set before the model is told, because
// the Loaded handler compares against it, and userSized_ is cleared before FitColumns, which would
// otherwise return at once. ListFilled is emitted before this returns, and TShellNavigator::Back
// relies on that.
bool TShellListView::SetRootFolder(const QString &folder) {
  const QFileInfo info(folder);
  if (!info.isDir())
    return false;
  root_ = QDir::cleanPath(info.absoluteFilePath());
  model_->SetFolder(root_);
  userSized_ = false;
  FitColumns();
  emit ListFilled(root_);
  return true;
}

// Restarting a single-shot timer of interval 0 merges the changes made in one pass of the event
// loop into a single measurement.
void TShellListView::FitColumnsSoon() { fitTimer_->start(); }

void TShellListView::FitColumns() {
  // A fit still waiting in the timer is covered by this one and would only measure again.
  fitTimer_->stop();
  if (userSized_)
    return;
  // A hidden view measures nothing that it would show.
  fitPending_ = !details_->isVisible();
  if (fitPending_)
    return;
  fitting_ = true;
  namesWidth_ = FitColumnsToContents(details_);
  fitting_ = false;
}

// Cheaper than a fit: it reuses namesWidth_ from the last measurement, unless one was put off
// while the view was hidden.
void TShellListView::ViewResized() {
  if (userSized_)
    return;
  if (fitPending_) {
    FitColumns();
    return;
  }
  fitting_ = true;
  SpreadNameColumn(details_, namesWidth_);
  fitting_ = false;
}

void TShellListView::SetViewStyle(int style) {
  // Values out of range go to the nearest style: -1 becomes vsIcon, 7 becomes vsReport.
  style_ = std::clamp(style, 0, 3);
  switch (style_) {
  case vsIcon:
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(48, 48));
    list_->setGridSize(QSize(96, 80));
    break;
  case vsSmallIcon:
    list_->setViewMode(QListView::IconMode);
    list_->setIconSize(QSize(16, 16));
    list_->setGridSize(QSize(160, 24));
    break;
  case vsList:
    list_->setViewMode(QListView::ListMode);
    list_->setIconSize(QSize(16, 16));
    list_->setGridSize(QSize());
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(true);
    break;
  default:
    break;
  }
  if (style_ != vsList)
    list_->setWrapping(style_ != vsReport);
  // Icon mode lets the user drag items about by default; static movement keeps them in their
  // places.
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  stack_->setCurrentWidget(style_ == vsReport ? static_cast<QWidget *>(details_) : list_);
}

QWidget *TShellListView::CurrentView() const { return stack_->currentWidget(); }

// "*.java; *.*" becomes "*.java" and "*". The second is rewritten because "*.*" as a pattern would
// miss names without a dot. An empty text gives no patterns, which shows every file.
void TShellListView::SetFilter(const QString &patterns) {
  filter_ = patterns;
  QStringList names;
  for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString t = p.trimmed();
    names << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
  }
  model_->SetNameFilters(names);
}

QModelIndexList TShellListView::SelectedNames() const {
  const auto *view = static_cast<QAbstractItemView *>(stack_->currentWidget());
  // selectedRows returns rows whose columns are all selected, as in the details view. The icon and
  // list styles select only the cell of the first column, so there it comes back empty and the
  // single cells are gathered instead.
  QModelIndexList names = view->selectionModel()->selectedRows(0);
  if (names.isEmpty())
    for (const QModelIndex &i : view->selectionModel()->selectedIndexes())
      if (i.column() == 0)
        names << i;
  return names;
}

// Entries whose names are no UTF-8 are left out, so an empty result does not mean an empty
// selection; SelectedUnnamed gives the rest.
QStringList TShellListView::SelectedPaths() const {
  QStringList paths;
  for (const QModelIndex &i : SelectedNames())
    if (const FolderEntries::TEntry *e = model_->Entry(i); e && e->Text)
      paths << model_->PathOf(*e);
  return paths;
}

QStringList TShellListView::SelectedUnnamed() const {
  QStringList paths;
  for (const QModelIndex &i : SelectedNames())
    if (const FolderEntries::TEntry *e = model_->Entry(i); e && !e->Text)
      paths << model_->PathOf(*e);
  return paths;
}

// Walks the selection as SelectedUnnamed does, so for an unchanged selection the two lists match
// position by position. The slash is added only where needed: "/tmp" gives "/tmp/x", while the
// root "/" gives "/x".
QList<QByteArray> TShellListView::SelectedUnnamedNative() const {
  QList<QByteArray> paths;
  const QByteArray folder = QFile::encodeName(root_);
  for (const QModelIndex &i : SelectedNames())
    if (const FolderEntries::TEntry *e = model_->Entry(i); e && !e->Text)
      paths << (folder.endsWith('/') ? folder : folder + '/') + e->Native;
  return paths;
}

void TShellListView::Refresh() {
  // The model watches the folder; this reads it now.
  model_->Refresh();
}

void TShellListView::SetTexts(const TShellTexts &texts) {
  model_->SetTexts(texts);
  list_->viewport()->update();
  details_->viewport()->update();
  FitColumns();
}

void TShellListView::Activate(const QModelIndex &index) {
  const FolderEntries::TEntry *e = model_->Entry(index);
  if (!e)
    return;
  // Path and folder flag are copied before any signal goes out: a slot may change the folder, and
  // with it the entries that e points into.
  const QString path = model_->PathOf(*e);
  if (!e->Text) {
    emit UnnamedActivated(path);
    return;
  }
  const bool folder = e->Folder;
  bool handled = false;
  // The answer is read as soon as emit returns, so a slot that sets handled must be connected
  // directly. With handled left false a folder opens here, and a file does nothing more.
  emit ItemActivated(path, folder, handled);
  if (!handled && folder)
    SetRootFolder(path);
}

bool TShellListView::eventFilter(QObject *watched, QEvent *event) {
  if (watched == details_->viewport()) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
      ViewResized();
    return QWidget::eventFilter(watched, event);
  }
  int key = 0;
  if (IsKeyRelease(event, key)) {
    emit KeyReleased(key);
  } else if (event->type() == QEvent::KeyPress) {
    const int k = static_cast<QKeyEvent *>(event)->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
      return true; // Enter opens on release
  }
  return QWidget::eventFilter(watched, event);
}

TShellTreeView::TShellTreeView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StShellTreeView"));
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setReadOnly(true);
  model_->setRootPath(QStringLiteral("/"));
  tree_ = new QTreeView(this);
  tree_->setModel(model_);
  tree_->setHeaderHidden(true);
  for (int c = 1; c < model_->columnCount(); ++c)
    tree_->hideColumn(c);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tree_);
  tree_->installEventFilter(this);
  // The model reads folders in the background: once the selected folder's parents are read,
  // the selection is scrolled into view.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString &loaded) {
    // With "/home/u/src" pending, the loads of "/" and "/home" each scroll again, as rows read
    // above it may have moved it. The load of "/home/u", its parent, scrolls a last time and
    // clears pending_, so later loads do not pull the view back from where the user has scrolled.
    if (pending_.isEmpty() || !pending_.startsWith(QDir::cleanPath(loaded)))
      return;
    const QModelIndex i = model_->index(pending_);
    if (i.isValid())
      tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
    if (QDir::cleanPath(loaded) == QFileInfo(pending_).path())
      pending_.clear();
  });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
    if (current.isValid())
      emit FolderSelected(model_->filePath(current));
  });
}

// An unknown folder changes nothing. Otherwise a change of the current index emits FolderSelected
// from within this call, just as a click does; selecting the folder that is already current emits
// nothing.
bool TShellTreeView::SelectFolder(const QString &folder) {
  const QModelIndex i = model_->index(QDir::cleanPath(folder));
  if (!i.isValid())
    return false;
  pending_ = QDir::cleanPath(folder);
  tree_->setCurrentIndex(i);
  tree_->scrollTo(i, QAbstractItemView::PositionAtCenter);
  tree_->expand(i);
  return true;
}

QString TShellTreeView::SelectedFolder() const {
  const QModelIndex i = tree_->currentIndex();
  return i.isValid() ? model_->filePath(i) : QString();
}

void TShellTreeView::Refresh() {
  const QString selected = SelectedFolder();
  model_->setRootPath(QString());
  model_->setRootPath(QStringLiteral("/"));
  if (!selected.isEmpty())
    SelectFolder(selected);
}

bool TShellTreeView::eventFilter(QObject *watched, QEvent *event) {
  int key = 0;
  if (IsKeyRelease(event, key))
    emit KeyReleased(key);
  return QWidget::eventFilter(watched, event);
}

TShellNavigator::TShellNavigator(TShellListView *list, QObject *parent) : QObject(parent), list_(list) {
  // The repeated ListFilled of one folder stops at the first test, so loading and refreshing add
  // no history. The first folder has no predecessor to record.
  connect(list_, &TShellListView::ListFilled, this, [this](const QString &folder) {
    if (folder == current_)
      return;
    if (!going_back_ && !current_.isEmpty())
      back_.append(current_);
    current_ = folder;
    emit BackChanged(CanGoBack());
  });
}

// Folders that can no longer be opened are dropped on the way: with A, B, C kept and C deleted, B
// opens and A remains. going_back_ needs to hold only during SetRootFolder, since ListFilled
// arrives inside that call; without it the folder being left would be recorded and Back would
// swing between two folders.
void TShellNavigator::Back() {
  while (!back_.isEmpty()) {
    const QString folder = back_.takeLast();
    going_back_ = true;
    const bool ok = list_->SetRootFolder(folder);
    going_back_ = false;
    if (ok)
      break;
  }
  // Needed when no kept folder could be opened: the list then signals nothing, yet the history is
  // now empty.
  emit BackChanged(CanGoBack());
}

void TShellNavigator::MoveUp() {
  const QString root = list_->RootFolder();
  if (root.isEmpty() || root == QLatin1String("/"))
    return;
  // Goes the ordinary way, so the folder left is recorded and Back returns to it.
  list_->SetRootFolder(QFileInfo(root).path());
}

QString TShellNavigator::NewFolder(const QString &name) {
  const QDir dir(list_->RootFolder());
  if (list_->RootFolder().isEmpty() || !dir.exists())
    return QString();
  QString candidate = name;
  // Counts from 2, so with "Neuer Ordner" and "Neuer Ordner (2)" present the next is "Neuer Ordner
  // (3)".
  for (int n = 2; dir.exists(candidate); ++n)
    candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
  if (!dir.mkdir(candidate))
    return QString();
  return dir.filePath(candidate);
}
