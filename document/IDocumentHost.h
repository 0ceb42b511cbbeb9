#pragma once
// What documents ask of the window that holds them: their place in the document list (from
// which the main window keeps its tabs, window menu and caption), saving, the file history,
// search, status messages, commands by id and the entries of the other document kinds. The
// main window implements it; documents see only this interface.
#include "document/TCommand.h"

#include <QList>
#include <QString>

class QMdiArea;
class QWidget;
class TFFormular;
class TTextDocuments;

class IDocumentHost {
public:
  virtual ~IDocumentHost() = default;

  // --- the document list ---
  // A new document joins the list and becomes the active one; its window number is the next
  // of the run (numbers are never reused).
  virtual int DocumentCreated(TFFormular *Form) = 0;
  // Removes every reference to a document that goes away.
  virtual void ForgetDocument(TFFormular *Form) = 0;
  // A closing document leaves the list, its tab and window-menu entry; the selected tab's
  // document becomes the active one.
  virtual void DocumentClosed(TFFormular *Form) = 0;
  // The document's path, modified mark or place in the tabs (TFFormular::InTabs) changed: its
  // tab, window-menu entry and the caption follow what the document now says.
  virtual void DocumentChanged(TFFormular *Form) = 0;
  virtual QList<TFFormular *> Documents() = 0;
  virtual TFFormular *ActiveDocument() = 0;
  // The document becomes the active one, its tab the selected one and its path the caption; no
  // tool window stays active beside it.
  virtual void SetActiveDocument(TFFormular *Form) = 0;
  virtual TFFormular *getSelectedTabForm() = 0;
  // Opens a file in the document kind its extension names, or brings its open document to the
  // front; true only when a new document opened.
  virtual bool OpenFile(const QString &Pathname) = 0;
  // Opens a file (a folder for a kind of folders) in a document of the kind with the tag
  // (a TDocumentKind's Tag) whatever its extension; the kind's open document of the path
  // comes to the front instead. None when it is not there or did not open.
  virtual TFFormular *OpenDocument(int Kind, const QString &Pathname, const QString &State) = 0;
  // True from the start of the shutdown on.
  virtual bool IsClosing() const = 0;
  // True while the start opens the last session's and the command line's files: a document
  // opened now is behind the others and may build its window when it first comes to the front.
  virtual bool OpensBehind() const { return false; }
  // The main window's active tool window (7 messages, 16 structure ...), -1 for none.
  virtual int ActiveTool() const = 0;
  // The text documents of the open files, one per file, which the views of a file share.
  virtual TTextDocuments &TextDocuments() = 0;

  // --- the window itself ---
  virtual QWidget *MainWindow() = 0;
  virtual QMdiArea *DocumentPanel() = 0;
  // The window menu, tool bar and tab colours follow the active document: now, once after the
  // events in the queue, or not while held (the last release of as many holds refreshes once).
  enum class TMenuRefresh { Now, Later, Hold, Release };
  virtual void RefreshMenus(TMenuRefresh When) = 0;

  // --- commands by id ---
  virtual void SetCommandEnabled(TCommand Command, bool Enabled) = 0;
  // Runs the command as its menu item would; nothing when the item is disabled.
  virtual void TriggerCommand(TCommand Command) = 0;
  // The command's first shortcut in the program's key names, empty when it has none.
  virtual QString CommandShortcutText(TCommand Command) = 0;
  // Runs the command even when its menu item is disabled: the font dialog and Save As of the
  // active document, which a document's own menu offers whatever the main menu shows.
  virtual void RunCommand(TCommand Command) = 0;

  // --- saving and history ---
  // False when the document's own file could not be written.
  virtual bool DoSave(TFFormular *Formular, bool WithBackup) = 0;
  virtual void RearrangeFileHistory(const QString &NewFile) = 0;

  // --- default names of new documents ---
  // The word generated names begin with, the configuration's word for a file ("Datei"); empty
  // while there is no configuration, when no name counts as a default name.
  virtual QString DefaultNamePrefix() = 0;
  // The first default name with the extension (".jsg") that no open document and no file has;
  // empty where there is no main window to name documents.
  virtual QString getFilename(const QString &Extension) { return QString(); }

  // --- status messages ---
  virtual void StatusMessage(const QString &Message, int Kind) = 0;

  // --- search ---
  // The main window's search in a text control of the document: its search or replace dialog,
  // or the last search again without a dialog.
  enum class TSearchStep { Search, Replace, Again };
  virtual void SearchText(QWidget *TextControl, TSearchStep Step) = 0;
};

// The host of the documents, never null: outside the program (a window shown alone, a document
// opened headless) it is a host that does nothing. Not owned.
IDocumentHost *DocumentHost();
// Null puts the host that does nothing back.
void SetDocumentHost(IDocumentHost *host);

// Questions over the host's documents that need no call of their own.
// The first of the host's documents with the form type ("%E%") and the path, or none.
TFFormular *GibTDIFensterTyp(IDocumentHost &Host, const QString &Pathname, const QString &Typ);
inline TFFormular *GibTDIFensterTyp(const QString &Pathname, const QString &Typ) {
  return GibTDIFensterTyp(*DocumentHost(), Pathname, Typ);
}
// The file in front: its open document (of any kind), else the file opened in the kind of its
// extension and put at the top of the file history. False when it was not opened now.
bool ShowFile(IDocumentHost &Host, const QString &Pathname);
inline bool ShowFile(const QString &Pathname) { return ShowFile(*DocumentHost(), Pathname); }
// The active tool window when one is active, else the active document's FormTag, else -1.
int GetActiveFormTag(IDocumentHost &Host);
inline int GetActiveFormTag() { return GetActiveFormTag(*DocumentHost()); }

// Holds the host's menu refreshes while it lives (a command that opens or makes several
// documents); they follow once at the end.
class THeldMenuUpdates {
public:
  THeldMenuUpdates() : host_(DocumentHost()) { host_->RefreshMenus(IDocumentHost::TMenuRefresh::Hold); }
  ~THeldMenuUpdates() { host_->RefreshMenus(IDocumentHost::TMenuRefresh::Release); }
  THeldMenuUpdates(const THeldMenuUpdates &) = delete;
  THeldMenuUpdates &operator=(const THeldMenuUpdates &) = delete;

private:
  IDocumentHost *host_;
};
