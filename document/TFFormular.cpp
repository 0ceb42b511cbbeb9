#include "document/TFFormular.h"

#include "document/TDocumentKinds.h"
#include "document/IStructureWindow.h"

#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "document/IDocumentHost.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPrinter>

namespace {

// The frame of a document inside the document panel. Closing the frame closes the document
// through its close query and close handler.
class TDocFrame : public QMdiSubWindow {
public:
  TDocFrame(QWidget *parent, TFFormular *form) : QMdiSubWindow(parent), form_(form) {
    setAttribute(Qt::WA_DeleteOnClose, false);
  }

protected:
  void closeEvent(QCloseEvent *event) override {
    event->ignore();
    if (form_)
      form_->Close();
  }

private:
  TFFormular *form_;
};

// Reads a decimal field up to the next ")" and removes it with the ")"; false when the field
// is missing or not an integer.
bool TakeField(QString &s, int &value) {
  const int p = s.indexOf(u')');
  if (p < 0) {
    s.clear();
    return false;
  }
  bool ok = false;
  value = s.left(p).trimmed().toInt(&ok);
  s.remove(0, p + 1);
  return ok;
}

// A mouse press anywhere inside a document (its editor, its tool bar, its frame) activates the
// document as a click into its window would: it becomes the active document, and a tool window
// that was active gives way.
class TMouseActivation : public QObject {
public:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
      return false;
    auto *w = static_cast<QWidget *>(watched);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(w); frame && frame->widget())
      w = frame->widget(); // the frame's border and title
    for (; w; w = w->parentWidget()) {
      if (auto *doc = qobject_cast<TFFormular *>(w)) {
        doc->FormMouseActivate();
        break;
      }
      if (w->isWindow() && !qobject_cast<QMenu *>(w))
        break; // another window: a dialog, a floating tool window, the main window
    }
    return false;
  }
};

void InstallMouseActivation() {
  static QPointer<TMouseActivation> filter;
  if (filter || !QCoreApplication::instance())
    return;
  filter = new TMouseActivation;
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

} // namespace

const QString &TViewPathname::Get() const { return view_.ShownDocument()->Pathname; }

TViewPathname &TViewPathname::operator=(const QString &path) {
  view_.ShownDocument()->Pathname = path;
  return *this;
}

TFFormular::TFFormular(QWidget *AOwner) : QWidget(AOwner) {
  setAttribute(Qt::WA_DeleteOnClose, false);
  SetShownDocument(&ownDocument_);
  Partner = nullptr;
  AlreadySavedAs = false;
  Lockenter = false;
  IDocumentHost *host = DocumentHost();
  Number = host->DocumentCreated(this);
}

TFFormular::~TFFormular() {
  // A document freed without its close handler must not stay registered.
  DocumentHost()->ForgetDocument(this);
}

void TFFormular::FormClose(TCloseAction &aAction) {
  IDocumentHost *host = DocumentHost();
  SetInTabs(false);
  if (!DefaultFilename())
    host->RearrangeFileHistory(Pathname);
  host->DocumentClosed(this);
  aAction = TCloseAction::caFree;
}

void TFFormular::FormCloseQuery(bool &CanClose) { CanClose = true; }

bool TFFormular::Close() {
  if (closing_)
    return false;
  bool canClose = true;
  inCloseQuery_ = true;
  try {
    FormCloseQuery(canClose);
  } catch (...) {
    inCloseQuery_ = false;
    throw;
  }
  inCloseQuery_ = false;
  if (!canClose)
    return false;
  closing_ = true;
  TCloseAction action = TCloseAction::caHide;
  FormClose(action);
  switch (action) {
  case TCloseAction::caFree:
    DocumentHost()->ForgetDocument(this);
    if (frame_) {
      frame_->hide();
      frame_->deleteLater();
    } else {
      hide();
      deleteLater();
    }
    // The document of the tab that is selected now comes to the front.
    if (IDocumentHost *host = DocumentHost(); !host->IsClosing())
      if (TFFormular *next = host->getSelectedTabForm())
        next->OpenWindow();
    return true;
  case TCloseAction::caHide:
    HideDoc();
    break;
  case TCloseAction::caMinimize:
    SetWindowState(TDocWindowState::wsMinimized);
    break;
  case TCloseAction::caNone:
    closing_ = false;
    return false;
  }
  closing_ = false;
  return true;
}

void TFFormular::ReleaseWindow(bool) {}
void TFFormular::Save(bool) {}

void TFFormular::Print() {
  QPrinter printer;
  const QPixmap image = grab();
  QPainter painter;
  if (!painter.begin(&printer))
    return;
  const QRect page = painter.viewport();
  QSize size = image.size();
  size.scale(page.size(), Qt::KeepAspectRatio);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  painter.end();
}

