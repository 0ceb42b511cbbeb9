#pragma once
// The main window and document manager: menus, tool bar, tab bar, window menu, the registry of
// open documents and the dispatch of files to document windows. One instance, FJava.
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"

#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRecursiveMutex>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QDockWidget;
class QMimeData;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;
class QToolButton;
class StringList;
class TDockableForm;
class TFFormular;
class TTabBar;
class TFEditForm;
class TSynEditEx;
class TFStructogram;
class TFSequenceForm;

class TFJava : public QMainWindow, public IDocumentHost {
  Q_OBJECT
public:
  explicit TFJava(QWidget *parent = nullptr);
  ~TFJava() override;

  // Start-up after the program's single forms exist: settings, fonts, style, geometry, history,
  // then the deferred start on a one-shot timer.
  void Init();
  // The deferred start: command-line files, the active document, the timers.
  void OpenFiles();
  // Restores the stored window geometry.
  void SetPosition();
  // Stored bounds made to fit the available screen: Top below its height less 100, the whole
  // window on it.
  static QRect FitToScreen(QRect r, const QRect &available);
  // Command-line parameters to open (the program name excluded); set by the entry.
  QStringList CommandLineFiles;
  // Those whose names are no UTF-8, as shown: no path reaches them, each is refused by name.
  QStringList UnnamedCommandLineFiles;

  // --- documents ---
  QList<TFFormular *> TDIFormsList; // in order of creation; not owned
  TFFormular *ActiveTDIChild = nullptr;
  TFEditForm *EditorForm = nullptr;
  QMdiArea *MainPanel = nullptr; // the document panel
  TTabBar *myTabBar = nullptr;
  int TimerStatus = 0;              // 1 deferred start, 2 refresh the menus once
  QTimer *Timer = nullptr;          // 100 ms, one shot
  QTimer *EditorAgeTimer = nullptr; // 1000 ms, file-age check of the editors
  QTimer *SettingsTimer = nullptr;  // 3000 ms, one shot: the settings written meanwhile reach the disk
  QRecursiveMutex Lock;             // guards the structure window's copy of an outline
  int UpdateMenuItemsCount = 0;
  // Removes every reference to a document that goes away.
  void ForgetDocument(TFFormular *Form) override;
  // The run-wide document counter; the next document gets DocumentCounter + 1.
  int DocumentCounter = 0;

  int ActiveTool() const override { return activeTool_; }
  // True from the start of the shutdown on.
  bool IsClosing() const { return closing_; }
  bool OpensBehind() const override { return opensBehind_; }
  void setActiveTool(int value); // 7 messages, 9 templates, 15 configuration, 16 structure, -1 none
  // The caption names the active document ("Velmora - " and its path), "Velmora" without one.
  void UpdateCaption();

  // Queries
  TFFormular *GibTDIFenster(const QString &Pathname);
  TFFormular *GibTDIFensterTyp(const QString &Pathname, const QString &Typ);
  bool FensterGeoeffnet(const QString &Pathname, TFFormular *&Formular);
  TFFormular *getTabForm(int i);
  TFFormular *getSelectedTabForm();
  TFFormular *getActiveForm();
  // The source editor the document is, none for the other kinds.
  static TFEditForm *SourceEditor(TFFormular *Form);
  TFEditForm *getActiveEditor();
  int GetActiveFormTag();
  int TDIEditFormCount();
  TFEditForm *TDIEditFormGet(int index);
  bool HatEditoren();

  // Switching
  void WechsleZumFenster(const QString &Pfad);
  void WechsleZumFenster(int Nr);
  void WechsleZumFenster(TFFormular *Form);
  void WechsleFensterMitSuche(const QString &Pathname);
  void ChangeWindowWithPositioning(const QString &Pathname, int XPos, int YPos, bool error);
  void Schliesse(const QString &Filename);

