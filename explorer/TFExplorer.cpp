/*
 * Shows one folder as a document: a list of its files, a folder tree that can be hidden, a line of
 * favourite folders and a tool bar, all built and wired in the constructor. Pathname, the caption
 * and the favourites' line follow the list, which reports each folder it shows through ListFilled;
 * CBFavoritesClick and New set Pathname first and then point the list at it. Widths, the tree's
 * visibility and the favourites go to WindowState, while getState and setState carry one
 * document's layout as a string. RegisterExplorerKind at the end hands the main program the
 * factory that calls New before OpenWindow.
 */
#include "explorer/TFExplorer.h"

#include "config/Configured.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "config/store/WindowState.h"
#include "config/store/LanguageFiles.h"
#include "platform/Launcher.h"
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "explorer/TShellViews.h"
#include "explorer/Trash.h"
#include "platform/Dialogs.h"
#include "platform/FileNames.h"
#include "platform/StringList.h"
#include "util/Paths.h"
#include "util/widgets/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include "explorer/core/ExplorerTag.h"

namespace {
// The name groups the stored widths and favourites and is also the one SetLanguageInForm gets, so
// a change here would lose the stored values and affect the texts as well.
const QString kSection = QStringLiteral("Explorer");
// The German names; a language file replaces them as "CBFilter.Items".
const char *const kFilters[] = {"Velmora",           "Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)",
                                "Java (*.java)",     "Formular (*.jfm)",
                                "UML (*.uml)",       "HTML (*.html)",
                                "Projekt (*.jep)",   "Textdatei (*.txt)",
                                "Jar-Datei (*.jar)", "JSP (*.jsp)",
                                "Alle Dateien (*.*)"};
// The program's own documents.
const QString kCombined =
    QLatin1String(PascalFileMasks) + QStringLiteral(";*.uml;*.jsg;*.nsd;*.jsd;*.txt;*.html;*.htm;*.java");

int ReadInt(const QString &key, int def) { return WindowState::ReadInteger(kSection, key, def); }
void WriteInt(const QString &key, int value) { WindowState::WriteInteger(kSection, key, value); }

// Archives are no folders here: the desktop's program opens them.
bool IsArchive(const QString &path) {
  // The name alone decides, in either case: "Backup.Zip" counts as an archive, "data.tar.gz" does
  // not, since suffix() gives just the part after the last dot.
  const QString s = QFileInfo(path).suffix().toUpper();
  return s == QLatin1String("ZIP") || s == QLatin1String("JAR");
}

QWidget *Panel(const char *name, QWidget *parent) {
  auto *w = new QWidget(parent);
  w->setObjectName(QLatin1String(name));
  return w;
}
} // namespace

// The order of the entries matters: SetLanguage fills the box anew and then picks the old entry by
// its index.
QStringList TFExplorer::FilterEntries() {
  QStringList entries;
  for (const char *e : kFilters)
    entries << QString::fromUtf8(e);
  return entries;
}

QString TFExplorer::FilterOf(const QString &entry) {
  const qsizetype open = entry.indexOf(QLatin1Char('('));
  if (open < 0)
    return kCombined;
  // The length leaves out the opening and the closing parenthesis, so the ")" must be the entry's
  // last character. "Java (*.java)" has 13 characters with "(" at 5, which gives mid(6, 6), that
  // is "*.java".
  QString f = entry.mid(open + 1, entry.size() - open - 2);
  if (f == QLatin1String("*.html"))
    f = QStringLiteral("*.html;*.htm");
  return f;
}

