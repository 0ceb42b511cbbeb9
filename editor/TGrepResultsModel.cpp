/*
 * Serves a two-level tree of files and hits straight from the stored hit lists. The internal
 * pointer of an index tells the levels apart, and a file's stored row leads from a hit back to its
 * parent. Removing hits leaves the hit list untouched and narrows a separate list of shown
 * positions, through which counting and reading then go.
 */
#include "editor/TGrepResultsModel.h"

#include "util/Text.h"

// A file node's internal id is 0; a hit's is its file's record, which keeps its row.

TGrepResultsModel::TGrepResultsModel(QObject *parent) : QAbstractItemModel(parent) {}

TGrepResultsModel::~TGrepResultsModel() = default;

// Records are held by pointer so that their addresses survive growth of the vector; the indexes of
// hits carry these addresses.
void TGrepResultsModel::AddFile(const QString &fileName, TSearchHits &&hits) {
  const int row = int(files_.size());
  beginInsertRows(QModelIndex(), row, row);
  auto file = std::make_unique<TFile>();
  file->FileName = fileName;
  file->Hits = std::move(hits);
  file->Row = row;
  files_.push_back(std::move(file));
  endInsertRows();
}

void TGrepResultsModel::ShowCounts() {
  counts_ = true;
  if (!files_.empty())
    emit dataChanged(index(0, 0), index(int(files_.size()) - 1, 0), {Qt::DisplayRole});
}

void TGrepResultsModel::Clear() {
  // The reset makes views drop their indexes, whose pointers would otherwise lead to deleted
  // records.
  beginResetModel();
  files_.clear();
  counts_ = false;
  endResetModel();
}

// Null means either an invalid index or a file node, so callers that need the difference test
// isValid as well.
const TGrepResultsModel::TFile *TGrepResultsModel::FileOf(const QModelIndex &index) const {
  return index.isValid() ? static_cast<const TFile *>(index.internalPointer()) : nullptr;
}

QModelIndex TGrepResultsModel::index(int row, int column, const QModelIndex &parent) const {
  if (column != 0 || row < 0)
    return QModelIndex();
  if (!parent.isValid())
    return row < int(files_.size()) ? createIndex(row, 0, nullptr) : QModelIndex();
  if (FileOf(parent) || parent.row() >= int(files_.size())) // hits have no children
    return QModelIndex();
  const TFile *file = files_[size_t(parent.row())].get();
  return row < file->Count() ? createIndex(row, 0, const_cast<TFile *>(file)) : QModelIndex();
}

QModelIndex TGrepResultsModel::parent(const QModelIndex &child) const {
  const TFile *file = FileOf(child);
  return file ? createIndex(file->Row, 0, nullptr) : QModelIndex();
}

int TGrepResultsModel::rowCount(const QModelIndex &parent) const {
  if (!parent.isValid())
    return int(files_.size());
  if (FileOf(parent) || parent.column() != 0 || parent.row() >= int(files_.size()))
    return 0;
  return int(files_[size_t(parent.row())]->Count());
}

int TGrepResultsModel::columnCount(const QModelIndex &) const { return 1; }

QVariant TGrepResultsModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid())
    return QVariant();
  if (const TFile *file = FileOf(index)) {
    if (index.row() >= file->Count())
      return QVariant();
    const TSearchHit &h = file->Hit(index.row());
    switch (role) {
    case Qt::DisplayRole:
      return QString::number(h.Line) + QStringLiteral(": ") + Trim(file->Hits.Text(h));
    case LineRole:
      return h.Line;
    case SPosRole:
      return h.SPos;
    case EPosRole:
      return h.EPos;
    default:
      return QVariant();
    }
  }
  if (index.row() >= int(files_.size()))
    return QVariant();
  const TFile &file = *files_[size_t(index.row())];
  switch (role) {
  case Qt::DisplayRole:
    return counts_ ? file.FileName + QStringLiteral("  (") + QString::number(file.Count()) + u')' : file.FileName;
  case FileRole:
    return file.FileName;
  case Qt::UserRole:
    return int(file.Count());
  default:
    return QVariant();
  }
}

Qt::ItemFlags TGrepResultsModel::flags(const QModelIndex &index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TGrepResultsModel::removeRows(int row, int count, const QModelIndex &parent) {
  // Also refuses a hit as parent, since its rowCount is 0.
  if (count <= 0 || row < 0 || row + count > rowCount(parent))
    return false;
  beginRemoveRows(parent, row, row + count - 1);
  if (!parent.isValid()) {
    files_.erase(files_.begin() + row, files_.begin() + row + count);
    // The files behind the gap move up, and parent() relies on Row: after removing rows 1 and 2,
    // the file from row 3 gets Row 1.
    for (size_t i = size_t(row); i < files_.size(); ++i)
      files_[i]->Row = int(i);
  } else {
    TFile &file = *files_[size_t(parent.row())];
    // The first removal lists all positions. With four hits, removing row 1 turns 0, 1, 2, 3 into
    // 0, 2, 3, so row 1 then shows hit 2.
    if (!file.Filtered) {
      file.Shown.resize(size_t(file.Hits.size()));
      for (size_t i = 0; i < file.Shown.size(); ++i)
        file.Shown[i] = qsizetype(i);
      file.Filtered = true;
    }
    file.Shown.erase(file.Shown.begin() + row, file.Shown.begin() + row + count);
  }
  endRemoveRows();
  return true;
}