void TFFormular::setState(QString &s) {
  if (s.isEmpty() || !s.startsWith(u'W'))
    return;
  s.remove(0, 1);
  int l = 0, t = 0, w = 0, h = 0, state = 0;
  bool ok = TakeField(s, l);
  ok = TakeField(s, t) && ok;
  ok = TakeField(s, w) && ok;
  ok = TakeField(s, h) && ok;
  // The window state is a text: "0" normal, "1" minimized, anything else maximized.
  const int p = s.indexOf(u')');
  QString stateText;
  if (p >= 0) {
    stateText = s.left(p);
    s.remove(0, p + 1);
  } else {
    ok = false;
    s.clear();
  }
  state = stateText == QLatin1String("0") ? 0 : stateText == QLatin1String("1") ? 1 : 2;
  const bool released = s.startsWith(QLatin1String("nil)"));
  if (released)
    s.remove(0, 4);
  if (!ok)
    return; // a malformed record leaves the window as it is
  if (released) {
    ReleaseWindow(true);
    SetBounds(l, t, w, h);
  } else {
    SetWindowState(static_cast<TDocWindowState>(state));
  }
}

void TFFormular::SetFont(const QFont &aFont) { setFont(aFont); }
QFont TFFormular::GetFont() { return font(); }
void TFFormular::SetFontSize(int) {}
void TFFormular::SetOptions() {
  if (const TDocumentKind *k = DocumentKinds().KindOf(*this); k && k->SetOptions)
    k->SetOptions(*this);
}
void TFFormular::GotoLine(int) {}
QString TFFormular::GetSaveAsName() { return QString(); }
QString TFFormular::getFormType() { return QString(); }

QString TFFormular::getState() {
  const auto n = [](int v) { return QString::number(v) + u')'; };
  QString s =
      QStringLiteral("W") + n(Left()) + n(Top()) + n(Width()) + n(Height()) + n(static_cast<int>(WindowState()));
  if (!HasParent())
    s += QStringLiteral("nil)");
  return s;
}

void TFFormular::MakeDeferredView() {
  if (!viewDeferred_)
    return;
  viewDeferred_ = false;
  MakeView();
}

void TFFormular::MakeView() {}

void TFFormular::OpenWindow() {
  IDocumentHost *host = DocumentHost();
  // Shown alone, the window stays where its owner put it.
  if (!host->MainWindow())
    return;
  if (viewDeferred_ && host->OpensBehind()) {
    // In front only on the way: the start makes the view of the one in front at its end.
    host->SetActiveDocument(this);
    return;
  }
  MakeDeferredView();
  setUpdatesEnabled(false);
  try {
    const int width = host->MainWindow()->width();
    if (frame_ && Left() > width - 200)
      SetBounds(width - 200, Top(), Width(), Height());
    if (!DocVisible())
      ShowDoc();
    if (frame_ && host->DocumentPanel())
      host->DocumentPanel()->setActiveSubWindow(frame_);
    setUpdatesEnabled(true);
    Enter();
    // A window whose view was just made has no control that had the keyboard: the text takes
    // it, as in a window brought forward again.
    if (host->ActiveDocument() == this)
      FocusText();
  } catch (const Exception &e) {
    setUpdatesEnabled(true);
    LogExceptionSilent(e, QStringLiteral("OpenWindow: ") + Pathname);
  } catch (...) {
    setUpdatesEnabled(true);
    throw;
  }
}

void TFFormular::Enter() {
  IDocumentHost *host = DocumentHost();
  // Shown alone, a window has no main window to come into: no tab, caption, menus or outline
  // of a previous document.
  if (!host->MainWindow())
    return;
  host->SetActiveDocument(this);
  host->RefreshMenus(IDocumentHost::TMenuRefresh::Now);
  ChangeStyle();
  // No outline of the previous document stays beside this one; kinds with an outline hand
  // theirs over after this.
  if (StructureWindow())
    StructureWindow()->Clear();
}

void TFFormular::UpdateState() {
  IDocumentHost *host = DocumentHost();
  for (TCommand c : {TCommand::Undo, TCommand::Redo})
    host->SetCommandEnabled(c, false);
  for (const TDocumentKind &kind : DocumentKinds().All())
    for (const TKindCommand &c : kind.Commands)
      if (c.EnabledByDocument)
        host->SetCommandEnabled(c.Id, false);
}

void TFFormular::SetLanguage() {}
void TFFormular::CollectClasses(StringList *SL) {
  if (const TDocumentKind *k = DocumentKinds().KindOf(*this); SL && k && k->CollectClasses)
    k->CollectClasses(*this, *SL);
}

