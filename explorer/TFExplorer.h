#pragma once
// A folder of the file system as a document: an optional folder tree, the folder's files in four
// view styles with a file-type filter, favourite folders and a tool bar. Double-clicking a file
// opens it in the program.
#include "document/TFFormular.h"

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class TShellListView;
class TShellNavigator;
class TShellTreeView;

class TFExplorer : public TFFormular {
  Q_OBJECT
public:
  explicit TFExplorer(QWidget *AOwner = nullptr);

  TShellListView *StShellListView;
  TShellTreeView *StShellTreeView;
  TShellNavigator *StShellNavigator;
  bool TreeInitialisiert = false;

  QWidget *PTop, *PLeft, *PFavorit, *PFolder, *PTreeView, *PListView;
  QSplitter *Splitter, *SplitterBottom;
  QToolBar *ToolBar;
  QComboBox *CBFavorites, *CBFilter;
  QAction *TBClose, *TBBack, *TBRefresh, *TBFavoritesAdd, *TBFavoritesDelete, *TBTreeView, *TBMoveUp, *TBNewFolder,
      *TBViewMenu;
  QMenu *PMViewMenu;
  QAction *MIViewStyle[4];

  void New(const QString &Folder, const QString &State);
  QString getFormType() override { return QStringLiteral("%X%"); }
  QString getState() override;
  void setState(QString &s) override;
  void UpdateState() override;
  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void SetFontSize(int Delta) override;
  void SetLanguage() override;

  // The list filter of a filter entry: the text inside its parentheses, "*.html" widened by
  // "*.htm"; an entry without "(" gives the combined filter of the first one.
  static QString FilterOf(const QString &entry);
  static QStringList FilterEntries();

  void CBFavoritesClick();
  void CBFilterSelect();
  void TBTreeViewClick();
  void TBFavoritesAddClick();
  void TBFavoritesDeleteClick();
  // Moves the items to the trash after asking: paths of text, and paths as their bytes for the
  // names that are no UTF-8.
  void DeleteItems(const QStringList &paths, const QList<QByteArray> &unnamed = {});
  // The trash question ("%s": a name in quotes or the number of items), the number of items
  // ("%d") and the failure's first line.
  QString LNGMoveToTrash = QStringLiteral("Sollen %s in den Papierkorb verschoben werden?");
  QString LNGItems = QStringLiteral("%d Elemente");
  QString LNGNotMovedToTrash = QStringLiteral("Nicht in den Papierkorb verschoben:");
  QString LNGNewFolder = QStringLiteral("Neuer Ordner"); // the name the new-folder button gives
  bool TreeShown() const;
  void SetTreeShown(bool shown);

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  void ListFilled(const QString &folder);
  void ItemActivated(const QString &path, bool isFolder, bool &handled);
  void ListKeyReleased(int key);
  void TreeKeyReleased(int key);
  // A name that is no UTF-8 opens nothing: the user is told why, with the name as shown.
  void RefuseUnnamed(const QString &shownPath);
  void SaveFavorites();
  void ReadSettings();
};

// Registers the explorer as the document kind of folders.
void RegisterExplorerKind();
