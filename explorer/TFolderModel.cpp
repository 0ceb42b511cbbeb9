/*
 * Offers the files of one folder to item views as a flat table that follows changes on the disk.
 * Read lists and sorts the folder on a pool thread, and Take merges the result into the model on
 * the main thread, keeping the rows that still exist so that selections survive. entries_ holds
 * everything read, in the order of names, while rows_ holds the indexes of the shown entries in
 * the order chosen by the user. Whoever replaces entries_ must therefore renumber rows_ as well.
 */
#include "explorer/TFolderModel.h"

#include "platform/DateTime.h"
#include "platform/FileNames.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileSystemWatcher>
#include <QMimeDatabase>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// A folder that changes often is read again at most this often.
constexpr int ChangedDelayMs = 200;

// A dot at the start begins no suffix: ".profile" has none, and "a.tar.gz" gives "gz".
QString SuffixOf(const QString &name) {
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

// Carries one read from the pool thread to the main thread. It is filled and sorted before it is
// handed over, and from then on Take is its one user.
struct TFolderModel::TListing {
  QList<FolderEntries::TEntry> Entries;
};

TFolderModel::TFolderModel(QObject *parent)
    : QAbstractItemModel(parent), reader_(&FolderEntries::Read), watcher_(new QFileSystemWatcher(this)),
      changed_(new QTimer(this)) {
  changed_->setSingleShot(true);
  changed_->setInterval(ChangedDelayMs);
  connect(changed_, &QTimer::timeout, this, &TFolderModel::Read);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
    // A running timer is not restarted. Otherwise a folder that changes every 100 ms would push
    // the read off for as long as the changes go on.
    if (!changed_->isActive())
      changed_->start();
  });
}

TFolderModel::~TFolderModel() = default;

// The rows go at once, so no view shows the old folder's files under the new name; the new ones
// arrive later through Take. The paths are tested first because removePaths warns about an empty
// list.
void TFolderModel::SetFolder(const QString &folder) {
  beginResetModel();
  folder_ = folder;
  entries_.clear();
  rows_.clear();
  endResetModel();
  if (!watcher_->directories().isEmpty())
    watcher_->removePaths(watcher_->directories());
  watcher_->addPath(folder_);
  Read();
}

void TFolderModel::Refresh() {
  if (!folder_.isEmpty())
    Read();
}

void TFolderModel::Read() {
  // This read covers the change the timer was waiting to report. A change that comes during the
  // read starts the timer again.
  changed_->stop();
  // A folder removed and made again is watched anew: the watch ends with the folder it was on.
  if (watcher_->directories().isEmpty() && !folder_.isEmpty())
    watcher_->addPath(folder_);
  // Numbers the reads, starting above 0. If read 6 starts while 5 is under way, reading_ is 6 and
  // the result of 5 is dropped; once 6 is taken reading_ is 0, which no late result matches.
  const quint64 generation = ++generation_;
  reading_ = generation;
  QPointer<TFolderModel> self(this);
  // Folder, reader and locale are copied into the task, so the thread does not touch the model,
  // which may change or go away meanwhile. self is looked at on the main thread only.
  QThreadPool::globalInstance()->start([self, generation, folder = folder_, reader = reader_, locale = texts_.Locale] {
    auto listing = std::make_shared<TListing>();
    listing->Entries = reader(folder);
    // Names in the order of the interface language, as sizes and dates are written, numbers by
    // their value: a session without a language ("C") would put "t10" before "t2". The list
    // compares places in this order after, not names.
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(listing->Entries.begin(), listing->Entries.end(),
              [&collator](const FolderEntries::TEntry &a, const FolderEntries::TEntry &b) {
                // The collator ignores case, so "A.txt" and "a.txt" compare equal. Their bytes
                // then decide, which gives the same order at every read.
                const int c = collator.compare(a.Name, b.Name);
                return c != 0 ? c < 0 : a.Native < b.Native;
              });
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
      return;
    // Posted to the application object, which lives on the main thread, because the model may be
    // gone by now; self tells that when the call arrives.
    QMetaObject::invokeMethod(
        app,
        [self, generation, listing] {
          // Only the last read counts; one for a folder left since is dropped.
          if (!self || self->reading_ != generation)
            return;
          self->reading_ = 0;
          self->Take(*listing);
        },
        Qt::QueuedConnection);
  });
}