void TFFormular::SetShownDocument(TDocument *doc) {
  if (doc != shown_ && doc->Pathname.isEmpty())
    doc->Pathname = shown_->Pathname; // a name given before the document came stays
  disconnect(markConnection_);
  disconnect(goingConnection_);
  shown_ = doc;
  markConnection_ = connect(doc, &TDocument::ModifiedChanged, this, [this] { NotifyChanged(); });
  if (doc == &ownDocument_)
    return;
  // A kind's document that goes before its view: the view keeps its name to the end.
  goingConnection_ = connect(doc, &TDocument::Going, this, [this] {
    ownDocument_.Pathname = shown_->Pathname;
    SetShownDocument(&ownDocument_);
  });
}

void TFFormular::SetModified(bool aModified) { shown_->SetModified(aModified); }

bool TFFormular::GetModified() const { return shown_->Modified(); }
void TFFormular::ChangeStyle() {}
void TFFormular::FocusText() {}

QString &TFFormular::LNGFileChangedOnDisk = TWatchedFile::LNGFileChangedOnDisk;
QString &TFFormular::LNGFileDeletedOnDisk = TWatchedFile::LNGFileDeletedOnDisk;
QString &TFFormular::LNGReloadChanged = TWatchedFile::LNGReloadChanged;
QString &TFFormular::LNGReloadLosesEdits = TWatchedFile::LNGReloadLosesEdits;
QString &TFFormular::LNGFileDeletedKept = TWatchedFile::LNGFileDeletedKept;
QString &TFFormular::LNGCloseLosesEdits = TWatchedFile::LNGCloseLosesEdits;
QString TFFormular::LNGExportTo = QStringLiteral("Exportieren nach");

QString TFFormular::NewDocumentFolder() {
  const QString folder = QFileInfo(ProgramSettings().Fields().SourceFolder()).absoluteFilePath();
  if (QFileInfo(folder).isDir() || QDir().mkpath(folder))
    return folder;
  return QDir::homePath();
}

QString TFFormular::DialogStartFolder(const QString &Proposed) {
  const QString folder = Proposed.contains(u'/') ? FolderOf(Proposed) : QString();
  return QFileInfo(folder).isDir() ? folder : NewDocumentFolder();
}

bool TFFormular::TakeWrittenFile() {
  if (!ReloadFromDisk())
    return false;
  SetModified(false);
  NoteDiskAge();
  return true;
}

void TFFormular::NoteDiskAge() { shown_->NoteDiskAge(); }

bool TFFormular::ReloadFromDisk() { return false; }
bool TFFormular::WatchesDiskAge() const { return true; }

TReloadHooks TFFormular::ReloadHooks() {
  TReloadHooks hooks;
  hooks.Question = LNGReloadChanged;
  hooks.Parent = this;
  hooks.Modified = [this] { return GetModified(); };
  hooks.Reload = [this] { return ReloadFromDisk(); };
  // The mark alone: a kind's own marking may take the focus, and a window behind stays behind.
  hooks.KeepAsEdit = [this] { shown_->SetModified(true); };
  return hooks;
}

void TFFormular::CheckAge() {
  if (checkingAge_ || !WatchesDiskAge() || !DocVisible() || !WatchedFile().HasNews(Pathname))
    return;
  // Not under the user's hands: a drag or a dialog may hold a piece of the window; the next
  // tick looks again.
  if (QGuiApplication::mouseButtons() != Qt::NoButton || QApplication::activeModalWidget())
    return;
  checkingAge_ = true;
  WatchedFile().Check(Pathname, ReloadHooks());
  checkingAge_ = false;
}

bool TFFormular::MayWriteOverFile() {
  return WatchedFile().MayWriteOver(Pathname, ClosingDown(), this, [this] { GiveUpChanges(); });
}

bool TFFormular::ClosingDown() const {
  if (inCloseQuery_)
    return true;
  return DocumentHost()->IsClosing();
}

void TFFormular::GiveUpChanges() {
  ChangesGivenUp = true;
  SetModified(false);
}

bool IsDefaultFilename(const QString &path, const QString &lngFile) {
  QString name = QFileInfo(path).fileName().toUpper();
  const QString prefix = lngFile.toUpper();
  if (prefix.isEmpty() || !name.startsWith(prefix))
    return false;
  name.remove(0, prefix.length());
  const int dot = name.indexOf(u'.');
  if (dot >= 0)
    name.truncate(dot);
  bool ok = false;
  const int n = name.toInt(&ok);
  // Only plain digits: a sign or blanks would make "Datei+3" a default name.
  for (QChar c : name)
    if (!c.isDigit())
      return false;
  return ok && n > 0;
}

bool TFFormular::DefaultFilename() const {
  if (ProgramSettings().Fields().AcceptDefaultname)
    return false;
  // A file of that name that the document read or wrote is the user's own file.
  if (WatchedFile().Known(Pathname))
    return false;
  return IsDefaultFilename(Pathname, DocumentHost()->DefaultNamePrefix());
}

