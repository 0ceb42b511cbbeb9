#pragma once
// The results of a search in files as the messages window's tree shows them: a node per file
// with hits, a child per hit. The nodes are made from the files' hit lists as the view asks for
// them, so a search with a million hits holds its hit lists and no item per hit.
#include "editor/core/TTextSearch.h"

#include <QAbstractItemModel>
#include <QString>
#include <memory>
#include <vector>

class TGrepResultsModel : public QAbstractItemModel {
  Q_OBJECT
public:
  // Item data of the nodes (Qt::UserRole of a file node: its number of hits).
  enum Role { FileRole = Qt::UserRole + 1, LineRole, SPosRole, EPosRole };

  explicit TGrepResultsModel(QObject *parent = nullptr);
  ~TGrepResultsModel() override;

  // A file with its hits after the others; it takes the hits.
  void AddFile(const QString &fileName, TSearchHits &&hits);
  // The file nodes show their number of hits after the path from now on, until Clear.
  void ShowCounts();
  void Clear();
  int FileCount() const { return int(files_.size()); }

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  // Removes files, or hits of a file (the others keep their place).
  bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

private:
  struct TFile {
    QString FileName;
    TSearchHits Hits;
    std::vector<qsizetype> Shown; // the hits shown, once one of them was removed
    bool Filtered = false;
    int Row = 0;
    qsizetype Count() const { return Filtered ? qsizetype(Shown.size()) : Hits.size(); }
    const TSearchHit &Hit(int row) const { return Hits[Filtered ? Shown[size_t(row)] : row]; }
  };
  const TFile *FileOf(const QModelIndex &index) const;
  std::vector<std::unique_ptr<TFile>> files_;
  bool counts_ = false;
};
