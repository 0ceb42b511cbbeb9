#include "explorer/TShellViews.h"

#include "platform/DateTime.h"
#include "platform/FileNames.h"
#include "platform/widgets/ColumnWidths.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QListView>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// Column captions and type names of the list in the language of the program; and the entries
// whose names are no UTF-8, which the file system model cannot list (no path of text reaches
// them): they follow its rows in the list's folder, shown with their odd bytes.
class TShellHeaderProxy : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  TShellTexts texts;

  bool IsUnnamed(const QModelIndex &i) const { return i.isValid() && i.internalPointer() == &kUnnamed; }
  // The shown name of such an entry.
  QString UnnamedName(const QModelIndex &i) const {
    const qsizetype k = i.row() - sourceRows();
    return IsUnnamed(i) && k >= 0 && k < unnamed_.size() ? unnamed_[k].Shown : QString();
  }
  // The list's folder (of the source) and the entries of it to follow its rows.
  void SetUnnamed(const QModelIndex &sourceRoot, const QList<FileNames::TUnreadable> &entries) {
    if (!unnamed_.isEmpty()) {
      const int n = sourceRows();
      beginRemoveRows(mapFromSource(root_), n, n + int(unnamed_.size()) - 1);
      unnamed_.clear();
      endRemoveRows();
    }
    root_ = sourceRoot;
    if (entries.isEmpty() || !root_.isValid())
      return;
    const int n = sourceRows();
    beginInsertRows(mapFromSource(root_), n, n + int(entries.size()) - 1);
    unnamed_ = entries;
    endInsertRows();
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
      switch (section) {
      case 0:
        return texts.NameCol;
      case 1:
        return texts.SizeCol;
      case 2:
        return texts.TypeCol;
      case 3:
        return texts.ModifiedCol;
      default:
        break;
      }
    }
    return QIdentityProxyModel::headerData(section, o, role);
  }
  // Sizes and dates are written as the interface language writes them, not the session's
  // locale, which the file system model would take.
  QVariant data(const QModelIndex &index, int role) const override {
    if (IsUnnamed(index))
      return UnnamedData(index, role);
    if (role != Qt::DisplayRole || index.column() < 1 || index.column() > 3)
      return QIdentityProxyModel::data(index, role);
    const auto *fs = static_cast<const QFileSystemModel *>(sourceModel());
    const QModelIndex src = mapToSource(index);
    switch (index.column()) {
    case 1:
      return fs->isDir(src) ? QString() : texts.Locale.formattedDataSize(fs->size(src));
    case 2:
      return fs->isDir(src) ? texts.FileFolder : TypeOf(fs->fileInfo(src).suffix());
    default: {
      const QDateTime modified = fs->lastModified(src);
      if (!modified.isValid())
        return QString();
      return DateToStr(modified.date(), texts.Locale) + QLatin1Char(' ') +
             texts.Locale.toString(modified.time(), QLocale::ShortFormat);
    }
    }
  }
  void Changed() { emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1); }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override {
    if (IsUnnamed(parent))
      return 0;
    const int n = QIdentityProxyModel::rowCount(parent);
    return IsRoot(parent) ? n + int(unnamed_.size()) : n;
  }
  int columnCount(const QModelIndex &parent = QModelIndex()) const override {
    return IsUnnamed(parent) ? 0 : QIdentityProxyModel::columnCount(parent);
  }
  bool hasChildren(const QModelIndex &parent) const override {
    if (IsUnnamed(parent))
      return false;
    return (IsRoot(parent) && !unnamed_.isEmpty()) || QIdentityProxyModel::hasChildren(parent);
  }
  QModelIndex index(int row, int column, const QModelIndex &parent) const override {
    if (IsUnnamed(parent))
      return {};
    if (IsRoot(parent)) {
      const int n = QIdentityProxyModel::rowCount(parent);
      if (row >= n) {
        if (row >= n + unnamed_.size() || column < 0 || column >= columnCount(parent))
          return {};
        return createIndex(row, column, &kUnnamed);
      }
    }
    return QIdentityProxyModel::index(row, column, parent);
  }
  QModelIndex parent(const QModelIndex &child) const override {
    return IsUnnamed(child) ? mapFromSource(root_) : QIdentityProxyModel::parent(child);
  }
  QModelIndex sibling(int row, int column, const QModelIndex &idx) const override {
    return index(row, column, parent(idx));
  }
  QModelIndex mapToSource(const QModelIndex &proxy) const override {
    return IsUnnamed(proxy) ? QModelIndex() : QIdentityProxyModel::mapToSource(proxy);
  }
  Qt::ItemFlags flags(const QModelIndex &index) const override {
    return IsUnnamed(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : QIdentityProxyModel::flags(index);
  }

private:
  static inline char kUnnamed = 0; // the internal pointer of the entries' indexes
  QPersistentModelIndex root_;
  QList<FileNames::TUnreadable> unnamed_;

  bool IsRoot(const QModelIndex &proxyParent) const {
    return root_.isValid() && !IsUnnamed(proxyParent) && QIdentityProxyModel::mapToSource(proxyParent) == root_;
  }
  int sourceRows() const { return root_.isValid() ? sourceModel()->rowCount(root_) : 0; }
  QString TypeOf(const QString &suffix) const {
    return suffix.isEmpty() ? texts.File : suffix.toUpper() + QLatin1Char('-') + texts.File;
  }
  QVariant UnnamedData(const QModelIndex &index, int role) const {
    const qsizetype k = index.row() - sourceRows();
    if (k < 0 || k >= unnamed_.size())
      return {};
    const FileNames::TUnreadable &e = unnamed_[k];
    const auto *fs = static_cast<const QFileSystemModel *>(sourceModel());
    if (index.column() == 0 && role == Qt::DecorationRole && fs->iconProvider())
      return fs->iconProvider()->icon(e.Folder ? QAbstractFileIconProvider::Folder : QAbstractFileIconProvider::File);
    if (role == Qt::ToolTipRole)
      return FileNames::Refusal(e.Shown);
    if (role != Qt::DisplayRole)
      return {};
    if (index.column() == 0)
      return e.Shown;
    if (index.column() == 2)
      return e.Folder ? texts.FileFolder : TypeOf(QFileInfo(e.Shown).suffix());
    return QString();
  }
};

