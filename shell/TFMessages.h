#pragma once
// The tool window "Meldungen": the results of searches in files as a tree and a coloured status
// line. It docks only into the main window's bottom dock area or floats on its own. One
// instance, FMessages.
#include <QColor>
#include <QDockWidget>
#include <QRect>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QModelIndex;
class QTabBar;
class QTreeView;

class TFMessages : public QDockWidget {
  Q_OBJECT
public:
  explicit TFMessages(QWidget *parent = nullptr);
  ~TFMessages() override;

  QRect aPosition;         // geometry while floating; used to float it again
  QColor BGColor, FGColor; // the status line's normal colours
  bool Undocking = false;  // set while the main window undocks it; cleared by the next paint

  QLabel *StatusBar = nullptr;
  QTreeView *TVSearch = nullptr; // shows a TGrepResultsModel

  QTabBar *TabControlMessages = nullptr;
  QMenu *PMMeldungen = nullptr;
  QAction *MIGotoError = nullptr, *MIPaste = nullptr, *MICopy = nullptr, *MIDelete = nullptr, *MICopyAll = nullptr,
          *MIDeleteAll = nullptr, *MIExpand = nullptr, *MICollapse = nullptr, *MIFont = nullptr, *MIDock = nullptr,
          *MIUndock = nullptr, *MIClose = nullptr;

  // What the search-results component does with its nodes: free the data of a top-level result
  // before the node goes, open the file of a result. Either may stay empty.
  std::function<void(const QModelIndex &)> FreeResult;
  std::function<void(const QModelIndex &)> OpenResult;

  // Positions, docks and shows the window as stored; once, at the deferred start.
  void InitAndShow();
  void SaveWindow();
  void ShowIt();
  void HideIt();
  void ChangeHideShow();
  // Floating: shown. Docked: shown and the bottom dock area more than 1 pixel high.
  bool myIsVisible() const;
  void MyDock();
  void Undock();
  // Docked: the bottom dock area is made high enough for the hits to have at least this height.
  void SetMinHeight(int Height);
  // The status line: 0 normal colours, 1 black on lime, 2 white on red.
  void StatusMessage(const QString &Text, int Status);
  int Status() const { return status_; }
  // The text of the status line as it was given.
  QString StatusText() const;
  // What the user is to learn without a box (a settings file refused, a damaged hive): shown,
  // white on red, beside the notices still standing in the line. Takes the notices of
  // UserNotices from now on, until the window goes.
  void Notice(const QString &Text);
  void TakeNotices();
  // Program output has no page here; it is accepted and not shown.
  void OutputToTerminal(const QString &Text);
  void SetFont(const QFont &aFont);
  void SetFontSize(int Delta);
  void ChangeStyle();
  void SetLanguage();

  // The text of the selected nodes (every node when All): a top-level node's text, a deeper
  // node's indented by two blanks unless it is "dummy"; each followed by a line break.
  static QString TreeToText(QTreeView *Tree, bool All);
  // Deletes the selected nodes (every node when All) with their children; FreeResult runs for
  // each top-level node before it goes.
  void DeleteNodes(QTreeView *Tree, bool All);

  void MICopyClick();
  void MICopyAllClick();
  void MIDeleteClick();
  void MIDeleteAllClick();
  void MIFontClick();
  void PMMeldungenPopup();

protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void moveEvent(QMoveEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void CreateControls();
  void ApplyStatusColors();
  // The window's height beside the hits: title, status line and tab strip.
  int ChromeHeight() const;
  void KeepFloatingGeometry();
  int status_ = 0;
  QString notices_; // the status line's text while it holds notices
};

extern TFMessages *FMessages;
