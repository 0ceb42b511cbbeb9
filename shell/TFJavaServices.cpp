// The main window's program-wide services: the idle handler, the file-age timer, the language
// and style changes that reach every window, and the browser calls.
#include "shell/TFJava.h"

#include "config/FormTranslation.h"
#include "sequence/TFConnectForm.h"

#include "document/TFFormular.h"
#include "editor/TFEditForm.h"
#include "platform/Launcher.h"
#include "shell/ShellConfig.h"
#include "shell/TFFileStructure.h"
#include "shell/TFMessages.h"
#include "shell/TTabBar.h"
#include "shell/TFDownload.h"
#include "shell/TFUpdate.h"
#include "update/HelpCache.h"
#include "uml/TFClassEditor.h"
#include "uml/TFClassInsert.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHash>
#include <QFileInfo>
#include <QTimer>

#include "editor/TFObjectGenerator.h"
#include "shell/log/TFExceptionStack.h"
#include "uml/TFAssoziation.h"
#include "util/widgets/WaitCursor.h"

// ---------------------------------------------------------------- idle time

void TFJava::InstallIdleHandler() {
  // The idle handler runs once the event queue has stayed empty for a moment, and then not
  // again until new events arrived: its own timer does not count as one. Its timer only runs
  // while the handler has work waiting, so an idle program is not woken for nothing.
  idleTimer_ = new QTimer(this);
  idleTimer_->setObjectName(QStringLiteral("IdleTimer"));
  idleTimer_->setSingleShot(true);
  idleTimer_->setInterval(50);
  connect(idleTimer_, &QTimer::timeout, this, [this] {
    AppOnIdle();
    idleDone_ = true;
  });
  QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
  if (!dispatcher)
    return;
  connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
    if (!idleTimer_->isActive())
      idleDone_ = false;
  });
  connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
    if (!idleDone_ && IdleWorkWaiting())
      idleTimer_->start();
  });
}

bool TFJava::IdleWorkWaiting() const {
  const TFEditForm *e = EditorForm;
  return e && e->isJava() && (JavaIdleParse || e->IdleParseWaiting());
}

void TFJava::AppOnIdle() {
  // Only Java text is parsed in the background; Pascal editors parse when a command needs it.
  TFEditForm *e = EditorForm;
  if (!e || !e->isJava())
    return;
  if (JavaIdleParse)
    JavaIdleParse(e, e->NeedsParsing());
  else
    e->IdleParse();
}

void TFJava::EditorAgeTimerTimer() {
  EditorAgeTimer->stop();
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    if (TDIFormsList.contains(f))
      f->CheckAge();
  EditorAgeTimer->start();
}

// ---------------------------------------------------------------- language and style

void TFJava::SetLanguageGlobal() {
  WaitCursor wait;
  // A document's caption is its path (with the mark of a read-only file), not the caption its
  // window's language section gives; the read-only mark takes the new language.
  const QString oldProtected = QStringLiteral(" (") + WriteProtectedText() + u')';
  QHash<const TFFormular *, QString> captions;
  for (TFFormular *f : TDIFormsList)
    if (!f->Pathname.isEmpty() && f->windowTitle().startsWith(f->Pathname))
      captions.insert(f, f->windowTitle());
  // What the language before replaced is built-in again; the new one replaces what it holds.
  RestoreBuiltInTexts();
  ShellConfig::SetClassLibraryLanguage();
  ShellConfig::ReadLNGCommon();
  SetLanguage();
  ShellConfig::SetConfigurationLanguage();
  if (FObjectGenerator)
    FObjectGenerator->SetLanguage();
  if (FMessages)
    FMessages->SetLanguage();
  if (FFileStructure)
    FFileStructure->SetLanguage();
  if (FUpdate)
    FUpdate->SetLanguage();
  if (FClassEditor)
    FClassEditor->SetLanguage();
  if (TFClassInsert *lookup = ExistingClassInsert())
    lookup->SetLanguage();
  SetSearchLanguage();
  if (FExceptionStack)
    FExceptionStack->SetLanguage();
  if (FConnectForm)
    FConnectForm->SetLanguage();
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    if (TDIFormsList.contains(f))
      f->SetLanguage();
  ShellConfig::SetLauncherLanguage();
  if (FAssoziation)
    FAssoziation->SetLanguage();
  const QString newProtected = QStringLiteral(" (") + WriteProtectedText() + u')';
  const auto relabel = [&](QString text) {
    if (const qsizetype at = text.indexOf(oldProtected); at >= 0 && oldProtected != newProtected)
      text.replace(at, oldProtected.size(), newProtected);
    return text;
  };
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    if (captions.contains(f) && f->windowTitle() != relabel(captions.value(f)))
      f->SetCaption(relabel(captions.value(f)));
  for (int i = 0; myTabBar && i < myTabBar->count(); ++i)
    if (const QString text = relabel(myTabBar->tabText(i)); text != myTabBar->tabText(i))
      myTabBar->setTabText(i, text);
  UpdateCaption();
}

