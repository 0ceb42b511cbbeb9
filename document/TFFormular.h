#pragma once
// The base of every document window. A document lives as a tab inside the main window's
// document panel; the main window drives every kind through the virtual operations below
// without knowing the kind.
#include "document/base/TDocument.h"

#include <QDateTime>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class QMdiSubWindow;
class StringList;
class TFFormular;
class TTextDocument;

// The path of the document a view shows, read and written through the view: a view keeps no
// path of its own.
class TViewPathname {
public:
  explicit TViewPathname(const TFFormular &view) : view_(view) {}
  TViewPathname(const TViewPathname &) = delete;
  TViewPathname &operator=(const TViewPathname &other) { return *this = other.Get(); }
  TViewPathname &operator=(const QString &path);
  operator const QString &() const { return Get(); }
  const QString &Get() const;
  bool isEmpty() const { return Get().isEmpty(); }
  void clear() { *this = QString(); }
  bool startsWith(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const {
    return Get().startsWith(s, cs);
  }
  bool endsWith(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return Get().endsWith(s, cs); }
  bool contains(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return Get().contains(s, cs); }
  int compare(const QString &s, Qt::CaseSensitivity cs = Qt::CaseSensitive) const { return Get().compare(s, cs); }
  QString toLower() const { return Get().toLower(); }
  std::string toStdString() const { return Get().toStdString(); }
  friend bool operator==(const TViewPathname &a, const TViewPathname &b) { return a.Get() == b.Get(); }
  friend bool operator==(const TViewPathname &a, const QString &b) { return a.Get() == b; }
  friend bool operator==(const QString &a, const TViewPathname &b) { return a == b.Get(); }
  friend bool operator!=(const TViewPathname &a, const TViewPathname &b) { return a.Get() != b.Get(); }
  friend bool operator!=(const TViewPathname &a, const QString &b) { return a.Get() != b; }
  friend bool operator!=(const QString &a, const TViewPathname &b) { return a != b.Get(); }
  friend QString operator+(const TViewPathname &a, const QString &b) { return a.Get() + b; }
  friend QString operator+(const QString &a, const TViewPathname &b) { return a + b.Get(); }
  friend QString operator+(const TViewPathname &a, QChar b) { return a.Get() + b; }
  friend QString operator+(QChar a, const TViewPathname &b) { return a + b.Get(); }
  friend QString operator+(const TViewPathname &a, const char *b) { return a.Get() + QString::fromUtf8(b); }
  friend QString operator+(const char *a, const TViewPathname &b) { return QString::fromUtf8(a) + b.Get(); }

private:
  const TFFormular &view_;
};

// What a close handler decides about the closing window.
enum class TCloseAction { caNone, caHide, caFree, caMinimize };

// Window states of a document inside the document panel (0 normal, 1 minimized, 2 maximized).
enum class TDocWindowState { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

// The data object of one tab of the main window's tab bar; the tab bar owns it.
class TTabObject {
public:
  TTabObject(const QString &aPath, int aNr, TFFormular *aForm) : path(aPath), Nr(aNr), Form(aForm) {}
  QString path;
  int Nr;
  TFFormular *Form;
};

class TFFormular : public QWidget {
  Q_OBJECT
public:
  // Joins the host's document list and becomes its active document. The owner is the main window.
  explicit TFFormular(QWidget *AOwner = nullptr);
  ~TFFormular() override;