static bool IsKeyRelease(QEvent *event, int &key) {
  if (event->type() != QEvent::KeyRelease)
    return false;
  key = static_cast<QKeyEvent *>(event)->key();
  return true;
}

TShellListView::TShellListView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("StShellListView"));
  model_ = new QFileSystemModel(this);
  model_->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setNameFilterDisables(false);
  model_->setReadOnly(true);
  proxy_ = new TShellHeaderProxy(this);
  proxy_->setSourceModel(model_);
  stack_ = new QStackedWidget(this);
  list_ = new QListView(stack_);
  list_->setModel(proxy_);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setUniformItemSizes(true); // a folder of many files lays out without measuring each
  details_ = new QTreeView(stack_);
  details_->setModel(proxy_);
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
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString &folder) {
    if (QDir::cleanPath(folder) != QDir::cleanPath(root_))
      return;
    FitColumns();
    emit ListFilled(root_);
  });
  // Files that come and go while the folder is shown change what the columns need, and so does
  // sorting, which brings other rows into view.
  connect(proxy_, &QAbstractItemModel::rowsInserted, this, &TShellListView::FitColumnsSoon);
  connect(proxy_, &QAbstractItemModel::rowsRemoved, this, &TShellListView::FitColumnsSoon);
  connect(proxy_, &QAbstractItemModel::layoutChanged, this, &TShellListView::FitColumnsSoon);
  QHeaderView *header = details_->header();
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(24);
  // A column the user has sized, dragging its edge, keeps its width until the next folder; the
  // header sizes its sections itself too, while the model sorts the rows it reads.
  connect(header, &QHeaderView::sectionResized, this, [this] {
    if (!fitting_ && (QGuiApplication::mouseButtons() & Qt::LeftButton))
      userSized_ = true;
  });
  details_->viewport()->installEventFilter(this);
  SetViewStyle(vsReport);
}

bool TShellListView::SetRootFolder(const QString &folder) {
  const QFileInfo info(folder);
  if (!info.isDir())
    return false;
  root_ = QDir::cleanPath(info.absoluteFilePath());
  const QModelIndex src = model_->setRootPath(root_);
  const QModelIndex idx = proxy_->mapFromSource(src);
  list_->setRootIndex(idx);
  details_->setRootIndex(idx);
  ListUnnamed();
  userSized_ = false;
  FitColumns();
  emit ListFilled(root_);
  return true;
}

