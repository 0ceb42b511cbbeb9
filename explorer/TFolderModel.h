#pragma once
// The entries of one folder as a list model of four columns (name, size, type, modified): read
// in one pass off the GUI thread, each name kept as its bytes, so that a name that is no UTF-8
// is listed with the others and still names its file. The folder is watched and read again when
// it changes; the rows follow without losing the selection.
#include "platform/FolderEntries.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// The texts the list shows for its columns and item types.
struct TShellTexts {
  QString NameCol = QStringLiteral("Name");
  QString SizeCol = QStringLiteral("Größe");
  QString TypeCol = QStringLiteral("Typ");
  QString ModifiedCol = QStringLiteral("Geändert am");
  QString AttributesCol = QStringLiteral("Attribute");
  QString FileFolder = QStringLiteral("Dateiordner");
  QString File = QStringLiteral("Datei");
  // The interface language: sizes and dates are written in it.
  QLocale Locale = QLocale(QLocale::German, QLocale::Germany);
};

class TFolderModel : public QAbstractItemModel {
  Q_OBJECT
public:
  enum Column { ColName, ColSize, ColType, ColModified, ColumnCount };
  using TReader = QList<FolderEntries::TEntry> (*)(const QString &folder);

  explicit TFolderModel(QObject *parent = nullptr);
  ~TFolderModel() override;

  // The folder listed: no rows until it is read, in the background.
  void SetFolder(const QString &folder);
  QString Folder() const { return folder_; }
  // Reads the folder again, keeping the rows that stay.
  void Refresh();
  // Whether a read of the folder has not come back yet.
  bool Loading() const { return reading_ != 0; }
  // Patterns ("*.pas"), matched without regard to case; none shows every file. Folders and
  // names that start with "." are not filtered: the first always show, the others never.
  void SetNameFilters(const QStringList &patterns);
  QStringList NameFilters() const { return patterns_; }
  void SetTexts(const TShellTexts &texts);
  // The entry of a row, or null.
  const FolderEntries::TEntry *Entry(const QModelIndex &index) const;
  // Its path: of text for a name that is UTF-8, with the odd bytes shown for one that is not.
  QString PathOf(const FolderEntries::TEntry &entry) const;
  // How the folder is read; the tests count the reads through it.
  void SetReader(TReader reader) { reader_ = reader; }

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
  // The folder has been read and its rows are in.
  void Loaded(const QString &folder);

private:
  struct TListing;
  void Read();
  void Take(TListing &listing);
  // The shown rows again in order; the views' selections and current rows move with them.
  void Order();
  bool Less(int a, int b) const;
  bool Shown(const FolderEntries::TEntry &entry) const;
  QString TypeOf(const FolderEntries::TEntry &entry) const;
  QIcon IconOf(const FolderEntries::TEntry &entry) const;

  QString folder_;
  QList<FolderEntries::TEntry> entries_; // in the order of their names

  QList<int> rows_; // the entries shown, in order
  QStringList patterns_;
  QList<QRegularExpression> filters_;
  TShellTexts texts_;
  int sortColumn_ = ColName;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  quint64 reading_ = 0, generation_ = 0;
  TReader reader_;
  QFileSystemWatcher *watcher_;
  QTimer *changed_;
  mutable QHash<QString, QIcon> icons_; // by suffix
};