  // Opening
  bool Open(const QString &Filename); // true only when a new document was opened
  // A new document from the kind's factory; none when it failed.
  TFFormular *OpenNewDocument(const TDocumentFactory &Factory, const QString &Pathname, const QString &State);
  // The open document of the kind and path, brought to the front, else a new one of the file
  // or folder; none when there is no such file or folder or it did not open.
  TFFormular *OpenDocumentOfKind(const TDocumentKind &Kind, const QString &Pathname, const QString &State);
  TFEditForm *OpenEditForm(const QString &Pathname, bool hidden);
  // "Sequenzdiagramm": a new window, named by Save As; freed when no name was chosen.
  void MINewSequencediagramClick();
  // The other open documents of the saved document's path follow what it wrote.
  void FollowSavedFile(TFFormular *Saved);
  // The sequence window of the file's path with ".jsd": the open one, else a new one (asking
  // before an existing file is overwritten); none when the user said no.
  TFSequenceForm *SequenceDiagramBeside(const QString &Pathname);
  void NeuerExplorer(const QString &Ordner, const QString &Zustand);
  void NewTextDiff(TFFormular *F1, TFFormular *F2);
  void StructogramFromText(const QString &sourcecode, const QString &pathname);
  // Opens dropped or chosen files in order, each that opened anew at the top of the history.
  void OpenFileList(const QStringList &files, bool setSourcepath);
  // The local files of a drop from the file manager, in its order; names that are no UTF-8 go
  // to unnamed, shown, as no path reaches them.
  static QStringList FilesOfDrop(const QMimeData *data, QStringList *unnamed = nullptr);
  // Opens the files of a drop, and tells why each of those names opens nothing.
  void OpenDropped(const QMimeData *data);

  // Tab bar and window menu; the window menu's fixed items stand before the document entries.
  static constexpr int FixedWindowItems = 12;
  void AddToWindowMenuAndTabBar(int Nr, std::function<void()> NotifyEvent, TFFormular *Form);
  void AddToTabBar(int Nr, TFFormular *Form);
  // The mark of a text tab of a diagram that is open beside it ("Als Text"), so that two tabs
  // never read the same; empty for every other document. Leaving: a document that is closing and
  // no longer counts.
  QString TextTabMark(const TFFormular *Form, const QString &Pathname, const TFFormular *Leaving = nullptr) const;
  // The text marks of the tabs and window-menu entries of documents of that path, again.
  void RetitleTabs(const QString &Pathname, const TFFormular *Leaving = nullptr);
  // The caption of the k-th document entry of the window menu (k from 1).
  QString WindowEntryCaption(int k, const TFFormular *Form, const QString &Pathname,
                             const TFFormular *Leaving = nullptr) const;
  void DeleteTab(int Nr);
  void DeleteTabAndWindow(int Nr);
  void RenameTabAndWindow(int Nr, const QString &Neu);
  int GibWindowMenueNr(int Nr);
  int GibTab(int Nr);
  void TabModified(int Nr, bool Modified);
  void SetSelectedTabAndWindow(int Nr);
  void SetSelectedTabAndWindow(const QString &Pathname);
  void myTabBarColorize();
  // The colour of tabs whose document lies in another folder than the active one's.
  static QColor OtherFolderColor();
  void myTabBarClick();
  void myTabBarDblClick();
  void myTabBarTabClosed(int index);
  void MIMaximizedClick();
  void MICascadeClick();
  void MITileVerticalClick();
  void MITileHorizontalClick();
  void Tile(bool horizontal);
  // The bounds (left, top, right, bottom; right and bottom excluded) of n tiled documents.
  static QList<QRect> TileRects(int n, int W, int H, bool horizontal);

  // Window records and file history (TFJavaHistory.cpp)
  void OpenFileWithState(const QString &s);
  void ReadHistory();
  void RearrangeFileHistory(const QString &NewFile);
  void MIMenuOpenClick(QAction *item);
  QStringList HistoryFiles() const; // the paths of the reopen menu, most recent first