TFExplorer::TFExplorer(QWidget *AOwner) : TFFormular(AOwner) {
  setObjectName(QStringLiteral("Explorer"));
  FormTag = TagExplorer;
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  PTop = Panel("PTop", this);
  auto *top = new QHBoxLayout(PTop);
  top->setContentsMargins(0, 0, 0, 0);
  Splitter = new QSplitter(Qt::Horizontal, PTop);
  Splitter->setObjectName(QStringLiteral("Splitter"));
  // A widget created with a splitter as its parent becomes the splitter's next pane without a call
  // to add it. The order of creation thus makes PLeft pane 0 and ToolBar pane 1, which
  // setCollapsible and the setSizes calls count on.
  PLeft = Panel("PLeft", Splitter);
  PLeft->setMinimumWidth(50);
  auto *left = new QHBoxLayout(PLeft);
  left->setContentsMargins(2, 2, 2, 2);
  PFavorit = Panel("PFavorit", PLeft);
  auto *fav = new QHBoxLayout(PFavorit);
  fav->setContentsMargins(0, 0, 0, 0);
  CBFavorites = new QComboBox(PFavorit);
  CBFavorites->setObjectName(QStringLiteral("CBFavorites"));
  CBFavorites->setEditable(true);
  // Typed folders must not enter the list by themselves: what stands in the box is what
  // SaveFavorites stores, and TBFavoritesAddClick is the way in.
  CBFavorites->setInsertPolicy(QComboBox::NoInsert);
  CBFavorites->setToolTip(QStringLiteral("Gehe zum Ordner"));
  // a long folder scrolls in the box instead of widening it over the tool bar
  CBFavorites->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  CBFavorites->setMinimumContentsLength(12);
  fav->addWidget(CBFavorites);
  left->addWidget(PFavorit);

  ToolBar = new QToolBar(Splitter);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(16, 16));
  QStyle *st = style();
  const auto button = [this](const char *name, const QIcon &icon, const QString &hint) {
    QAction *a = ToolBar->addAction(icon, hint);
    // The hint follows the text, so a change of language reaches both.
    a->setObjectName(QLatin1String(name));
    return a;
  };
  TBClose = button("TBClose", st->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Schließen"));
  TBBack = button("TBBack", st->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Zurück"));
  TBRefresh = button("TBRefresh", st->standardIcon(QStyle::SP_BrowserReload), QStringLiteral("Neu laden"));
  TBFavoritesAdd =
      button("TBFavoritesAdd", st->standardIcon(QStyle::SP_DialogYesButton), QStringLiteral("zu Favoriten hinzufügen"));
  TBFavoritesDelete =
      button("TBFavoritesDelete", st->standardIcon(QStyle::SP_DialogNoButton), QStringLiteral("als Favorit löschen"));
  TBTreeView = button("TBTreeView", st->standardIcon(QStyle::SP_DirIcon), QStringLiteral("Baumansicht ein/aus"));
  TBMoveUp = button("TBMoveUp", st->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral("eine Ebene höher"));
  TBNewFolder = button("TBNewFolder", st->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("Neuer Ordner"));
  TBViewMenu =
      button("TBViewMenu", st->standardIcon(QStyle::SP_FileDialogDetailedView), QStringLiteral("Ansicht-Menü"));
  PMViewMenu = new QMenu(this);
  PMViewMenu->setObjectName(QStringLiteral("PMViewMenu"));
  auto *group = new QActionGroup(this);
  // The position in these two arrays is the view style's number: it goes to SetViewStyle, indexes
  // MIViewStyle and is the digit after "V" in the state string. Reordering the entries would
  // change the meaning of stored states.
  const char *viewNames[] = {"MILargeIcons", "MISmallIcons", "MIList", "MIDetails"};
  const char *viewTexts[] = {"&Große Symbole", "&Kleine Symbole", "&Liste", "&Details"};
  for (int i = 0; i < 4; ++i) {
    MIViewStyle[i] = PMViewMenu->addAction(QString::fromUtf8(viewTexts[i]));
    MIViewStyle[i]->setObjectName(QLatin1String(viewNames[i]));
    MIViewStyle[i]->setCheckable(true);
    group->addAction(MIViewStyle[i]);
  }
  TBViewMenu->setMenu(PMViewMenu);
  // With this mode the arrow opens the menu while a click on the button itself triggers
  // TBViewMenu, which is connected below to the report style.
  if (auto *b = qobject_cast<QToolButton *>(ToolBar->widgetForAction(TBViewMenu)))
    b->setPopupMode(QToolButton::MenuButtonPopup);
  CBFilter = new QComboBox(ToolBar);
  CBFilter->setObjectName(QStringLiteral("CBFilter"));
  CBFilter->setToolTip(QStringLiteral("Dateifilter setzen"));
  CBFilter->setMaxVisibleItems(10);
  CBFilter->addItems(FilterEntries());
  ToolBar->addWidget(CBFilter);
  // the tool bar keeps the room its buttons need
  ToolBar->setMinimumWidth(ToolBar->sizeHint().width());
  Splitter->setCollapsible(1, false);
  top->addWidget(Splitter);
  layout->addWidget(PTop);

  PFolder = Panel("PFolder", this);
  auto *folder = new QHBoxLayout(PFolder);
  folder->setContentsMargins(0, 0, 0, 0);
  SplitterBottom = new QSplitter(Qt::Horizontal, PFolder);
  SplitterBottom->setObjectName(QStringLiteral("SplitterBottom"));
  // The same order rule holds here: the tree is pane 0 and the list pane 1, so the stretch factor
  // set below gives extra width to the list.
  PTreeView = Panel("PTreeView", SplitterBottom);
  PTreeView->setMinimumWidth(50);
  PListView = Panel("PListView", SplitterBottom);
  auto *treeLayout = new QVBoxLayout(PTreeView);
  treeLayout->setContentsMargins(0, 0, 0, 0);
  auto *listLayout = new QVBoxLayout(PListView);
  listLayout->setContentsMargins(0, 0, 0, 0);
  StShellTreeView = new TShellTreeView(PTreeView);
  treeLayout->addWidget(StShellTreeView);
  StShellListView = new TShellListView(PListView);
  StShellListView->setContextMenuPolicy(Qt::CustomContextMenu);
  listLayout->addWidget(StShellListView);
  StShellNavigator = new TShellNavigator(StShellListView, this);
  SplitterBottom->setStretchFactor(1, 1);
  folder->addWidget(SplitterBottom);
  layout->addWidget(PFolder, 1);

  connect(StShellListView, &TShellListView::ListFilled, this, &TFExplorer::ListFilled);
  connect(StShellListView, &TShellListView::ItemActivated, this, &TFExplorer::ItemActivated);
  connect(StShellListView, &TShellListView::KeyReleased, this, &TFExplorer::ListKeyReleased);
  connect(StShellListView, &TShellListView::UnnamedActivated, this, &TFExplorer::RefuseUnnamed);
  connect(StShellListView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &p) { PMViewMenu->popup(StShellListView->mapToGlobal(p)); });
  // Pathname is not set here: it follows when the list reports its new folder through ListFilled.
  // That handler does not select anything in the tree, so the two do not call each other in a
  // circle.
  connect(StShellTreeView, &TShellTreeView::FolderSelected, this, [this](const QString &f) {
    CBFavorites->setEditText(f);
    StShellListView->SetRootFolder(f);
    TBBack->setEnabled(StShellNavigator->CanGoBack());
  });
  connect(StShellTreeView, &TShellTreeView::KeyReleased, this, &TFExplorer::TreeKeyReleased);
  connect(StShellNavigator, &TShellNavigator::BackChanged, TBBack, &QAction::setEnabled);
  connect(TBClose, &QAction::triggered, this, [this] { Close(); });
  connect(TBBack, &QAction::triggered, StShellNavigator, &TShellNavigator::Back);
  connect(TBMoveUp, &QAction::triggered, StShellNavigator, &TShellNavigator::MoveUp);
  // The name is read at the click, not at the connection, so it is the one of the language set
  // last.
  connect(TBNewFolder, &QAction::triggered, this, [this] {
    StShellNavigator->NewFolder(LNGNewFolder);
    StShellListView->Refresh();
  });
  connect(TBRefresh, &QAction::triggered, this, [this] {
    if (TreeShown())
      StShellTreeView->Refresh();
    StShellListView->Refresh();
  });
  connect(TBTreeView, &QAction::triggered, this, &TFExplorer::TBTreeViewClick);
  connect(TBViewMenu, &QAction::triggered, this, [this] { MIViewStyle[TShellListView::vsReport]->trigger(); });
  // The lambda takes i by value because it runs long after the loop has ended.
  for (int i = 0; i < 4; ++i)
    connect(MIViewStyle[i], &QAction::triggered, this, [this, i] {
      StShellListView->SetViewStyle(i);
      MIViewStyle[i]->setChecked(true);
    });
  connect(TBFavoritesAdd, &QAction::triggered, this, &TFExplorer::TBFavoritesAddClick);
  connect(TBFavoritesDelete, &QAction::triggered, this, &TFExplorer::TBFavoritesDeleteClick);
  // activated fires for a choice by the user, not for changes made in code. Filling the box in
  // ReadSettings therefore opens no folder.
  connect(CBFavorites, qOverload<int>(&QComboBox::activated), this, [this] { CBFavoritesClick(); });
  connect(CBFavorites->lineEdit(), &QLineEdit::returnPressed, this, &TFExplorer::CBFavoritesClick);
  // For the same reason code that calls setCurrentIndex on the filter box has to call
  // CBFilterSelect itself, as the constructor and setState do.
  connect(CBFilter, qOverload<int>(&QComboBox::activated), this, &TFExplorer::CBFilterSelect);
  // splitterMoved comes from dragging the handle, not from setSizes, so restoring a width does not
  // write it back.
  connect(Splitter, &QSplitter::splitterMoved, this,
          [this] { WriteInt(QStringLiteral("PLeft.Width"), PLeft->width()); });
  connect(SplitterBottom, &QSplitter::splitterMoved, this,
          [this] { WriteInt(QStringLiteral("PTreeView.Width"), PTreeView->width()); });

  // Runs after all widgets exist, since it sets sizes and fills the favourites. The filter is then
  // applied by hand, and the back button starts disabled because no folder has been visited yet.
  ReadSettings();
  MIViewStyle[TShellListView::vsReport]->setChecked(true);
  CBFilter->setCurrentIndex(0);
  CBFilterSelect();
  TBBack->setEnabled(false);
  ToMainPanel();
  SetLanguage();
  Configured::SetVistaFonts(this);
}

