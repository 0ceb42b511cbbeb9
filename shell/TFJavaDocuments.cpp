// The main window's document registry: queries, switching, opening by file kind, the tab bar
// and window menu, the arrangement of documents.
#include "shell/TFJava.h"

#include "document/TDocumentKinds.h"
#include "editor/TFEditForm.h"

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

TFFormular *TFJava::GibTDIFenster(const QString &Pathname) {
  for (TFFormular *f : TDIFormsList)
    if (f->Pathname == Pathname)
      return f;
  return nullptr;
}

TFFormular *TFJava::GibTDIFensterTyp(const QString &Pathname, const QString &Typ) {
  return ::GibTDIFensterTyp(*this, Pathname, Typ);
}

bool TFJava::FensterGeoeffnet(const QString &Pathname, TFFormular *&Formular) {
  Formular = GibTDIFenster(Pathname);
  return Formular != nullptr;
}

TFFormular *TFJava::getTabForm(int i) {
  TTabObject *o = myTabBar ? myTabBar->Data(i) : nullptr;
  return o ? o->Form : nullptr;
}

TFFormular *TFJava::getSelectedTabForm() { return myTabBar ? getTabForm(myTabBar->currentIndex()) : nullptr; }
TFFormular *TFJava::getActiveForm() { return getSelectedTabForm(); }

// The one place the main window takes a document for the source editor it is: the editor's own
// commands behind the main window's items (indenting, comments, special copies, the search, the
// class editor's binding) run on it.
TFEditForm *TFJava::SourceEditor(TFFormular *Form) { return qobject_cast<TFEditForm *>(Form); }

TFEditForm *TFJava::getActiveEditor() {
  TFFormular *f = getActiveForm();
  if (!f)
    return nullptr;
  if (f->FormTag == TFFormular::TagEditor)
    return SourceEditor(f);
  if (f->FormTag == TFFormular::TagUML && f->Partner)
    return SourceEditor(f->Partner);
  return nullptr;
}

int TFJava::GetActiveFormTag() { return ::GetActiveFormTag(*this); }

int TFJava::TDIEditFormCount() {
  int n = 0;
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == TFFormular::TagEditor)
      ++n;
  return n;
}

TFEditForm *TFJava::TDIEditFormGet(int index) {
  int n = 0;
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == TFFormular::TagEditor) {
      if (n == index)
        return SourceEditor(f);
      ++n;
    }
  return nullptr;
}

bool TFJava::HatEditoren() { return TDIEditFormCount() > 0; }

void TFJava::ForgetDocument(TFFormular *Form) {
  if (GibTab(Form->Number) >= 0 || GibWindowMenueNr(Form->Number) >= 0)
    DeleteTabAndWindow(Form->Number);
  TDIFormsList.removeAll(Form);
  if (ActiveTDIChild == Form)
    ActiveTDIChild = getSelectedTabForm();
  if (EditorForm && EditorForm == Form)
    EditorForm = nullptr;
}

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
  const QString path = QDir::cleanPath(Pathname);
  for (TFFormular *f : TDIFormsList)
    if (f->FormTag == Kind.Tag && QDir::cleanPath(f->Pathname) == path) {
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
  if (!NamedNewDiagram(form, previous) || !form)
    return;
  form->New();
}

TFSequenceForm *TFJava::SequenceDiagramBeside(const QString &Pathname) { return ::SequenceDiagramBeside(Pathname); }

// A diagram edited as text shows what was just written.
void TFJava::FollowSavedFile(TFFormular *Saved) {
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    if (f != Saved && TDIFormsList.contains(f) && f->Pathname == Saved->Pathname)
      f->FileSavedByOtherView();
}

void TFJava::NeuerExplorer(const QString &Ordner, const QString &Zustand) {
  if (const TDocumentKind *kind = DocumentKinds().ByTag(TFFormular::TagExplorer))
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
  if (TFFormular *f = getActiveForm(); f && f->TakeChosenFile(res.files.first()))
    return;
  OpenFileList(res.files, false);
}