  // New documents, saving and export (TFJavaSaving.cpp)
  // The first default name with the extension that no open document carries and no file has.
  QString getFilename(const QString &Extension) override;
  void MINewClick(int tag); // 1 ".pas", 2 ".txt", 3 ".html"
  // A source editor named through the Save As; none when the user gave no name.
  TFEditForm *NeuesFenster(bool Hidden);
  // False when the document's file could not be written, also through its Save As: it is still
  // modified. A cancelled Save As or a declined overwrite is the user's choice and counts as done.
  bool DoSave(TFFormular *Formular, bool WithBackup);
  // The Save As of a text document (every text type, its encodings); Hidden: a new source
  // editor named behind the active document.
  void EditorSaveAs(TFFormular *Formular, bool Hidden);
  // A new structogram, named by its Save As; none when the dialog was cancelled.
  void SBStructogramClick();
  // A snapshot of the documents (all, or those of the tabs in tab order) into FixierteFenster.
  void FixiereFenster(bool WithHidden);
  QList<TFFormular *> FixierteFenster;
  void MISaveClick();
  void MISaveAllClick();
  void MISaveAsClick();
  void MIExportClick();
  // Copies the editor's selection in one of the special formats: "RTF", "RTFNumbered", "HTML",
  // "HTMLAsText", "Numbered".
  void CopySpecial(TFEditForm *Editor, const QString &Format);
  // The editors' word for read-only files, "schreibgeschützt" until an editor's language set it.
  static QString WriteProtectedText();
  // The caret to a 1-based column and line, shown with line numbers.
  static void SetCaretAndShowLineNumbers(TFEditForm *Editor, int Column, int Line);

  // Menu enabling
  void UpdateMenuItems();
  void DisableUpdateMenuItems();
  void EnableUpdateMenuItems();
  void RunButtonToStop(bool Aus);
  void SearchText(QWidget *TextControl, TSearchStep Step) override;
  void ShowSearchReplaceDialog(TSynEditEx *Editor, bool AReplace);
  void DoSearchReplaceText(TSynEditEx *Editor, bool AReplace);
  // Nothing (more) found: the selection collapses towards the search direction and an
  // information box names the search text.
  void NotFound(TSynEditEx *Editor, bool Backwards);
  // The status line's count of the replacements a run made; nothing when it made none.
  void ReportReplaced(int Count);
  void MISearchInFilesClick();
  void MIUnicodeClick();
  // The search dialogs, created on first use and kept (TFJavaSearch.cpp).
  class TFSearch *FSearch = nullptr;
  class TFReplace *FReplace = nullptr;
  class TFGotoLine *FGotoLine = nullptr;
  class TFUnicode *FUnicode = nullptr;
  class TFGrepSearch *FGrepSearch = nullptr;
  class TFSearchAbort *FSearchAbort = nullptr;
  class TFGrepResults *FGrepResults = nullptr;
  void SetSearchLanguage();
  bool PreparePrint();
  void MIFontClick();
  // The font dialog, opened on the font that stands in for `shown` on this system (a family the
  // system lacks is shown as its substitute, in the substitute's matching style; with fixed-pitch
  // fonts only, a substitute of another pitch as the built-in editor font); ok tells whether the
  // user confirmed.
  static QFont ChooseFont(bool &ok, const QFont &shown, QWidget *owner, const QString &title, bool fixedOnly = false);
  void TBFontMouseDown(bool leftButton);

  // Commands
  void MIOpenClick();
  void MIExplorerClick();
  void MICompareClick();
  void MICloseClick();
  void MIAboutClick();
  void MIUpdateClick();
  void MIConfigurationClick();
  void MIGotoLineClick();

  // The menu items the document kinds fill run the kind's command by id and are enabled as
  // the kind says.
  void ConnectKindCommands();
  void UpdateKindCommands();
  // The class diagram's commands reach source editors through these (TFJavaBindings.cpp).
  void BindSourceEditorToDiagrams();
  void UnbindSourceEditorFromDiagrams();