void TFJava::ChangeStyle(const QString &Style) {
  if (Style.isEmpty())
    return;
  ShellConfig::LoadGUIStyle(Style);
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    f->ChangeStyle();
  if (FMessages)
    FMessages->ChangeStyle();
  if (FFileStructure)
    FFileStructure->ChangeStyle();
  if (FClassEditor)
    FClassEditor->ChangeStyle();
  if (FAssoziation)
    FAssoziation->ChangeStyle();
  Menus.ApplyImages(ShellConfig::isDark());
  if (myTabBar) {
    const QPalette p = QApplication::palette();
    if (ShellConfig::ActiveStyleName() == QLatin1String("Windows"))
      myTabBar->SetPainterColors(p.color(QPalette::Button), Qt::black);
    else
      myTabBar->SetPainterColors(p.color(QPalette::Button), ShellConfig::InactiveTabTextColor());
  }
  Docs.myTabBarColorize();
  QCoreApplication::processEvents();
  setAcceptDrops(true);
}

// ---------------------------------------------------------------- browser

namespace {
// A help page comes down in the download dialog, which shows its progress.
bool DownloadHelpPage(const QString &url, const QString &file) {
  TFDownload *d = FUpdate ? FUpdate->FDownload : nullptr;
  return d ? d->DownloadShown(url, file) : DownloadURLToFile(url, file);
}
} // namespace

void TFJava::CallHelp(const QString &Adresse) {
  QString address = Adresse;
  if (IsURL(address) && ShellConfig::BlockedInternet())
    address = QStringLiteral("about:") + LNGBlockedInternet;
  if (IsCHM(address)) {
    // A page of a compiled help file is read out of it into the help cache, and the browser
    // shows the cached page.
    const qsizetype at = address.indexOf(QLatin1String(".chm"), 0, Qt::CaseInsensitive);
    QString member = address.mid(at + 4);
    while (member.startsWith(QLatin1Char(':')) || member.startsWith(QLatin1Char('/')) ||
           member.startsWith(QLatin1Char('\\')))
      member.remove(0, 1);
    QString page = address.left(at + 4) + QLatin1Char('\\') + member.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!member.isEmpty() &&
        HelpCache::GlobalFileExists(page, false, ShellConfig::TempDir() + QStringLiteral("help"), &DownloadHelpPage))
      address = page;
  }
  const QString browser = ShellConfig::BrowserProgramm();
  address = PathToFileURL(browser, address);
  // The browser gets the address as its own argument; no shell or other program's window sees
  // it. Without a configured browser the desktop's handler for web pages opens it.
  if (!browser.isEmpty() && QFileInfo(browser).isFile())
    ShellConfig::StartProgram(browser, {address});
  else if (!browser.isEmpty() || !Launcher().OpenDocument(address))
    ErrorMsg(browser.isEmpty() ? LNGNoBrowser : browser + u' ' + ShellConfig::LNGDoesNotExist());
}

void TFJava::CallApplet(const QString &Adresse) { CallHelp(Adresse); }
