// The main window's document registry: queries, switching, opening by file kind, the tab bar
// and window menu, the arrangement of documents.
#include "shell/TFJava.h"

#include "document/TDocumentKinds.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"

#include "platform/FileNames.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/MessageTexts.h"
#include "shell/ShellConfig.h"
#include "document/TFFormular.h"
#include "shell/TTabBar.h"
#include "shell/Workspace.h"
#include "structogram/StructogramFromText.h"
#include "structogram/TFStructogram.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"
#include "compare/TFTextDiff.h"
#include "sequence/TFSequenceForm.h"
#include "util/widgets/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include "explorer/core/ExplorerTag.h"

namespace {

// Suppresses drawing of a window while it lives; nests.
class UpdatesLock {
public:
  explicit UpdatesLock(QWidget *w) : w_(w) { LockFormUpdate(w_); }
  ~UpdatesLock() { UnlockFormUpdate(w_); }
  UpdatesLock(const UpdatesLock &) = delete;
  UpdatesLock &operator=(const UpdatesLock &) = delete;

private:
  QWidget *w_;
};

// Pauses the file-age check while it lives: a half-opened document is not checked.
class AgeCheckPause {
public:
  explicit AgeCheckPause(QTimer *t) : t_(t), on_(t->isActive()) { t_->stop(); }
  ~AgeCheckPause() {
    if (on_)
      t_->start();
  }
  AgeCheckPause(const AgeCheckPause &) = delete;
  AgeCheckPause &operator=(const AgeCheckPause &) = delete;

private:
  QTimer *t_;
  bool on_;
};

} // namespace

// --- queries ---

void TFJava::setActiveTool(int value) { activeTool_ = value; }

TFFormular *TFJava::GibTDIFensterTyp(const QString &Pathname, const QString &Typ) {
  return ::GibTDIFensterTyp(*this, Pathname, Typ);
}

bool TFJava::FensterGeoeffnet(const QString &Pathname, TFFormular *&Formular) {
  Formular = GibTDIFenster(Pathname);
  return Formular != nullptr;
}

int TFJava::GetActiveFormTag() { return ::GetActiveFormTag(*this); }

void TFJava::ForgetDocument(TFFormular *Form) { Docs.Forget(Form); }

// --- switching ---

void TFJava::WechsleZumFenster(const QString &Pfad) {
  if (TFFormular *f = GibTDIFenster(Pfad))
    f->OpenWindow();
}

void TFJava::WechsleZumFenster(int Nr) {
  for (TFFormular *f : TDIFormsList)
    if (f->Number == Nr) {
      f->OpenWindow();
      return;
    }
}

void TFJava::WechsleZumFenster(TFFormular *Form) {
  if (Form)
    Form->OpenWindow();
}

void TFJava::WechsleFensterMitSuche(const QString &Pathname) { ShowFile(*this, Pathname); }

void TFJava::ChangeWindowWithPositioning(const QString &Pathname, int XPos, int YPos, bool) {
  WechsleFensterMitSuche(Pathname);
  if (TFEditForm *e = getActiveEditor())
    SetCaretAndShowLineNumbers(e, XPos, YPos);
}

void TFJava::Schliesse(const QString &Filename) {
  if (TFFormular *f = GibTDIFenster(Filename)) {
    f->OpenWindow();
    if (TFFormular *a = getActiveForm())
      a->Close();
  }
}

// --- opening ---

bool TFJava::Open(const QString &Filename) {
  if (Filename.isEmpty())
    return false;
  const QFileInfo info(Filename);
  // A pipe, a device or a socket has no text to show: said, not passed over in silence.
  if (info.exists() && !info.isFile() && !info.isDir()) {
    ErrorMsg(MessageTexts::Format("LNGNotAFile", {Filename}));
    return false;
  }
  if (!info.isFile())
    return false;
  if (TFFormular *f = GibTDIFenster(Filename)) {
    f->OpenWindow();
    return false;
  }
  const TDocumentKind *kind = DocumentKinds().ForFile(Filename);
  if (!kind || kind->OpensFolders)
    return false;
  TFFormular *f = OpenNewDocument(kind->Factory, Filename, QString());
  if (TFEditForm *e = SourceEditor(f))
    EditorForm = e;
  return f != nullptr;
}

// Menus, drawing and the file-age check wait until the new document stands.
TFFormular *TFJava::OpenNewDocument(const TDocumentFactory &Factory, const QString &Pathname, const QString &State) {
  if (!Factory)
    return nullptr;
  MenuUpdateLock menus(this);
  AgeCheckPause pause(EditorAgeTimer);
  UpdatesLock lock(this);
  return Factory(Pathname, State);
}