// Entries are matched by their bytes in Native. The order of steps matters: rows are removed while
// rows_ still points into the old entries_, then renumbered, then entries_ is replaced and new
// rows are added.
void TFolderModel::Take(TListing &listing) {
  QHash<QByteArray, int> now;
  now.reserve(listing.Entries.size());
  for (int i = 0; i < listing.Entries.size(); ++i)
    now.insert(listing.Entries[i].Native, i);
  // The rows whose entries are gone, or no longer shown, go first, a run at a time.
  const auto gone = [&](int row) {
    const auto it = now.constFind(entries_[rows_[row]].Native);
    return it == now.cend() || !Shown(listing.Entries[*it]);
  };
  // Going from the end keeps the numbers of the rows still to be tested. If rows 2 to 4 are gone,
  // r is 4 and first becomes 2; three rows are removed at once and the loop goes on at row 1.
  for (int r = int(rows_.size()) - 1; r >= 0; --r) {
    if (!gone(r))
      continue;
    int first = r;
    while (first > 0 && gone(first - 1))
      --first;
    beginRemoveRows(QModelIndex(), first, r);
    rows_.remove(first, r - first + 1);
    endRemoveRows();
    r = first;
  }
  // The rows that stay show their entries as read now.
  std::vector<bool> listed(size_t(listing.Entries.size()), false);
  // Every row left has its entry in the new listing, so the lookup finds it. No signal may be sent
  // between here and the replacement of entries_, since the numbers already belong to the new
  // list.
  for (int &row : rows_) {
    row = now.value(entries_[row].Native);
    listed[size_t(row)] = true;
  }
  entries_ = std::move(listing.Entries);
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
  QList<int> come;
  for (int i = 0; i < entries_.size(); ++i)
    if (!listed[size_t(i)] && Shown(entries_[i]))
      come << i;
  const bool empty = rows_.isEmpty();
  if (!come.isEmpty()) {
    // With no old rows the new ones are sorted before they are inserted, which spares the views a
    // second change of layout. Otherwise they are appended and Order moves them.
    if (empty)
      std::stable_sort(come.begin(), come.end(), [this](int a, int b) { return Less(a, b); });
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + come.size()) - 1);
    rows_ += come;
    endInsertRows();
  }
  // New rows, and rows whose size or date changed, go to where the order puts them.
  if (!empty)
    Order();
  emit Loaded(folder_);
}

// Names with a leading dot are hidden whatever the filter. Folders pass every filter, so with
// "*.java" the folder "src" stays in the list and "a.txt" does not.
bool TFolderModel::Shown(const FolderEntries::TEntry &entry) const {
  if (entry.Name.startsWith(QLatin1Char('.')))
    return false;
  if (entry.Folder || filters_.isEmpty())
    return true;
  return std::any_of(filters_.cbegin(), filters_.cend(),
                     [&entry](const QRegularExpression &f) { return f.match(entry.Name).hasMatch(); });
}

void TFolderModel::SetNameFilters(const QStringList &patterns) {
  patterns_ = patterns;
  filters_.clear();
  // The expression must fit the whole name: "*.java" does not take "a.java.bak".
  for (const QString &p : patterns)
    filters_ << QRegularExpression::fromWildcard(p, Qt::CaseInsensitive);
  // Builds the rows from the entries already read, without going to the disk. As this is a reset,
  // views lose their selection, unlike after Take.
  beginResetModel();
  rows_.clear();
  for (int i = 0; i < entries_.size(); ++i)
    if (Shown(entries_[i]))
      rows_ << i;
  std::stable_sort(rows_.begin(), rows_.end(), [this](int a, int b) { return Less(a, b); });
  endResetModel();
}

void TFolderModel::SetTexts(const TShellTexts &texts) {
  texts_ = texts;
  emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
  if (!rows_.isEmpty())
    emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
}

// Takes indexes into entries_, not rows. Two different entries do not compare equal, because their
// place in the order of names breaks a tie. Descending order turns the whole result round, so
// folders, first by name or size, then come last.
bool TFolderModel::Less(int a, int b) const {
  const FolderEntries::TEntry &x = entries_[a], &y = entries_[b];
  int c = 0;
  switch (sortColumn_) {
  case ColType:
    c = TypeOf(x).compare(TypeOf(y), Qt::CaseInsensitive);
    break;
  case ColModified:
    c = x.Modified < y.Modified ? -1 : y.Modified < x.Modified ? 1 : 0;
    break;
  case ColSize:
    c = x.Folder != y.Folder ? (x.Folder ? -1 : 1) : x.Size < y.Size ? -1 : y.Size < x.Size ? 1 : 0;
    break;
  default:
    c = x.Folder != y.Folder ? (x.Folder ? -1 : 1) : 0;
    break;
  }
  if (c == 0)
    c = a < b ? -1 : a > b ? 1 : 0; // the entries stand in the order of their names
  return sortOrder_ == Qt::AscendingOrder ? c < 0 : c > 0;
}

