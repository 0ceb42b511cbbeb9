#pragma once
// The main window: a facade over its parts, the menus and their enabling (Menus), the document
// list with its tabs and window menu (Docs), the dock panels (Docking), the file history and
// window records (History) and saving (Saving); itself it starts and ends the program, opens
// files in their kinds and hosts the documents. One instance, FJava.
#include "document/IDocumentHost.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "shell/DocumentList.h"
#include "shell/DocumentSaving.h"
#include "shell/FileHistory.h"
#include "shell/MainDocking.h"
#include "shell/MainMenus.h"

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

  // --- the parts ---
  TDocumentList Docs{nullptr, nullptr, nullptr, this};
  TMainMenus Menus{*this};
  TMainDocking Docking{*this};
  TFileHistory History{*this};
  TDocumentSaving Saving{*this};

  // --- documents: the list's, by the names the main window gives them ---
  QList<TFFormular *> &TDIFormsList = Docs.TDIFormsList; // in order of creation; not owned
  TFFormular *&ActiveTDIChild = Docs.ActiveTDIChild;
  TFEditForm *&EditorForm = Docs.EditorForm;
  QMdiArea *&MainPanel = Docs.MainPanel; // the document panel
  TTabBar *&myTabBar = Docs.myTabBar;
  int TimerStatus = 0;              // 1 deferred start, 2 refresh the menus once
  QTimer *Timer = nullptr;          // 100 ms, one shot
  QTimer *EditorAgeTimer = nullptr; // 1000 ms, file-age check of the editors
  QTimer *SettingsTimer = nullptr;  // 3000 ms, one shot: the settings written meanwhile reach the disk
  QRecursiveMutex Lock;             // guards the structure window's copy of an outline
  // Removes every reference to a document that goes away.
  void ForgetDocument(TFFormular *Form) override;

  int ActiveTool() const override { return activeTool_; }
  TTextDocuments &TextDocuments() override { return Docs.Texts; }
  // True from the start of the shutdown on.
  bool IsClosing() const override { return closing_; }
  bool OpensBehind() const override { return opensBehind_; }
  void setActiveTool(int value); // 7 messages, 9 templates, 15 configuration, 16 structure, -1 none
  // The caption names the active document ("Velmora - " and its path), "Velmora" without one.
  void UpdateCaption();

  // Queries
  TFFormular *GibTDIFenster(const QString &Pathname) { return Docs.GibTDIFenster(Pathname); }
  TFFormular *GibTDIFensterTyp(const QString &Pathname, const QString &Typ);
  bool FensterGeoeffnet(const QString &Pathname, TFFormular *&Formular);
  TFFormular *getTabForm(int i) { return Docs.getTabForm(i); }
  TFFormular *getSelectedTabForm() override { return Docs.getSelectedTabForm(); }
  TFFormular *getActiveForm() { return Docs.getSelectedTabForm(); }
  // The one place the main window takes a document for the source editor it is: the editor's
  // own commands behind the main window's items (indenting, comments, special copies, the
  // search, the class editor's binding) run on it. None for the other kinds.
  static TFEditForm *SourceEditor(TFFormular *Form) { return TDocumentList::SourceEditor(Form); }
  TFEditForm *getActiveEditor() { return Docs.getActiveEditor(); }
  int GetActiveFormTag();
  int TDIEditFormCount() { return Docs.TDIEditFormCount(); }
  TFEditForm *TDIEditFormGet(int index) { return Docs.TDIEditFormGet(index); }
  bool HatEditoren() { return TDIEditFormCount() > 0; }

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

  // Tab bar and window menu (the document list's)
  static constexpr int FixedWindowItems = TDocumentList::FixedWindowItems;
  void AddToWindowMenuAndTabBar(int Nr, std::function<void()> NotifyEvent, TFFormular *Form) {
    Docs.AddToWindowMenuAndTabBar(Nr, std::move(NotifyEvent), Form);
  }
  void AddToTabBar(int Nr, TFFormular *Form) { Docs.AddToTabBar(Nr, Form); }
  void DeleteTab(int Nr) { Docs.DeleteTab(Nr); }
  void DeleteTabAndWindow(int Nr) { Docs.DeleteTabAndWindow(Nr); }
  void RenameTabAndWindow(int Nr, const QString &Neu) { Docs.RenameTabAndWindow(Nr, Neu); }
  int GibWindowMenueNr(int Nr) { return Docs.GibWindowMenueNr(Nr); }
  int GibTab(int Nr) { return Docs.GibTab(Nr); }
  void TabModified(int Nr, bool Modified) { Docs.TabModified(Nr, Modified); }
  void SetSelectedTabAndWindow(int Nr) { Docs.SetSelectedTabAndWindow(Nr); }
  void SetSelectedTabAndWindow(const QString &Pathname) { Docs.SetSelectedTabAndWindow(Pathname); }
  void myTabBarClick();
  void myTabBarDblClick();
  void myTabBarTabClosed(int index);
  void MIMaximizedClick();
  void MICascadeClick();
  void MITileVerticalClick() { Tile(false); }
  void MITileHorizontalClick() { Tile(true); }
  void Tile(bool horizontal);

  // Window records and file history (the history's)
  void OpenFileWithState(const QString &s) { History.OpenFileWithState(s); }
  void ReadHistory() { History.ReadHistory(); }
  void RearrangeFileHistory(const QString &NewFile) override { History.RearrangeFileHistory(NewFile); }
  void MIMenuOpenClick(QAction *item);
  QStringList HistoryFiles() const { return History.HistoryFiles(); }

  // New documents, saving and export (saving's)
  QString getFilename(const QString &Extension) override { return Saving.getFilename(Extension); }
  void MINewClick(int tag) { Saving.MINewClick(tag); } // 1 ".pas", 2 ".txt", 3 ".html"
  TFEditForm *NeuesFenster(bool Hidden) { return Saving.NeuesFenster(Hidden); }
  bool DoSave(TFFormular *Formular, bool WithBackup) override { return Saving.DoSave(Formular, WithBackup); }
  void EditorSaveAs(TFFormular *Formular, bool Hidden) { Saving.EditorSaveAs(Formular, Hidden); }
  void SBStructogramClick() { Saving.SBStructogramClick(); }
  void FixiereFenster(bool WithHidden) { Saving.FixiereFenster(WithHidden); }
  void MISaveClick() { Saving.MISaveClick(); }
  void MISaveAllClick() { Saving.MISaveAllClick(); }
  void MISaveAsClick() { Saving.MISaveAsClick(); }
  void MIExportClick() { Saving.MIExportClick(); }
  // Copies the editor's selection in one of the special formats: "RTF", "RTFNumbered", "HTML",
  // "HTMLAsText", "Numbered".
  void CopySpecial(TFEditForm *Editor, const QString &Format);
  // The editors' word for read-only files, "schreibgeschützt" until an editor's language set it.
  static QString WriteProtectedText() { return TDocumentList::WriteProtectedText(); }
  // The caret to a 1-based column and line, shown with line numbers.
  static void SetCaretAndShowLineNumbers(TFEditForm *Editor, int Column, int Line);

  // Menu enabling
  void UpdateMenuItems();
  void DisableUpdateMenuItems() { Menus.Hold(); }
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

  // The class diagram's commands reach source editors through these (TFJavaBindings.cpp).
  void BindSourceEditorToDiagrams();
  void UnbindSourceEditorFromDiagrams();

  // Dock panels and tool windows (the docking's)
  void ShowDockPanel(Qt::DockWidgetArea APanel, bool MakeVisible, QDockWidget *Client) {
    Docking.ShowDockPanel(APanel, MakeVisible, Client);
  }
  void ShowDockableForm(TDockableForm *DockWindow) { Docking.ShowDockableForm(DockWindow); }
  void UpdateLayoutRightDockPanel(bool SetWidthHeight) { Docking.UpdateLayoutRightDockPanel(SetWidthHeight); }
  void MoveHSplitter(int Hoehe) { Docking.MoveHSplitter(Hoehe); }
  void MIFileStructureClick() { Docking.MIFileStructureClick(); }
  void SaveDocking() { Docking.SaveDocking(); }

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
      LNGNoDefaultPrinter, LNGNoBrowser, LNGInvalidClassname, LNGBlockedInternet, LNGQuitStopped, LNGNewNotSaved;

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
  void TimerTimer();
  // The shutdown; false when the user stopped it.
  bool FormCloseQuery();
  void SetDefaultInitialDir(QString &dir);
  QTimer *idleTimer_ = nullptr;
  bool idleDone_ = false;
  bool IdleWorkWaiting() const;
  int activeTool_ = -1;
  bool closing_ = false;
  bool opensBehind_ = false; // the start opens its files
  bool fontButtonBusy_ = false;
  QString caption_; // what UpdateCaption made the caption
  // The document whose message the status line shows (none: a message of no document), and
  // the message, so that a line written since by someone else is left alone.
  QPointer<TFFormular> statusOwner_;
  QString statusShown_;
  void ForgetStatusOfOtherDocuments();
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