TFFormular *TFJava::OpenDocumentOfKind(const TDocumentKind &Kind, const QString &Pathname, const QString &State) {
  // A document of the path that is open already comes to the front.
  const QString path = DocumentPath(Pathname);
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == Kind.Tag && DocumentPath(f->Pathname) == path) {
      if (int i = GibTab(f->Number); i >= 0)
        myTabBar->setCurrentIndex(i);
      // Brought to the front, not only entered: the tab, the caption and the window shown agree.
      if (TFFormular *a = getSelectedTabForm())
        a->OpenWindow();
      if (Kind.RestatesOpenWindow && !State.isEmpty()) {
        QString s = State;
        f->setState(s);
      }
      return f;
    }
  if (!(Kind.OpensFolders ? QFileInfo(path).isDir() : QFileInfo(path).isFile()))
    return nullptr;
  return OpenNewDocument(Kind.Factory, Kind.OpensFolders ? path : Pathname, State);
}

TFEditForm *TFJava::OpenEditForm(const QString &Pathname, bool hidden) {
  TFFormular *previous = ActiveTDIChild;
  AgeCheckPause pause(EditorAgeTimer);
  if (!QFileInfo(Pathname).isFile())
    return nullptr;
  if (TFEditForm *e = SourceEditor(GibTDIFensterTyp(Pathname, QStringLiteral("%E%")))) {
    if (!hidden)
      e->Show();
    return e;
  }
  UpdatesLock lock(this);
  TFEditForm *e = TFEditForm::OpenInNewWindow(Pathname, QString());
  if (e && hidden) {
    e->Hide();
    ActiveTDIChild = previous;
    // Opening entered the new editor; the previous document takes its caption, menus and
    // current editor back.
    if (previous && TDIFormsList.contains(previous))
      previous->Enter();
  }
  return e;
}

void TFJava::MINewSequencediagramClick() {
  MenuUpdateLock menus(this);
  TFFormular *previous = getActiveForm();
  QPointer<TFSequenceForm> form = new TFSequenceForm(this);
  if (!Saving.NamedNewDiagram(form, previous) || !form)
    return;
  form->New();
}

TFSequenceForm *TFJava::SequenceDiagramBeside(const QString &Pathname) { return ::SequenceDiagramBeside(Pathname); }

// A diagram edited as text shows what was just written.
void TFJava::FollowSavedFile(TFFormular *Saved) {
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    if (f != Saved && TDIFormsList.contains(f) && f->Pathname == Saved->Pathname)
      DocumentKinds().FileSavedByOtherView(*f);
}

void TFJava::NeuerExplorer(const QString &Ordner, const QString &Zustand) {
  if (const TDocumentKind *kind = DocumentKinds().ByTag(TagExplorer))
    OpenDocumentOfKind(*kind, Ordner, Zustand);
}
void TFJava::NewTextDiff(TFFormular *F1, TFFormular *F2) {
  auto *diff = new TFTextDiff(this);
  // The file-age check, paused while the comparison is open, follows its setting again once the
  // window has gone.
  connect(diff, &QObject::destroyed, this, [this] {
    if (closing_)
      return;
    if (ShellConfig::CheckAge())
      EditorAgeTimer->start();
    else
      EditorAgeTimer->stop();
  });
  diff->New(F1, F2);
  SetSelectedTabAndWindow(diff->Number);
}
void TFJava::StructogramFromText(const QString &sourcecode, const QString &pathname) {
  ::StructogramFromText(sourcecode, pathname);
}

void TFJava::OpenFileList(const QStringList &files, bool setSourcepath) {
  MenuUpdateLock menus(this);
  WaitCursor cursor;
  UpdatesLock lock(this);
  for (const QString &file : files) {
    if (Open(file)) {
      RearrangeFileHistory(file);
      if (setSourcepath)
        ShellConfig::SetSourcepath(FolderOf(file));
    }
  }
}

void TFJava::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasUrls())
    event->acceptProposedAction();
}

QStringList TFJava::FilesOfDrop(const QMimeData *data, QStringList *unnamed) {
  QStringList files;
  if (!data)
    return files;
  for (const QUrl &url : data->urls()) {
    if (!url.isLocalFile())
      continue;
    // The address keeps the bytes of a name that is no UTF-8 percent-encoded; its local file
    // would name another file.
    const QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (FileNames::IsText(native))
      files.append(url.toLocalFile());
    else if (unnamed)
      unnamed->append(FileNames::Shown(native));
  }
  return files;
}

void TFJava::dropEvent(QDropEvent *event) {
  event->acceptProposedAction();
  OpenDropped(event->mimeData());
}