void TFFormular::ToMainPanel() {
  IDocumentHost *host = DocumentHost();
  if (!host->DocumentPanel() || frame_)
    return;
  auto *frame = new TDocFrame(host->DocumentPanel(), this);
  frame_ = frame;
  frame->setWidget(this);
  frame->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
  host->DocumentPanel()->addSubWindow(frame);
  InstallMouseActivation();
  connect(frame, &QMdiSubWindow::windowStateChanged, this, [](Qt::WindowStates, Qt::WindowStates now) {
    if (now & Qt::WindowMaximized)
      ProgramSettings().Fields().WindowStateMaximized = true; // new documents open maximized
  });
  frame->showMaximized();
}

QWidget *TFFormular::myActiveControl() {
  QWidget *main = DocumentHost()->MainWindow();
  return main ? main->focusWidget() : nullptr;
}

void TFFormular::SetActiveControl(QWidget *aControl) {
  if (HasParent() && aControl)
    aControl->setFocus(Qt::OtherFocusReason);
}

void TFFormular::FormMouseActivate() {
  IDocumentHost *host = DocumentHost();
  // Shown alone, a window has no main window to come to the front of.
  if (Lockenter || !host->MainWindow())
    return;
  if (host->ActiveDocument() != this || host->ActiveTool() > 0 || host->getSelectedTabForm() != this)
    Enter();
}

bool TFFormular::InFront() const {
  IDocumentHost *host = DocumentHost();
  return !host->MainWindow() || host->ActiveDocument() == this;
}

const QWidget *TFFormular::Placed() const {
  if (frame_)
    return frame_;
  return this;
}

int TFFormular::Left() const { return Placed()->x(); }
int TFFormular::Top() const { return Placed()->y(); }
int TFFormular::Width() const { return Placed()->width(); }
int TFFormular::Height() const { return Placed()->height(); }

void TFFormular::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  MakeDeferredView();
  if (frame_)
    frame_->setGeometry(aLeft, aTop, aWidth, aHeight);
  else
    setGeometry(aLeft, aTop, aWidth, aHeight);
}

TDocWindowState TFFormular::WindowState() const {
  const Qt::WindowStates s = frame_ ? frame_->windowState() : windowState();
  if (s & Qt::WindowMinimized)
    return TDocWindowState::wsMinimized;
  if (s & Qt::WindowMaximized)
    return TDocWindowState::wsMaximized;
  return TDocWindowState::wsNormal;
}

void TFFormular::SetWindowState(TDocWindowState aState) {
  MakeDeferredView();
  if (!frame_)
    return;
  const bool visible = frame_->isVisible();
  Qt::WindowStates s = Qt::WindowNoState;
  if (aState == TDocWindowState::wsMinimized)
    s = Qt::WindowMinimized;
  else if (aState == TDocWindowState::wsMaximized)
    s = Qt::WindowMaximized;
  frame_->setWindowState(s);
  if (visible && !frame_->isVisible())
    frame_->show();
}

void TFFormular::SetSizeableBorder(bool sizeable) {
  MakeDeferredView();
  if (!frame_)
    return;
  const Qt::WindowFlags flags = sizeable ? Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                               Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                                         : Qt::SubWindow | Qt::FramelessWindowHint;
  if (frame_->windowFlags() == flags)
    return;
  const bool visible = frame_->isVisible();
  const QRect g = frame_->geometry();
  const Qt::WindowStates st = frame_->windowState();
  frame_->setWindowFlags(flags);
  frame_->setGeometry(g);
  frame_->setWindowState(st);
  if (visible)
    frame_->show();
}

// A document in the panel is shown unless it was hidden itself: the panel may be hidden for a
// moment while documents arrive. One whose view is still to be made has its tab: shown too.
bool TFFormular::DocVisible() const { return viewDeferred_ || (frame_ ? !frame_->isHidden() : isVisible()); }

void TFFormular::ShowDoc() {
  MakeDeferredView();
  if (frame_) {
    frame_->show();
    show();
  } else {
    show();
  }
  SetInTabs(true);
}

void TFFormular::HideDoc() {
  MakeDeferredView();
  if (frame_)
    frame_->hide();
  else
    hide();
  SetInTabs(false);
}

void TFFormular::JoinTabs() { SetInTabs(true); }

void TFFormular::SetInTabs(bool aInTabs) {
  inTabs_ = aInTabs;
  NotifyChanged();
}

void TFFormular::NotifyChanged() { DocumentHost()->DocumentChanged(this); }

void TFFormular::SetCaption(const QString &aCaption) {
  setWindowTitle(aCaption);
  if (frame_)
    frame_->setWindowTitle(aCaption);
}