void TFJava::MIExplorerClick() {
  QString folder;
  if (TFFormular *f = getActiveForm())
    folder = QFileInfo(f->Pathname).suffix().isEmpty() && f->FormTag == TFFormular::TagExplorer ? f->Pathname
                                                                                                : FolderOf(f->Pathname);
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
    if (f->HasText())
      texts.append(f);
  TFFormular *first = ActiveTDIChild && ActiveTDIChild->HasText() ? ActiveTDIChild : nullptr;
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

void TFJava::DocumentChanged(TFFormular *Form) {
  if (!Form || !myTabBar)
    return;
  const int Nr = Form->Number;
  if (!Form->InTabs()) {
    if (GibTab(Nr) >= 0 || GibWindowMenueNr(Nr) >= 0)
      DeleteTabAndWindow(Nr);
    return;
  }
  int i = GibTab(Nr);
  if (i < 0) {
    QPointer<TFFormular> form(Form);
    AddToWindowMenuAndTabBar(
        Nr,
        [form] {
          if (form)
            form->OpenWindow();
        },
        Form);
    i = GibTab(Nr);
  } else if (myTabBar->Data(i)->path != Form->Pathname) {
    RenameTabAndWindow(Nr, Form->Pathname);
  }
  if (i >= 0 && myTabBar->TabIsModified(i) != Form->GetModified())
    TabModified(Nr, Form->GetModified());
}

void TFJava::AddToWindowMenuAndTabBar(int Nr, std::function<void()> NotifyEvent, TFFormular *Form) {
  if (!Form || GibTab(Nr) >= 0)
    return; // one entry and one tab per document
  auto *item = new QAction(WindowEntryCaption(myTabBar->count() + 1, Form, Form->Pathname), this);
  item->setData(Nr);
  item->setCheckable(true);
  item->setChecked(true);
  connect(item, &QAction::triggered, this, [NotifyEvent] {
    if (NotifyEvent)
      NotifyEvent();
  });
  MIWindow->addAction(item);
  AddToTabBar(Nr, Form);
  myTabBarColorize();
  UpdateCaption();
}

void TFJava::AddToTabBar(int Nr, TFFormular *Form) {
  QString caption = TabCaptionOf(Form->Pathname);
  if (IsReadOnlyFile(Form->Pathname))
    caption += QStringLiteral(" (") + WriteProtectedText() + u')';
  myTabBar->AddTab(caption + TextTabMark(Form, Form->Pathname), new TTabObject(Form->Pathname, Nr, Form));
  RetitleTabs(Form->Pathname);
}

QString TFJava::TextTabMark(const TFFormular *Form, const QString &Pathname, const TFFormular *Leaving) const {
  if (Form->FormTag == TFFormular::TagEditor)
    for (const TFFormular *f : TDIFormsList)
      if (f != Form && f != Leaving && f->FormTag != TFFormular::TagEditor && f->Pathname == Pathname)
        return QStringLiteral(" (") + LNGTextTab + u')';
  return QString();
}

void TFJava::RetitleTabs(const QString &Pathname, const TFFormular *Leaving) {
  if (!myTabBar)
    return;
  const QString mark = QStringLiteral(" (") + LNGTextTab + u')';
  for (int i = 0; i < myTabBar->count(); ++i)
    if (TTabObject *o = myTabBar->Data(i); o && o->Form && o->Form != Leaving && o->path == Pathname) {
      QString caption = myTabBar->tabText(i);
      if (caption.endsWith(mark))
        caption.chop(mark.size());
      caption += TextTabMark(o->Form, o->path, Leaving);
      if (caption != myTabBar->tabText(i))
        myTabBar->setTabText(i, caption);
      // The window menu tells the two apart as the tabs do.
      if (const int pos = GibWindowMenueNr(o->Nr); pos >= 0)
        MIWindow->actions()[pos]->setText(WindowEntryCaption(pos - FixedWindowItems + 1, o->Form, o->path, Leaving));
    }
}

QString TFJava::WindowEntryCaption(int k, const TFFormular *Form, const QString &Pathname,
                                   const TFFormular *Leaving) const {
  return QStringLiteral("&") + QString::number(k) + u' ' + Pathname + TextTabMark(Form, Pathname, Leaving);
}

void TFJava::DeleteTab(int Nr) {
  const int i = GibTab(Nr);
  if (i < 0)
    return;
  const QString path = myTabBar->Data(i)->path;
  const TFFormular *leaving = myTabBar->Data(i)->Form;
  myTabBar->DeleteTab(i);
  RetitleTabs(path, leaving);
}

void TFJava::DeleteTabAndWindow(int Nr) {
  const int pos = GibWindowMenueNr(Nr);
  if (pos >= 0) {
    const QList<QAction *> items = MIWindow->actions();
    for (int k = pos + 1; k < items.size(); ++k) {
      const QString old = items[k]->text();
      const int blank = old.indexOf(u' ');
      items[k]->setText(QStringLiteral("&") + QString::number(k - FixedWindowItems) +
                        (blank >= 0 ? old.mid(blank) : QString()));
    }
    QAction *gone = items[pos];
    MIWindow->removeAction(gone);
    gone->deleteLater();
  }
  DeleteTab(Nr);
  myTabBarColorize();
}

void TFJava::RenameTabAndWindow(int Nr, const QString &Neu) {
  const int pos = GibWindowMenueNr(Nr);
  const int i = GibTab(Nr);
  if (pos >= 0)
    MIWindow->actions()[pos]->setText(i >= 0 && myTabBar->Data(i)->Form
                                          ? WindowEntryCaption(pos - FixedWindowItems + 1, myTabBar->Data(i)->Form, Neu)
                                          : QStringLiteral("&") + QString::number(pos - FixedWindowItems + 1) + u' ' +
                                                Neu);
  if (i >= 0) {
    TTabObject *o = myTabBar->Data(i);
    const QString old = o->path;
    o->path = Neu;
    myTabBar->setTabText(i, TabCaptionOf(Neu) + (o->Form ? TextTabMark(o->Form, Neu) : QString()));
    RetitleTabs(old);
    RetitleTabs(Neu);
  }
  myTabBar->update();
  // Another folder changes which tabs stand out.
  myTabBarColorize();
  UpdateCaption();
}

int TFJava::GibWindowMenueNr(int Nr) {
  if (!MIWindow)
    return -1;
  const QList<QAction *> items = MIWindow->actions();
  for (int k = 9; k < items.size(); ++k)
    if (!items[k]->isSeparator() && items[k]->data().isValid() && items[k]->data().toInt() == Nr)
      return k;
  return -1;
}

int TFJava::GibTab(int Nr) {
  if (!myTabBar)
    return -1;
  for (int i = 0; i < myTabBar->count(); ++i)
    if (TTabObject *o = myTabBar->Data(i); o && o->Nr == Nr)
      return i;
  return -1;
}

void TFJava::TabModified(int Nr, bool Modified) {
  const int i = GibTab(Nr);
  if (i < 0)
    return;
  myTabBar->SetTabModified(i, Modified);
  if (Modified) {
    MISave->setEnabled(true);
    TBSave->setEnabled(true);
  }
}

void TFJava::SetSelectedTabAndWindow(int Nr) {
  const int i = GibTab(Nr);
  if (i >= 0 && myTabBar->currentIndex() != i) {
    QSignalBlocker block(myTabBar);
    myTabBar->setCurrentIndex(i);
  }
  const QList<QAction *> items = MIWindow->actions();
  for (int k = FixedWindowItems; k < items.size(); ++k)
    items[k]->setChecked(items[k]->data().toInt() == Nr);
  myTabBarColorize();
}

void TFJava::SetSelectedTabAndWindow(const QString &Pathname) {
  for (int i = 0; i < myTabBar->count(); ++i)
    if (TTabObject *o = myTabBar->Data(i); o && o->Form && o->Form->Pathname == Pathname) {
      SetSelectedTabAndWindow(o->Nr);
      return;
    }
}

QColor TFJava::OtherFolderColor() { return QColor(0xFF, 0xFF, 0xCF); } // $00CFFFFF

void TFJava::myTabBarColorize() {
  if (!myTabBar)
    return;
  TFFormular *reference = getSelectedTabForm();
  if (!reference && TDIFormsList.size() >= 2)
    reference = TDIFormsList[1];
  if (!reference)
    return;
  const QPalette p = QApplication::palette();
  const QColor base = p.color(QPalette::Base);
  const auto plain = [](TFFormular *f) { return f && (f->FormTag >= 4 && f->FormTag <= 6); };
  const QString refFolder = FolderOf(reference->Pathname);
  for (int i = 0; i < myTabBar->count(); ++i) {
    TTabObject *o = myTabBar->Data(i);
    const bool other = o && FolderOf(o->path) != refFolder && !plain(reference) && !plain(o->Form);
    myTabBar->SetTabColor(i, other ? OtherFolderColor() : base);
  }
  if (myTabBar->currentIndex() >= 0)
    myTabBar->SetTabColor(myTabBar->currentIndex(), p.color(QPalette::Highlight).lighter(160));
}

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

void TFJava::ArrangeDocuments(const std::function<void()> &op) {
  // Each frame that is shown again activates itself in the panel; none of them is entered, and
  // the document that was active comes to the front again at the end.
  const QPointer<TFFormular> active = getSelectedTabForm();
  arranging_ = true;
  try {
    op();
  } catch (...) {
    arranging_ = false;
    throw;
  }
  arranging_ = false;
  if (active && TDIFormsList.contains(active)) {
    if (active->Frame())
      MainPanel->setActiveSubWindow(active->Frame());
    if (ActiveTDIChild != active || getSelectedTabForm() != active)
      active->OpenWindow();
  }
}

void TFJava::MIMaximizedClick() {
  ShellConfig::SetWindowStateMaximized(true);
  ArrangeDocuments([this] {
    for (int i = 0; i < myTabBar->count(); ++i)
      if (TFFormular *f = getTabForm(i)) {
        f->SetSizeableBorder(false);
        f->SetWindowState(TDocWindowState::wsMaximized);
      }
  });
}

void TFJava::MICascadeClick() {
  ShellConfig::SetWindowStateMaximized(false);
  ArrangeDocuments([this] {
    const int W = MainPanel->viewport()->width(), H = MainPanel->viewport()->height();
    int step = 30;
    for (int i = 0; i < myTabBar->count(); ++i) {
      TFFormular *f = getTabForm(i);
      if (!f)
        continue;
      f->SetWindowState(TDocWindowState::wsNormal);
      f->SetSizeableBorder(true);
      if (i == 0 && f->Frame()) {
        // The step is the height of the first document's title bar.
        QApplication::processEvents(); // the new border is laid out
        const QRect outer = f->Frame()->geometry();
        const QRect inner = f->geometry();
        const int border = qMax((outer.width() - inner.width()) / 2, 8);
        step = qMax(outer.height() - inner.height() - border, 30);
      }
      f->SetBounds(i * step, i * step, W * 3 / 4, H * 2 / 3);
    }
  });
}

void TFJava::MITileVerticalClick() { Tile(false); }
void TFJava::MITileHorizontalClick() { Tile(true); }

QList<QRect> TFJava::TileRects(int n, int W, int H, bool horizontal) {
  // Rectangles as left, top, right, bottom, the right and bottom edge excluded.
  const auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr - 1, b - 1)); };
  const int w2 = W / 2, w3 = W / 3, h2 = H / 2, h3 = H / 3;
  switch (qBound(0, n, 9)) {
  case 1:
    return {r(0, 0, W, H)};
  case 2:
    if (horizontal)
      return {r(0, 0, W, h2), r(0, h2, W, H)};
    return {r(0, 0, w2, H), r(w2, 0, W, H)};
  case 3:
    if (horizontal)
      return {r(0, 0, W, h3), r(0, h3, W, 2 * h3), r(0, 2 * h3, W, H)};
    return {r(0, 0, w3, H), r(w3, 0, 2 * w3, H), r(2 * w3, 0, W, H)};
  case 4:
    return {r(0, 0, w2, h2), r(w2, 0, W, h2), r(0, h2, w2, H), r(w2, h2, W, H)};
  case 5:
    return {r(0, 0, w2, h2), r(0, h2, w2, H), r(w2, 0, W, h3), r(w2, h3, W, 2 * h3), r(w2, 2 * h3, W, H)};
  case 6:
    return {r(0, 0, w2, h3), r(0, h3, w2, 2 * h3), r(0, 2 * h3, w2, H),
            r(w2, 0, W, h3), r(w2, h3, W, 2 * h3), r(w2, 2 * h3, W, H)};
  case 7:
    return {r(0, 0, w3, h2),     r(0, h2, w3, H),          r(w3, 0, 2 * w3, h2),   r(w3, h2, 2 * w3, H),
            r(2 * w3, 0, W, h3), r(2 * w3, h3, W, 2 * h3), r(2 * w3, 2 * h3, W, H)};
  case 8: {
    const int q = W / 4;
    return {r(0, 0, q, h2), r(q, 0, 2 * q, h2), r(2 * q, 0, 3 * q, h2), r(3 * q, 0, W, h2),
            r(0, h2, q, H), r(q, h2, 2 * q, H), r(2 * q, h2, 3 * q, H), r(3 * q, h2, W, H)};
  }
  case 9:
    return {r(0, 0, w3, h3),      r(0, h3, w3, 2 * h3),      r(0, 2 * h3, w3, H),
            r(w3, 0, 2 * w3, h3), r(w3, h3, 2 * w3, 2 * h3), r(w3, 2 * h3, 2 * w3, H),
            r(2 * w3, 0, W, h3),  r(2 * w3, h3, W, 2 * h3),  r(2 * w3, 2 * h3, W, H)};
  default:
    return {};
  }
}

void TFJava::Tile(bool horizontal) {
  ShellConfig::SetWindowStateMaximized(false);
  ArrangeDocuments([this, horizontal] {
    QList<TFFormular *> docs;
    for (int i = 0; i < myTabBar->count(); ++i)
      if (TFFormular *f = getTabForm(i)) {
        f->SetWindowState(TDocWindowState::wsNormal);
        f->SetSizeableBorder(true);
        docs.append(f);
      }
    const int n = qMin<int>(docs.size(), 9);
    const QList<QRect> rects =
        TileRects(n, MainPanel->viewport()->width(), MainPanel->viewport()->height(), horizontal);
    for (int i = 0; i < n; ++i)
      docs[i]->SetBounds(rects[i].left(), rects[i].top(), rects[i].width(), rects[i].height());
  });
}