void TFJava::OpenDropped(const QMimeData *data) {
  QStringList unnamed;
  OpenFileList(FilesOfDrop(data, &unnamed), true);
  for (const QString &name : unnamed)
    MessageDlg(FileNames::Refusal(name), TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
}

void TFJava::SetDefaultInitialDir(QString &dir) {
  if (dir.isEmpty() || WithTrailingDelimiter(dir) == ShellConfig::TempDir()) {
    dir = ShellConfig::Sourcepath();
    if (!QFileInfo(dir).isDir())
      dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  }
}

void TFJava::MIOpenClick() {
  MenuUpdateLock menus(this);
  FileDialogRequest r;
  r.title = LNGOpenFile;
  if (TFFormular *f = getActiveForm())
    r.initialDir = FolderOf(f->Pathname);
  SetDefaultInitialDir(r.initialDir);
  r.filter = ShellConfig::OpenFilter();
  r.filterIndex = 1;
  r.multiSelect = true;
  r.parent = this;
  const FileDialogResult res = Dialogs().OpenFile(r);
  if (!res.accepted || res.files.isEmpty())
    return;
  Workspace::SetOpenDialogFilterIndex(res.filterIndex);
  ShellConfig::SetSourcepath(FolderOf(res.files.first()));
  if (TFFormular *f = getActiveForm(); f && DocumentKinds().TakeChosenFile(*f, res.files.first()))
    return;
  OpenFileList(res.files, false);
}

void TFJava::MIExplorerClick() {
  QString folder;
  if (TFFormular *f = getActiveForm())
    folder =
        QFileInfo(f->Pathname).suffix().isEmpty() && f->FormTag == TagExplorer ? f->Pathname : FolderOf(f->Pathname);
  if (folder.isEmpty() || !QFileInfo(folder).isDir())
    folder = ShellConfig::Sourcepath();
  if (!QFileInfo(folder).isDir())
    folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // Many a home folder here has no Documents folder; the explorer then starts at home.
  if (!QFileInfo(folder).isDir())
    folder = QDir::homePath();
  NeuerExplorer(folder, QString());
}

void TFJava::MICompareClick() {
  MenuUpdateLock menus(this);
  EditorAgeTimer->stop();
  // The two open texts, else the text in front beside an empty side.
  QList<TFFormular *> texts;
  for (TFFormular *f : TDIFormsList)
    if (f->TextDocument())
      texts.append(f);
  TFFormular *first = ActiveTDIChild && ActiveTDIChild->TextDocument() ? ActiveTDIChild : nullptr;
  TFFormular *second = nullptr;
  if (texts.size() == 2) {
    first = texts[0];
    second = texts[1];
  }
  for (TFFormular *f : {first, second})
    if (f && f->Modified())
      DoSave(f, false);
  NewTextDiff(first, second);
}

// --- tab bar and window menu ---

void TFJava::DocumentChanged(TFFormular *Form) { Docs.Changed(Form); }

void TFJava::myTabBarClick() {
  if (TFFormular *f = getSelectedTabForm())
    WechsleZumFenster(f);
}

void TFJava::myTabBarDblClick() {
  if (myTabBar->currentIndex() < 0)
    return;
  if (ActiveTDIChild)
    ShellConfig::SetWindowStateMaximized(!ShellConfig::WindowStateMaximized());
  if (TFFormular *f = getSelectedTabForm())
    f->OpenWindow();
}

void TFJava::myTabBarTabClosed(int index) {
  TFFormular *f = getTabForm(index);
  if (!f)
    return;
  {
    MenuUpdateLock menus(this);
    f->Close();
    ActiveTDIChild = getSelectedTabForm();
    if (ActiveTDIChild)
      ActiveTDIChild->OpenWindow();
  }
}

void TFJava::MIMaximizedClick() {
  ShellConfig::SetWindowStateMaximized(true);
  Docs.Maximize();
}

void TFJava::MICascadeClick() {
  ShellConfig::SetWindowStateMaximized(false);
  Docs.Cascade();
}

void TFJava::Tile(bool horizontal) {
  ShellConfig::SetWindowStateMaximized(false);
  Docs.Tile(horizontal);
}

void TFJava::MIMenuOpenClick(QAction *item) {
  MenuUpdateLock menus(this);
  const QString path = item->data().toString();
  {
    WaitCursor wait;
    LockFormUpdate(this);
    try {
      if (Open(path))
        RearrangeFileHistory(path);
    } catch (...) {
      UnlockFormUpdate(this);
      throw;
    }
    UnlockFormUpdate(this);
  }
  ShellConfig::SetSourcepath(ExtractFilePathEx(path));
}

void TFJava::CopySpecial(TFEditForm *Editor, const QString &Format) { Editor->CopySpecial(Format); }

void TFJava::SetCaretAndShowLineNumbers(TFEditForm *Editor, int Column, int Line) {
  if (!Editor->Editor)
    return;
  TSynEditEx *editor = Editor->Editor;
  editor->setFocus(Qt::OtherFocusReason);
  editor->setCursorPosition(qMax(0, Line - 1), qMax(0, Column - 1));
  editor->SetShowLineNumbers(true); // the numbers' own margin, not the bookmarks'
  // The line stands in the middle of the view, with its neighbours above and below it, not at an
  // edge where a scroll bar may cover half of it.
  const auto centre = [editor] {
    int line = 0, index = 0;
    editor->getCursorPosition(&line, &index);
    const long shown = editor->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
    const long row = editor->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, long(line));
    editor->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, qMax(0L, row - shown / 2));
    editor->ensureCursorVisible();
  };
  centre();
  // A window just opened still changes its size (its tab, the bars of the first document); once
  // laid out, the line is put in the middle of the view it then has.
  QTimer::singleShot(0, editor, centre);
}
