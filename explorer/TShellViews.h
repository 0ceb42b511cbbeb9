#pragma once
// The folder views of the explorer on the file system model: a folder tree, a file list in four
// view styles with pattern filters and settable column texts, and a navigator with back, up and
// new folder.
#include "explorer/TFolderModel.h"

#include <QModelIndexList>
#include <QStringList>
#include <QWidget>

class QFileSystemModel;
class QListView;
class QModelIndex;
class QStackedWidget;
class QTreeView;

class TShellListView : public QWidget {
  Q_OBJECT
public:
  enum ViewStyle { vsIcon = 0, vsSmallIcon = 1, vsList = 2, vsReport = 3 };
  explicit TShellListView(QWidget *parent = nullptr);

  // The folder shown; a folder that does not exist is refused with false.
  bool SetRootFolder(const QString &folder);
  QString RootFolder() const { return root_; }
  void SetViewStyle(int style);
  int ViewStyle() const { return style_; }
  // Patterns separated by ";" ("*.java;*.uml"); "*.*" shows every file. Folders always show.
  void SetFilter(const QString &patterns);
  QString Filter() const { return filter_; }
  QStringList SelectedPaths() const;
  // The selected entries whose names are no UTF-8, shown: no path reaches them.
  QStringList SelectedUnnamed() const;
  // Their paths as the file system holds them, which name them.
  QList<QByteArray> SelectedUnnamedNative() const;
  void Refresh();
  void SetTexts(const TShellTexts &texts);
  TFolderModel *Model() const { return model_; }
  QWidget *CurrentView() const;

signals:
  void ListFilled(const QString &folder);
  // A double click or Enter on an item; handled = true suppresses opening a folder.
  void ItemActivated(const QString &path, bool isFolder, bool &handled);
  // The same on an entry whose name is no UTF-8, with its shown path.
  void UnnamedActivated(const QString &shownPath);
  void KeyReleased(int key);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Activate(const QModelIndex &proxyIndex);
  QModelIndexList SelectedNames() const;
  // The columns of the details view as wide as their contents, the names the rest: measured
  // when the listing changes (once a burst of changes ends), not when the view is resized.
  void FitColumns();
  void FitColumnsSoon();
  // A resize or a view shown again: the names take the room, measured only when a change of the
  // listing came while the view was hidden.
  void ViewResized();
  TFolderModel *model_;
  QStackedWidget *stack_;
  QListView *list_;
  QTreeView *details_;
  QString root_, filter_;
  int style_ = vsReport;
  bool fitting_ = false, userSized_ = false, fitPending_ = false;
  int namesWidth_ = 0; // what the names need, as last measured
  class QTimer *fitTimer_;
};

class TShellTreeView : public QWidget {
  Q_OBJECT
public:
  explicit TShellTreeView(QWidget *parent = nullptr);
  bool SelectFolder(const QString &folder);
  QString SelectedFolder() const;
  void Refresh();
  QTreeView *View() const { return tree_; }

signals:
  void FolderSelected(const QString &folder);
  void KeyReleased(int key);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QFileSystemModel *model_;
  QTreeView *tree_;
  QString pending_; // the folder to scroll to once its parents are read
};

// Back, up and new folder for a list; keeps the folders visited.
class TShellNavigator : public QObject {
  Q_OBJECT
public:
  explicit TShellNavigator(TShellListView *list, QObject *parent = nullptr);
  bool CanGoBack() const { return back_.size() > 0; }
  void Back();
  void MoveUp();
  // Makes "Neuer Ordner" (or "Neuer Ordner (2)" ...) in the list's folder; its path, or empty.
  QString NewFolder(const QString &name = QStringLiteral("Neuer Ordner"));

signals:
  void BackChanged(bool canGoBack);

private:
  TShellListView *list_;
  QStringList back_;
  QString current_;
  bool going_back_ = false;
};