  // Dock panels and tool windows (TFJavaDocking.cpp): the messages window docks at the bottom,
  // the structure window at the right. A panel is a dock area; its extent is the size of its
  // visible docked windows, 0 when it has none.
  void SetupDockSites();
  void AddToolWindow(QDockWidget *w, Qt::DockWidgetArea area);
  int DockPanelExtent(Qt::DockWidgetArea APanel) const;
  void ShowDockPanel(Qt::DockWidgetArea APanel, bool MakeVisible, QDockWidget *Client);
  void ShowDockableForm(TDockableForm *DockWindow);
  void UpdateLayoutRightDockPanel(bool SetWidthHeight);
  void MoveHSplitter(int Hoehe);
  void HSplitterMoved();
  void VSplitterMoved();
  void MIFileStructureClick();
  // The deferred start's tool windows: messages shown, structure window created and shown as
  // stored, the stored docking layout restored; then the panels laid out.
  void ShowToolWindows();
  void LayoutDockPanels();
  // At shutdown: the tool windows' settings and the docking layout.
  void SaveToolWindows();
  void SaveDocking();
  void RestoreDocking();

  // Idle time, file age, language, style and browser (TFJavaServices.cpp)
  void InstallIdleHandler();
  void AppOnIdle();
  // Replaces the background parse of the active Java editor when set (the editor's own
  // idle parse runs otherwise).
  std::function<void(TFEditForm *Editor, bool NeedsParsing)> JavaIdleParse;
  void EditorAgeTimerTimer();
  void SetLanguage();
  void SetLanguageGlobal();
  void ChangeStyle(const QString &Style);
  void CallHelp(const QString &Adresse);
  void CallApplet(const QString &Adresse);

  // Main-window language texts with their German defaults.
  QString LNGSaveAs, LNGOpenFile, LNGSearchTextNotFound, LNGReplaced, LNGReplaced1, LNGClassNotFound,
      LNGNoDefaultPrinter, LNGNoBrowser, LNGInvalidClassname, LNGBlockedInternet, LNGQuitStopped, LNGTextTab,
      LNGNewNotSaved;

  // --- menus and tool bar ---
  QMenu *MIFile = nullptr, *MINew = nullptr, *MIReopen = nullptr, *MIEdit = nullptr, *MICopyMenu = nullptr,
        *MIUML = nullptr, *MITools = nullptr, *MIWindow = nullptr, *MIHelp = nullptr;
  QAction *MINewPascal = nullptr, *MINewText = nullptr, *MINewHtml = nullptr, *MINewClass = nullptr,
          *MINewStructogram = nullptr, *MINewSequencediagram = nullptr, *MIOpen = nullptr, *MISave = nullptr,
          *MISaveAs = nullptr, *MIClose = nullptr, *MIExport = nullptr, *MIPrint = nullptr, *MIPrintSetup = nullptr,
          *MIExit = nullptr;
  QAction *MIUndo = nullptr, *MIRedo = nullptr, *MICut = nullptr, *MICopy = nullptr, *MICopyNormal = nullptr,
          *MICopyRTF = nullptr, *MICopyRtfNumbered = nullptr, *MICopyHTML = nullptr, *MICopyHTMLAsText = nullptr,
          *MICopyNumbered = nullptr, *MIPaste = nullptr, *MISearch = nullptr, *MISearchAgain = nullptr,
          *MIReplace = nullptr, *MISearchInFiles = nullptr, *MIUnindent = nullptr, *MIIndent = nullptr,
          *MIStructuredIndent = nullptr, *MICommentOnOff = nullptr, *MIGotoLine = nullptr, *MIUnicode = nullptr;
  QAction *MINewUML = nullptr, *MINewUMLClass = nullptr, *MIClassOpen = nullptr, *MIClassEditor = nullptr,
          *MINewComment = nullptr, *MINewLayout = nullptr, *MIRefresh = nullptr, *MIDiagramFromOpenFiles = nullptr,
          *MIDiagramFromFolder = nullptr, *MIUMLCreateSequencediagram = nullptr, *MISaveAsPicture = nullptr;
  QAction *MICompare = nullptr;
  QAction *MIMessages = nullptr, *MIFileStructure = nullptr, *MIExplorer = nullptr, *MIFont = nullptr,
          *MIConfiguration = nullptr, *MIMaximized = nullptr, *MICascade = nullptr, *MITileVertical = nullptr,
          *MITileHorizontal = nullptr;
  QAction *MIWebsite = nullptr, *MIUpdate = nullptr, *MIAbout = nullptr;
  QToolBar *MainToolBar = nullptr;
  QAction *TBOpen = nullptr, *TBSave = nullptr, *TBSaveAll = nullptr, *TBRedo = nullptr, *TBUndo = nullptr,
          *TBFont = nullptr, *TBDiagramFromOpenFiles = nullptr, *TBMessages = nullptr, *TBNew = nullptr,
          *TBClass = nullptr, *TBStructogram = nullptr, *TBSequence = nullptr;