void TFExplorer::ReadSettings() {
  Splitter->setSizes({ReadInt(QStringLiteral("PLeft.Width"), 200), 600});
  // The 50 matches the minimum width given to PTreeView. A stored 0 passed on as it is would make
  // the splitter hide the pane although the tree counts as shown.
  SplitterBottom->setSizes({std::max(50, ReadInt(QStringLiteral("PTreeView.Width"), 200)), 600});
  // Sets the visibility directly instead of through SetTreeShown, which would write the value
  // straight back and have the tree select a folder before the list has one. The first paintEvent
  // makes that selection.
  PTreeView->setVisible(WindowState::ReadBool(kSection, QStringLiteral("PTreeView.Visible"), true));
  StringList favorites;
  WindowState::ReadStrings(kSection, QStringLiteral("Favorites"), favorites);
  for (int i = 0; i < favorites.Count(); ++i)
    CBFavorites->addItem(favorites[i]);
}

// The whole list is written each time, in the order of the box. As new favourites are inserted at
// the top, the latest one also comes first after a restart.
void TFExplorer::SaveFavorites() {
  StringList favorites;
  for (int i = 0; i < CBFavorites->count(); ++i)
    favorites.Add(CBFavorites->itemText(i));
  WindowState::SaveStrings(kSection, QStringLiteral("Favorites"), favorites);
}

