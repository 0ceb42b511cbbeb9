#pragma once
// Search in files with its results in the messages window's tree: one node per file with hits,
// one child per hit, shown by a TGrepResultsModel from the files' hit lists (each file's hits
// join the tree in one go). A double click on a hit opens the file there. Everything runs on the GUI thread apart from
// reading and searching the files of a folder; pending events are processed once per batch of
// files, which keeps the abort button working.
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTreeView>
#include <functional>

class QModelIndex;
class TFEditForm;
class TGrepResultsModel;
class TFSearchAbort;
class TSearchOptions;
struct TGrepFileResult;

class TFGrepResults : public QObject {
  Q_OBJECT
public:
  // The tree shows its TGrepResultsModel, or one made for it.
  explicit TFGrepResults(QTreeView *TreeView, QObject *parent = nullptr);

  QPointer<QTreeView> tvResults;
  QPointer<TFSearchAbort> SearchAbort; // shown while open files or folders are searched
  bool Searching = false, Aborting = false;
  int FileCount = 0;
  QString LNGSearch, LNGStillSearching, LNGOccurrences, LNGOccurrence, LNGAborted, LNGAbortedOne, LNGLastSearched;
  // the counts over a single file searched
  QString LNGOccurrencesInOneFile, LNGOccurrenceInOneFile, LNGAbortedInOneFile, LNGAbortedOneInOneFile;

  // The messages window's status line and the main window's not-found notice.
  std::function<void(const QString &text)> OnStatus;
  std::function<void(const QString &searchText)> OnNotFound;
  // Opens a file at a 1-based column and line, bringing it to the front.
  std::function<void(const QString &path, int column, int line)> OnOpenFile;

  // Runs a search with the options: the current editor (which may be none), the open source
  // editors or a folder. An invalid expression raises ERegExError after the state is reset.
  void Execute(TFEditForm *Current, const TSearchOptions &Options);
  // A double-clicked node: a hit opens its file with the hit selected, a file node the file.
  void OpenSource(const QModelIndex &Node);
  void DeleteSearchResults();
  void SetLanguage();
  int HitCount() const { return hits_; }
  // The count of the last search in the interface's language, and the status line it was
  // last given (empty before the first search).
  QString CountText() const;
  const QString &CountShown() const { return countShown_; }
  // Gives the status line the count again, in the language it has now.
  void ShowCountAgain();

  // The tree's model (made when the tree has none of this kind).
  TGrepResultsModel *Results();

private:
  void AddFile(TGrepFileResult &r);
  void Statistic(const QString &searchText);
  void ShowStatus(const QString &text);
  int hits_ = 0;
  int filesWithHits_ = 0;
  QString lastFile_; // the file searched last
  // what the last count was of: hits, files with hits, files searched, stopped, the last file
  struct TCount {
    int hits = 0, files = 0, total = 0;
    bool aborted = false;
    QString lastFile;
  } count_;
  QString countShown_;
  QStringList errors_;
  QSet<QString> unnamed_; // shown names of files with hits whose names are no UTF-8
};