void TFolderModel::Order() {
  QList<int> sorted = rows_;
  std::stable_sort(sorted.begin(), sorted.end(), [this](int a, int b) { return Less(a, b); });
  if (sorted == rows_)
    return;
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Asked for after layoutAboutToBeChanged, because views may create persistent indexes in answer
  // to that signal.
  const QModelIndexList from = persistentIndexList();
  // Remembers the entry behind each persistent index, as rows are about to change. With rows_
  // going from {2, 0, 1} to {0, 1, 2}, an index on row 0 holds entry 2 and moves to row 2.
  QList<int> held;
  for (const QModelIndex &i : from)
    held << rows_[i.row()];
  rows_ = std::move(sorted);
  std::vector<int> rowOf(size_t(entries_.size()), -1);
  for (int r = 0; r < rows_.size(); ++r)
    rowOf[size_t(rows_[r])] = r;
  QModelIndexList to;
  for (int k = 0; k < from.size(); ++k)
    to << createIndex(rowOf[size_t(held[k])], from[k].column());
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFolderModel::sort(int column, Qt::SortOrder order) {
  // A view may ask for column -1 to mean no sorting; that becomes column 0, the order by name.
  sortColumn_ = std::clamp(column, 0, ColumnCount - 1);
  sortOrder_ = order;
  Order();
}

// The pointer leads into entries_ and is valid until the next Take or SetFolder, so it must not be
// stored. An index of another model gives null.
const FolderEntries::TEntry *TFolderModel::Entry(const QModelIndex &index) const {
  if (!index.isValid() || index.model() != this || index.row() >= rows_.size())
    return nullptr;
  return &entries_[rows_[index.row()]];
}

QString TFolderModel::PathOf(const FolderEntries::TEntry &entry) const {
  // The test avoids a double slash in the root folder: "/" and "etc" give "/etc".
  return (folder_.endsWith(QLatin1Char('/')) ? folder_ : folder_ + QLatin1Char('/')) + entry.Name;
}

// With the text "Datei" in File, "notes.txt" is a "TXT-Datei" and "README" just a "Datei". Less
// sorts the type column by the same text.
QString TFolderModel::TypeOf(const FolderEntries::TEntry &entry) const {
  if (entry.Folder)
    return texts_.FileFolder;
  const QString suffix = SuffixOf(entry.Name);
  return suffix.isEmpty() ? texts_.File : suffix.toUpper() + QLatin1Char('-') + texts_.File;
}

QIcon TFolderModel::IconOf(const FolderEntries::TEntry &entry) const {
  // The widgets' provider falls back on the style's pictures where the desktop has no icon theme.
  static const QFileIconProvider provider;
  if (entry.Folder)
    return provider.icon(QAbstractFileIconProvider::Folder);
  // By the name alone: the list reads no file's contents to draw it.
  const QString suffix = SuffixOf(entry.Name).toLower();
  // One lookup serves all files with the same suffix, so a long list of .java files asks for its
  // icon once.
  auto it = icons_.constFind(suffix);
  if (it == icons_.cend()) {
    const QIcon file = provider.icon(QAbstractFileIconProvider::File);
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(entry.Name, QMimeDatabase::MatchExtension);
    // Tries the type's own icon, then the generic one of its group, then the plain file picture.
    it = icons_.insert(suffix, QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), file)));
  }
  return *it;
}

QModelIndex TFolderModel::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid() || row < 0 || row >= rows_.size() || column < 0 || column >= ColumnCount)
    return {};
  return createIndex(row, column);
}

QModelIndex TFolderModel::parent(const QModelIndex &) const { return {}; }

// A valid parent has no rows, which tells the views that the table has no levels below it.
int TFolderModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int TFolderModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TFolderModel::data(const QModelIndex &index, int role) const {
  const FolderEntries::TEntry *e = Entry(index);
  if (!e)
    return {};
  switch (role) {
  case Qt::DisplayRole:
  case Qt::EditRole:
    switch (index.column()) {
    case ColName:
      return e->Name;
    case ColSize:
      // Sizes and dates as the interface language writes them, not the session's locale.
      return e->Folder ? QString() : texts_.Locale.formattedDataSize(e->Size);
    case ColType:
      return TypeOf(*e);
    default:
      // An entry without a valid date shows an empty cell.
      if (!e->Modified.isValid())
        return QString();
      return DateToStr(e->Modified.date(), texts_.Locale) + QLatin1Char(' ') +
             texts_.Locale.toString(e->Modified.time(), QLocale::ShortFormat);
    }
  case Qt::DecorationRole:
    return index.column() == ColName ? QVariant(IconOf(*e)) : QVariant();
  case Qt::ToolTipRole:
    // The hint appears just for names that are no proper text, and says why they cannot be opened.
    return e->Text ? QVariant() : QVariant(FileNames::Refusal(e->Name));
  case Qt::TextAlignmentRole:
    return index.column() == ColSize ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
  default:
    return {};
  }
}

QVariant TFolderModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
    switch (section) {
    case ColName:
      return texts_.NameCol;
    case ColSize:
      return texts_.SizeCol;
    case ColType:
      return texts_.TypeCol;
    case ColModified:
      return texts_.ModifiedCol;
    default:
      break;
    }
  }
  return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags TFolderModel::flags(const QModelIndex &index) const {
  // An index without an entry gets no flags, so it can be neither selected nor activated.
  return Entry(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