// Pathname and the caption are set before the list gets its folder, so the ListFilled that reports
// this same folder finds nothing to change. setState eats the string it is given, hence the copy
// of State.
void TFExplorer::New(const QString &Folder, const QString &State) {
  Pathname = QDir::cleanPath(Folder);
  SetCaption(Pathname);
  JoinTabs();
  StShellListView->SetRootFolder(Pathname);
  QString state = State;
  setState(state);
}

// Each field is a letter, its value and ")". A left pane of 200 pixels, style 2, the Java filter
// and a visible tree give "W200)V2)FJava (*.java))T-1))" after the base's part. setState must be
// changed together with this format.
QString TFExplorer::getState() {
  return TFFormular::getState() + QStringLiteral("W%1)V%2)F%3)T%4))")
                                      .arg(PLeft->width())
                                      .arg(StShellListView->ViewStyle())
                                      .arg(CBFilter->currentText())
                                      .arg(TreeShown() ? QStringLiteral("-1") : QStringLiteral("0"));
}

// Takes the fields off the front of s one after the other, so they must stand in the order W, V,
// F, T. A missing field is skipped and leaves its setting as it is. The base runs first because
// its part stands in front.
void TFExplorer::setState(QString &s) {
  TFFormular::setState(s);
  if (s.startsWith(QLatin1Char('W'))) {
    const qsizetype close = s.indexOf(QLatin1Char(')'));
    bool ok = false;
    const int width = s.mid(1, close - 1).toInt(&ok);
    // The right pane gets what the left one leaves, but at least 100: with a splitter 250 wide and
    // a stored width of 200 the sizes are 200 and 100, which the splitter then fits to its real
    // width.
    if (ok)
      Splitter->setSizes({width, std::max(100, Splitter->width() - width)});
    s.remove(0, close < 0 ? s.size() : close + 1);
  }
  if (s.startsWith(QLatin1Char('V'))) {
    if (s.size() > 1 && s[1].isDigit()) {
      const int style = s[1].digitValue();
      // Styles run from 0 to 3, the indexes of MIViewStyle; a larger digit would reach past the
      // array and is ignored.
      if (style <= 3) {
        StShellListView->SetViewStyle(style);
        MIViewStyle[style]->setChecked(true);
      }
    }
    // Letter, digit and ")" make three characters, so a style must stay a single digit.
    s.remove(0, 3);
  }
  if (s.startsWith(QLatin1Char('F'))) {
    qsizetype close = s.indexOf(QLatin1Char(')'));
    // A filter with patterns holds a ")" of its own. In "FJava (*.java))T-1))" the first one ends
    // the pattern and the second one ends the field, so the search goes on behind the first. An
    // entry without "(" ends at the first.
    if (s.contains(QLatin1Char('(')))
      close = s.indexOf(QLatin1Char(')'), close + 1);
    if (close < 0)
      close = s.size();
    const QString filter = s.mid(1, close - 1);
    // The full text is tried first. If it fails, the patterns decide: "Text file (*.txt)" finds
    // "Textdatei (*.txt)", as FilterOf gives "*.txt" for both.
    int index = CBFilter->findText(filter);
    // a record written in another language names the entry by its patterns
    for (int i = 0; index < 0 && i < CBFilter->count(); ++i)
      if (FilterOf(CBFilter->itemText(i)) == FilterOf(filter))
        index = i;
    if (index >= 0)
      CBFilter->setCurrentIndex(index);
    else
      CBFilter->setEditText(filter);
    CBFilterSelect();
    s.remove(0, close + 1);
  }
  if (s.startsWith(QLatin1Char('T'))) {
    const qsizetype close = s.indexOf(QLatin1Char(')'));
    // Any value but "0" shows the tree. The call also stores the visibility as the start value for
    // explorers opened later.
    SetTreeShown(s.mid(1, close - 1) != QLatin1String("0"));
    s.remove(0, close < 0 ? s.size() : close + 1);
  }
}