  int Number = 0; // window number; unique within a run, never reused
  // The path of the document the view shows: its file (the folder of an explorer).
  TViewPathname Pathname{*this};
  TFFormular *Partner = nullptr;
  bool AlreadySavedAs = false; // set once the close query has saved the document
  int FormTag = 0;             // document kind, 0 until the kind sets it
  bool Lockenter = false;      // set when the document starts to close
  int FrameType = 0;           // Java frame kind of a source file; 0 = not determined
  // The questions of MayWriteOverFile and of the file-age check (see TWatchedFile).
  static QString &LNGFileChangedOnDisk, &LNGFileDeletedOnDisk, &LNGReloadChanged, &LNGReloadLosesEdits,
      &LNGFileDeletedKept, &LNGCloseLosesEdits;
  // The title of the export dialogs, "Exportieren nach".
  static QString LNGExportTo;
  // The folder of new documents: the source folder, made when it is missing, or the home folder
  // when it cannot be made; always absolute, so dialogs propose whole paths.
  static QString NewDocumentFolder();
  // The start folder of a file dialog: the proposed name's folder, else NewDocumentFolder.
  static QString DialogStartFolder(const QString &Proposed);

  // Set when the user chose, as the document or the program closed, to give its changes up
  // rather than write them: the document counts as saved for that close. The main window
  // marks it modified again when the program stays open after all.
  bool ChangesGivenUp = false;

  bool Modified() const { return GetModified(); }
  void setModified(bool aModified) { SetModified(aModified); }

  // --- operations through which the main window drives documents ---
  // The close handler: leaves the main window; sets aAction to caFree (the form frees itself).
  virtual void FormClose(TCloseAction &aAction);
  // The close query of the kind; the base allows closing.
  virtual void FormCloseQuery(bool &CanClose);
  virtual void ReleaseWindow(bool aFree);
  void MIReleaseWindowClick() {}
  virtual void Save(bool MitBackup);
  virtual void Print();
  // Reads and removes the window part "W...)" of a state string.
  virtual void setState(QString &s);
  virtual void SetFont(const QFont &aFont);
  virtual QFont GetFont();
  virtual void SetFontSize(int Delta);
  // The confirmed settings reach the document's window, as its kind says.
  void SetOptions();
  virtual void GotoLine(int i);
  virtual QString GetSaveAsName();
  virtual QString getFormType(); // "%E%", "%U%", "%D%", "%X%", "%S%", "%Q%"
  virtual QString getState();    // "W" Left ")" Top ")" Width ")" Height ")" state ")"
  // Shows the document, joining menu and tab bar when it was not visible, and enters it.
  void OpenWindow();
  // Makes the document the active one.
  virtual void Enter();
  // Disables the main window's undo, redo and special copy commands.
  virtual void UpdateState();
  virtual void SetLanguage();
  // Adds the names of the classes the document knows to SL, as its kind says.
  void CollectClasses(StringList *SL);
  virtual void SetModified(bool aModified);
  bool GetModified() const;
  virtual void ChangeStyle();
  // The text document the window is a view of, with its text, encoding and line break as they
  // stand, shown or not; none for the kinds without text.
  virtual TTextDocument *TextDocument() { return nullptr; }
  // The document the window is a view of: its path, modified mark and disk age. Never none: a
  // kind that gives the view no document of its own has a plain one that names its file.
  TDocument *ShownDocument() const { return shown_; }

  // --- what the main window asks of every document instead of knowing its kind ---
  // Puts the keyboard into the document's text; the base has none.
  virtual void FocusText();
  // What only some kinds answer (the file type of Save As, the outline's files, the export,
  // a file chosen in Open, ...) their registration says (TDocumentKind, TViewCommand).

  // What the document knows of its file on disk.
  TWatchedFile &WatchedFile() const { return shown_->DiskFile; }
  // Takes the time of Pathname's file, after the document read or wrote it.
  void NoteDiskAge();
  // Another window has just written the document's file, as the user agreed: the document reads
  // it at once, without the file-age question, and holds no unsaved edits then. False when it
  // cannot read it.
  bool TakeWrittenFile();
  // The file-age check, run by the main window's timer for every document whose window is shown
  // (see TWatchedFile::Check); not while the user holds a mouse button or a dialog is open.
  void CheckAge();
  // Before a save writes over Pathname: asks whether to write over a change made outside (see
  // TWatchedFile::MayWriteOver). While the document or the program closes, No gives the changes
  // up and Cancel keeps the document open.
  bool MayWriteOverFile();
  // In its own close query or in the program's shutdown.
  bool ClosingDown() const;
  // No to a question at closing: the changes go, the close goes on.
  void GiveUpChanges();