void TShellListView::FitColumnsSoon() { fitTimer_->start(); }

void TShellListView::FitColumns() {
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
  list_->setMovement(QListView::Static);
  list_->setResizeMode(QListView::Adjust);
  stack_->setCurrentWidget(style_ == vsReport ? static_cast<QWidget *>(details_) : list_);
}

QWidget *TShellListView::CurrentView() const { return stack_->currentWidget(); }

void TShellListView::SetFilter(const QString &patterns) {
  filter_ = patterns;
  QStringList names;
  for (const QString &p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString t = p.trimmed();
    names << (t == QLatin1String("*.*") ? QStringLiteral("*") : t);
  }
  model_->setNameFilters(names);
  ListUnnamed();
}

void TShellListView::ListUnnamed() {
  if (root_.isEmpty())
    return;
  QList<FileNames::TUnreadable> shown;
  const QStringList filters = model_->nameFilters();
  for (const FileNames::TUnreadable &e : FileNames::Unreadable(root_))
    if (e.Folder || filters.isEmpty() || QDir::match(filters, e.Shown))
      shown << e;
  proxy_->SetUnnamed(model_->index(root_), shown);
}

QModelIndexList TShellListView::SelectedNames() const {
  const auto *view = static_cast<QAbstractItemView *>(stack_->currentWidget());
  QModelIndexList names = view->selectionModel()->selectedRows(0);
  if (names.isEmpty())
    for (const QModelIndex &i : view->selectionModel()->selectedIndexes())
      if (i.column() == 0)
        names << i;
  return names;
}

QStringList TShellListView::SelectedPaths() const {
  QStringList paths;
  for (const QModelIndex &i : SelectedNames())
    if (!proxy_->IsUnnamed(i))
      paths << model_->filePath(proxy_->mapToSource(i));
  return paths;
}

QStringList TShellListView::SelectedUnnamed() const {
  QStringList paths;
  for (const QModelIndex &i : SelectedNames())
    if (proxy_->IsUnnamed(i))
      paths << root_ + QLatin1Char('/') + proxy_->UnnamedName(i);
  return paths;
}

void TShellListView::Refresh() {
  // The model watches the folder; a new root path makes it read the folder again now.
  const QString root = root_;
  model_->setRootPath(QString());
  SetRootFolder(root);
}

void TShellListView::SetTexts(const TShellTexts &texts) {
  proxy_->texts = texts;
  proxy_->Changed();
  list_->viewport()->update();
  details_->viewport()->update();
  FitColumns();
}

void TShellListView::Activate(const QModelIndex &proxyIndex) {
  if (proxy_->IsUnnamed(proxyIndex)) {
    emit UnnamedActivated(root_ + QLatin1Char('/') + proxy_->UnnamedName(proxyIndex));
    return;
  }
  const QModelIndex src = proxy_->mapToSource(proxyIndex);
  const QString path = model_->filePath(src);
  const bool folder = model_->isDir(src);
  bool handled = false;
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
  connect(list_, &TShellListView::ListFilled, this, [this](const QString &folder) {
    if (folder == current_)
      return;
    if (!going_back_ && !current_.isEmpty())
      back_.append(current_);
    current_ = folder;
    emit BackChanged(CanGoBack());
  });
}

void TShellNavigator::Back() {
  while (!back_.isEmpty()) {
    const QString folder = back_.takeLast();
    going_back_ = true;
    const bool ok = list_->SetRootFolder(folder);
    going_back_ = false;
    if (ok)
      break;
  }
  emit BackChanged(CanGoBack());
}

void TShellNavigator::MoveUp() {
  const QString root = list_->RootFolder();
  if (root.isEmpty() || root == QLatin1String("/"))
    return;
  list_->SetRootFolder(QFileInfo(root).path());
}

QString TShellNavigator::NewFolder(const QString &name) {
  const QDir dir(list_->RootFolder());
  if (list_->RootFolder().isEmpty() || !dir.exists())
    return QString();
  QString candidate = name;
  for (int n = 2; dir.exists(candidate); ++n)
    candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
  if (!dir.mkdir(candidate))
    return QString();
  return dir.filePath(candidate);
}