// isHidden tells whether the tree was switched off. isVisible would also be false while the window
// itself is not on the screen yet, and getState would then record a hidden tree.
bool TFExplorer::TreeShown() const { return !PTreeView->isHidden(); }

void TFExplorer::SetTreeShown(bool shown) {
  PTreeView->setVisible(shown);
  WindowState::WriteBool(kSection, QStringLiteral("PTreeView.Visible"), shown);
  // The tree is not kept in step while it is hidden, so it has to catch up with the list's folder
  // when it appears.
  if (shown)
    StShellTreeView->SelectFolder(StShellListView->RootFolder());
}

void TFExplorer::TBTreeViewClick() { SetTreeShown(!TreeShown()); }

void TFExplorer::CBFilterSelect() { StShellListView->SetFilter(FilterOf(CBFilter->currentText())); }

void TFExplorer::TBFavoritesAddClick() {
  const QString text = CBFavorites->currentText();
  // findText compares exactly and with case here, so "/data/A" and "/data/a" can both be
  // favourites. Whether the folder exists is tested when it is chosen, in CBFavoritesClick.
  if (text.isEmpty() || CBFavorites->findText(text) >= 0)
    return;
  CBFavorites->insertItem(0, text);
  CBFavorites->setEditText(text);
  SaveFavorites();
}