  // True when the document still carries a generated default name such as "Datei3.pas" and has
  // not read or written a file of that name.
  bool DefaultFilename() const;
  // Places the document into the main window's document panel, filling it without a border.
  void ToMainPanel();
  QWidget *myActiveControl();
  void SetActiveControl(QWidget *aControl);
  // A click into the document: enters it unless it is the active document already.
  void FormMouseActivate();
  // The document the user works in: the main window's active document; shown alone, a window
  // always is.
  bool InFront() const;

  // Runs the close query and the close handler; true when the document closed.
  bool Close();

  // A document opened behind others at the start has its window in the tab bar and its view
  // still to be made: the view is made when the window is first shown or placed.
  bool ViewDeferred() const { return viewDeferred_; }

  // The document's frame inside the document panel, or none before ToMainPanel.
  QMdiSubWindow *Frame() const { return frame_; }
  bool HasParent() const { return frame_ != nullptr; }
  // Geometry of the document window in document-panel coordinates.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight);
  TDocWindowState WindowState() const;
  void SetWindowState(TDocWindowState aState);
  // Border and border icons of the frame: none (maximized look) or sizeable with system menu
  // and maximize button (cascaded and tiled look).
  void SetSizeableBorder(bool sizeable);
  bool DocVisible() const;
  // Shows the document and puts it back into the tab bar and window menu; hiding takes it out.
  void ShowDoc();
  void HideDoc();
  // The document has its tab and window-menu entry: from when its kind gave it its content (or
  // showed it again) until it hides or closes. The main window keeps the tab from this, the
  // path and the modified mark.
  bool InTabs() const { return inTabs_; }
  // The path, the modified mark or InTabs changed: the main window's tab, window-menu entry and
  // caption follow.
  void NotifyChanged();
  void SetCaption(const QString &aCaption);

protected:
  // The view shows doc from now on (not owned; it outlives the view or is set again before it
  // goes): the path, the modified mark and the disk age are doc's, and the main window's tab
  // follows its mark.
  void SetShownDocument(TDocument *doc);

  // The kind has given the document its content: it joins the tab bar and window menu (or, in
  // them already, its entry follows its path).
  void JoinTabs();

  // The view of a document opened behind others waits until it is shown (see ViewDeferred).
  void DeferView() { viewDeferred_ = true; }
  // The kind makes the deferred view: its controls, its frame in the document panel.
  virtual void MakeView();
  // Makes a deferred view now; nothing when the view is there.
  void MakeDeferredView();

  // Hooks of the file-age check. The kind reads Pathname again into its window (false: it
  // cannot, or the file was refused and said so); whether its file is watched; how it answers
  // the check (the base: asks only where there are unsaved edits, whether to read the file again).
  virtual bool ReloadFromDisk();
  virtual bool WatchesDiskAge() const;
  virtual TReloadHooks ReloadHooks();

private:
  // The frame, or the document itself without one.
  const QWidget *Placed() const;
  // The document of a kind that gives the view none of its own.
  TDocument ownDocument_;
  TDocument *shown_ = &ownDocument_;
  QMetaObject::Connection markConnection_, goingConnection_;
  bool checkingAge_ = false;
  QMdiSubWindow *frame_ = nullptr;
  bool closing_ = false;
  bool inCloseQuery_ = false;
  bool viewDeferred_ = false;
  bool inTabs_ = false;
  void SetInTabs(bool aInTabs);
};

// The default-name test on a path: the file name, upper-cased, is lngFile (upper-cased), a
// number above 0 and optionally an extension ("DATEI12", "Datei3.pas").
bool IsDefaultFilename(const QString &path, const QString &lngFile);