  // --- the host of the documents (TFJavaHost.cpp); the other calls of the host are above ---
  bool OpenFile(const QString &Pathname) override { return Open(Pathname); }
  TFFormular *OpenDocument(int Kind, const QString &Pathname, const QString &State) override;
  int DocumentCreated(TFFormular *Form) override;
  void DocumentClosed(TFFormular *Form) override;
  void DocumentChanged(TFFormular *Form) override;
  QList<TFFormular *> Documents() override;
  TFFormular *ActiveDocument() override;
  void SetActiveDocument(TFFormular *Form) override;
  QWidget *MainWindow() override;
  QMdiArea *DocumentPanel() override;
  void RefreshMenus(TMenuRefresh When) override;
  // Refreshes the menus once after the events in the queue.
  void UpdateMenuItemsLater();
  void SetCommandEnabled(TCommand Command, bool Enabled) override;
  void TriggerCommand(TCommand Command) override;
  QString CommandShortcutText(TCommand Command) override;
  void RunCommand(TCommand Command) override;
  QString DefaultNamePrefix() override;
  void StatusMessage(const QString &Message, int Kind) override;

signals:
  // A document joined or left the list, or the active document changed.
  void DocumentsChanged();

protected:
  void changeEvent(QEvent *event) override;
  void closeEvent(QCloseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

private:
  void CreateMenus();
  void CreateToolBar();
  void DisableCommandsNotBuilt();
  void TimerTimer();
  // The shutdown; false when the user stopped it.
  bool FormCloseQuery();
  void SetDefaultInitialDir(QString &dir);
  void ApplyImages(bool dark);
  QTimer *idleTimer_ = nullptr;
  bool idleDone_ = false;
  bool IdleWorkWaiting() const;
  QAction *NewHistoryItem(const QString &path);
  void DropHistoryItem(QAction *item);
  // The reopen menu's paths into the settings.
  void WriteFileHistory();
  bool historyToWrite_ = false; // the start changed the history and stores it at its end
  // The Save As the document offers (TFFormular::SaveAsType); false for a document without one.
  bool SaveAsOfKind(TFFormular *Formular);
  // A new diagram named by its Save As: false when the name was cancelled, and the new window
  // has gone again with the one that was in front before in front again.
  bool NamedNewDiagram(TFFormular *Created, TFFormular *Previous);
  void DiagramSaveAs(TFFormular *Form, const TFFormular::TFileType &Type);
  int activeTool_ = -1;
  bool closing_ = false;
  bool opensBehind_ = false; // the start opens its files
  bool fontButtonBusy_ = false;
  bool saveAsWriteFailed_ = false; // the last Save As chose a name but could not write it
  bool saveAsCancelled_ = false;   // the last Save As dialog was cancelled
  bool keptOpenByUser_ = false;    // the user answered "Abbrechen" to a question of the shutdown
  QString caption_;                // what UpdateCaption made the caption
  bool arranging_ = false;         // the window menu arranges the documents
  // The document whose message the status line shows (none: a message of no document), and
  // the message, so that a line written since by someone else is left alone.
  QPointer<TFFormular> statusOwner_;
  QString statusShown_;
  void ForgetStatusOfOtherDocuments();
  // Arranges the documents by op, the active one staying active.
  void ArrangeDocuments(const std::function<void()> &op);
  // Suspends menu updates for the lifetime of a scope.
  friend class MenuUpdateLock;
};

// Suspends the menu updates of the main window while it lives.
class MenuUpdateLock {
public:
  explicit MenuUpdateLock(TFJava *j);
  ~MenuUpdateLock();
  MenuUpdateLock(const MenuUpdateLock &) = delete;
  MenuUpdateLock &operator=(const MenuUpdateLock &) = delete;

private:
  TFJava *j_;
};

extern TFJava *FJava;