void TFExplorer::TBFavoritesDeleteClick() {
  const int index = CBFavorites->findText(CBFavorites->currentText());
  if (index >= 0) {
    CBFavorites->removeItem(index);
    SaveFavorites();
  }
  // The line is emptied even if its text was no favourite; the store is written just when an entry
  // was removed.
  CBFavorites->setEditText(QString());
}

// Serves both a pick from the list and Enter in the line.
void TFExplorer::CBFavoritesClick() {
  const QString folder = CBFavorites->currentText();
  CBFavorites->setEditText(folder);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    return; // a missing favourite changes nothing
  // Turns the input into one absolute form, so that it can equal the folder the list reports:
  // "/home/a/../b/" becomes "/home/b".
  Pathname = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  NotifyChanged();
  // The list reports a folder that is already Pathname as no change: the caption follows here.
  SetCaption(Pathname);
  StShellListView->SetRootFolder(Pathname);
  if (TreeShown())
    StShellTreeView->SelectFolder(Pathname);
}

void TFExplorer::ListFilled(const QString &folder) {
  // The list may report the folder that is already open, for which nothing needs to change. An
  // empty title means the caption was not set yet, so that first report goes through.
  if (folder == Pathname && !windowTitle().isEmpty())
    return;
  Pathname = folder;
  NotifyChanged();
  SetCaption(Pathname);
  CBFavorites->setEditText(Pathname);
}

// The caller reads handled: true means the item is dealt with here, while false, left for plain
// folders, asks the caller to enter the folder. The archive test comes first, so it applies
// whatever isFolder says.
void TFExplorer::ItemActivated(const QString &path, bool isFolder, bool &handled) {
  if (IsArchive(path)) {
    // An archive opens with the desktop's program, never as a folder or as text.
    // Opened as a document even when its execute bit is set (as on most USB sticks): never run.
    Launcher().OpenDocument(path);
    handled = true;
    return;
  }
  if (isFolder)
    return; // the list opens it itself
  handled = true;
  IDocumentHost *host = DocumentHost();
  // The file history is touched just for a file that did open.
  if (host->OpenFile(path))
    host->RearrangeFileHistory(path);
}

// Asks once for all items, then tries each one, so a failure does not stop the rest. One item is
// named in the question, as in "a.txt" with its quotes; three items give "3 Elemente". The failed
// ones are listed together in a single message at the end.
void TFExplorer::DeleteItems(const QStringList &paths, const QList<QByteArray> &unnamed) {
  const qsizetype count = paths.size() + unnamed.size();
  if (count == 0)
    return;
  const auto shown = [](const QByteArray &native) { return FileNames::Shown(native); };
  // One of the two lists has an item here, because a count of 0 has returned above. For a name
  // that is no UTF-8 the part after the last slash is cut from the bytes first and then made
  // readable.
  const QString one = paths.isEmpty() ? shown(unnamed.first().mid(unnamed.first().lastIndexOf('/') + 1))
                                      : QFileInfo(paths.first()).fileName();
  const QString what = count == 1 ? QStringLiteral("\"%1\"").arg(one)
                                  : QString(LNGItems).replace(QLatin1String("%d"), QString::number(count));
  if (MessageDlg(QString(LNGMoveToTrash).replace(QLatin1String("%s"), what), TMsgDlgType::mtConfirmation, mbYes | mbNo,
                 mbNo, this) != mrYes)
    return;
  QStringList failed;
  {
    // Stands in a block of its own, so the wait cursor is gone before the error message needs the
    // mouse.
    WaitCursor wait;
    for (const QString &p : paths)
      if (!Trash::Move(p))
        failed << p;
    for (const QByteArray &p : unnamed)
      if (!Trash::MoveNative(p))
        failed << shown(p);
  }
  // Both views are read again even after failures, since other items may have been moved.
  StShellListView->Refresh();
  if (TreeShown())
    StShellTreeView->Refresh();
  if (!failed.isEmpty())
    MessageDlg(LNGNotMovedToTrash + QLatin1Char('\n') + failed.join(QLatin1Char('\n')), TMsgDlgType::mtError, mbOK,
               TMsgDlgBtn(0), this);
}

// Delete takes both kinds of selected items in one question. Enter refuses the names that are no
// UTF-8 one by one and activates the others.
void TFExplorer::ListKeyReleased(int key) {
  if (key == Qt::Key_Delete) {
    DeleteItems(StShellListView->SelectedPaths(), StShellListView->SelectedUnnamedNative());
  } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    for (const QString &p : StShellListView->SelectedUnnamed())
      RefuseUnnamed(p);
    for (const QString &p : StShellListView->SelectedPaths()) {
      bool handled = false;
      const bool folder = QFileInfo(p).isDir();
      ItemActivated(p, folder, handled);
      // Here this method is the caller of ItemActivated, so it must enter an unhandled folder
      // itself. With several folders selected they are entered in turn and the last one stays.
      if (!handled && folder)
        StShellListView->SetRootFolder(p);
    }
  }
}

void TFExplorer::RefuseUnnamed(const QString &shownPath) {
  MessageDlg(FileNames::Refusal(shownPath), TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
}

void TFExplorer::TreeKeyReleased(int key) {
  if (key != Qt::Key_Delete)
    return;
  // The tree may have nothing selected, or a folder that has gone meanwhile; in both cases no
  // question appears.
  const QString folder = StShellTreeView->SelectedFolder();
  if (!folder.isEmpty() && QFileInfo(folder).isDir())
    DeleteItems({folder});
}

// The line of favourites is the one place in this window with text to edit, so the clipboard
// commands are enabled just while it has the focus, and cutting and copying also need selected
// text.
void TFExplorer::UpdateState() {
  TFFormular::UpdateState();
  IDocumentHost *host = DocumentHost();
  const bool focused = CBFavorites->hasFocus() || CBFavorites->lineEdit()->hasFocus();
  const bool selection = focused && CBFavorites->lineEdit()->hasSelectedText();
  host->SetCommandEnabled(TCommand::Cut, selection);
  host->SetCommandEnabled(TCommand::Copy, selection);
  host->SetCommandEnabled(TCommand::Paste, focused && !QApplication::clipboard()->text().isEmpty());
}

// The focus is tested again in the three clipboard methods, so a command that arrives while the
// list or tree has it leaves the line alone.
void TFExplorer::CutToClipboard() {
  if (CBFavorites->lineEdit()->hasFocus())
    CBFavorites->lineEdit()->cut();
}

void TFExplorer::CopyToClipboard() {
  if (CBFavorites->lineEdit()->hasFocus())
    CBFavorites->lineEdit()->copy();
}

void TFExplorer::PasteFromClipboard() {
  if (CBFavorites->lineEdit()->hasFocus())
    CBFavorites->lineEdit()->paste();
}

// The new size is counted from the tree's font and given to every list view as well, so all of
// them keep one size, also those not on show. It does not fall below 6 points.
void TFExplorer::SetFontSize(int Delta) {
  QFont f = StShellTreeView->View()->font();
  f.setPointSize(std::max(6, f.pointSize() + Delta));
  StShellTreeView->View()->setFont(f);
  StShellListView->CurrentView()->setFont(f);
  for (QWidget *w : StShellListView->findChildren<QAbstractItemView *>())
    w->setFont(f);
}

void TFExplorer::SetLanguage() {
  if (!Configured::Exists())
    return;
  // the German names first, so a language without filter names shows them
  const int filter = CBFilter->currentIndex();
  const bool blocked = CBFilter->blockSignals(true);
  CBFilter->clear();
  CBFilter->addItems(FilterEntries());
  CBFilter->setCurrentIndex(filter);
  CBFilter->blockSignals(blocked);
  // Must follow the refill above, or the German entries would overwrite the translated ones.
  Configured::SetLanguageInForm(kSection, this);
  const StringList &t = Configured::LanguageTexts();
  TShellTexts texts;
  // Copies a text just if the language has one; otherwise the field keeps the value it holds.
  const auto take = [&t](const char *key, QString &field) {
    const QString v = t.Values(QLatin1String(key));
    if (!v.isEmpty())
      field = v;
  };
  take("LNGNameCol", texts.NameCol);
  take("LNGSizeCol", texts.SizeCol);
  take("LNGTypeCol", texts.TypeCol);
  take("LNGModifiedCol", texts.ModifiedCol);
  take("LNGAttributesCol", texts.AttributesCol);
  take("LNGFileFolder", texts.FileFolder);
  take("LNGFile", texts.File);
  texts.Locale = InterfaceLocale(ProgramSettings().Fields().Languagefile);
  StShellListView->SetTexts(texts);
  // Set back to German before the lookups. Without this, a language that lacks one of the keys
  // would go on showing the text of the language before it.
  LNGMoveToTrash = QStringLiteral("Sollen %s in den Papierkorb verschoben werden?");
  LNGItems = QStringLiteral("%d Elemente");
  LNGNotMovedToTrash = QStringLiteral("Nicht in den Papierkorb verschoben:");
  LNGNewFolder = QStringLiteral("Neuer Ordner");
  take("LNGMoveToTrash", LNGMoveToTrash);
  take("LNGItems", LNGItems);
  take("LNGNotMovedToTrash", LNGNotMovedToTrash);
  take("LNGNewFolder", LNGNewFolder);
}

void TFExplorer::paintEvent(QPaintEvent *event) {
  TFFormular::paintEvent(event);
  // The tree selects its folder at the first paint, when New has already set the list's folder.
  // While PFolder is hidden the flag stays false, so a later paint makes up for it.
  if (TreeInitialisiert || PFolder->isHidden())
    return;
  TreeInitialisiert = true;
  StShellTreeView->SelectFolder(StShellListView->RootFolder());
  CBFavorites->lineEdit()->deselect();
  CBFilter->setCurrentIndex(CBFilter->currentIndex());
}

// Has to run before the main program can open folders as explorers. FormType is the same string
// that TFExplorer::getFormType returns, and both must change together.
void RegisterExplorerKind() {
  TDocumentKind kind;
  kind.Tag = TagExplorer;
  kind.FormType = QStringLiteral("%X%");
  kind.OpensFolders = true;
  kind.Factory = [](const QString &folder, const QString &state) -> TFFormular * {
    // A path that is no folder, such as one deleted since it was recorded, gives no document.
    if (!QFileInfo(folder).isDir())
      return nullptr;
    auto *e = new TFExplorer(DocumentHost()->MainWindow());
    e->New(folder, state);
    e->OpenWindow();
    return e;
  };
  // A folder is no file the main window saves.
  kind.Saves = false;
  kind.SavesAs = false;
  // The clipboard works on the favourites' line.
  kind.ViewCommands = {
      ViewCommandOf(TCommand::Cut, &TFExplorer::CutToClipboard),
      ViewCommandOf(TCommand::CopyNormal, &TFExplorer::CopyToClipboard),
      ViewCommandOf(TCommand::Paste, &TFExplorer::PasteFromClipboard),
  };
  DocumentKinds().Register(kind);
}
