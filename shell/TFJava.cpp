#include "shell/TFJava.h"
#include "uml/TFClassEditor.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFClassInsert.h"

#include "config/store/FontSettings.h"
#include "config/store/Version.h"
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"
#include "editor/TFEditForm.h"
#include "editor/TSynEditSearch.h"
#include "kivmodel/Model/TImportIntegrator.h"
#include "platform/FileNames.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "shell/ShellConfig.h"
#include "shell/TFFileStructure.h"
#include "shell/TFMessages.h"
#include "shell/TFOpenFolderForm.h"
#include "shell/TFUpdate.h"
#include "shell/TTabBar.h"
#include "shell/Workspace.h"
#include "shell/log/TFAbout.h"
#include "util/Paths.h"
#include "util/SilentLog.h"
#include "util/widgets/Controls.h"
#include "util/widgets/TDMImages.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QRandomGenerator>
#include <QScreen>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>
#include <optional>
#include "editor/core/EditorTag.h"

TFJava *FJava = nullptr;

MenuUpdateLock::MenuUpdateLock(TFJava *j) : j_(j) {
  if (j_)
    j_->DisableUpdateMenuItems();
}
MenuUpdateLock::~MenuUpdateLock() {
  if (j_)
    j_->EnableUpdateMenuItems();
}

TFJava::TFJava(QWidget *parent) : QMainWindow(parent) {
  FJava = this;
  SetDocumentHost(this);
  SetClassInsertOwner(this);
  setObjectName(QStringLiteral("FJava"));
  caption_ = QStringLiteral("Velmora");
  setWindowTitle(caption_);
  setAcceptDrops(true);
  resize(800, 600);

  Menus.Create();
  BindSourceEditorToDiagrams();
  UseFolderDialogForDiagrams(this);

  auto *client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientPanel"));
  auto *layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  myTabBar = new TTabBar(client);
  layout->addWidget(myTabBar);
  MainPanel = new QMdiArea(client);
  MainPanel->setObjectName(QStringLiteral("MainPanel"));
  MainPanel->setActivationOrder(QMdiArea::CreationOrder);
  MainPanel->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
  MainPanel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  MainPanel->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(MainPanel, 1);
  setCentralWidget(client);
  Docs.WindowMenu = Menus.MIWindow;
  Docs.CaptionChanged = [this] { UpdateCaption(); };
  Docs.TabMarkedModified = [this] {
    Menus.MISave->setEnabled(true);
    Menus.TBSave->setEnabled(true);
  };

  connect(myTabBar, &QTabBar::tabBarClicked, this, [this](int) {
    // The click selects first; the switch follows once the selection has changed.
    QTimer::singleShot(0, this, [this] { myTabBarClick(); });
  });
  connect(myTabBar, &TTabBar::TabCloseClicked, this, &TFJava::myTabBarTabClosed);
  connect(myTabBar, &TTabBar::TabDoubleClicked, this, [this](int) { myTabBarDblClick(); });
  connect(MainPanel, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
    if (!w || Docs.Arranging)
      return;
    if (auto *f = qobject_cast<TFFormular *>(w->widget()); f && f != ActiveTDIChild)
      f->FormMouseActivate();
  });
  Docs.myTabBarColorize();

  TDIFormsList.clear();
  TimerStatus = 0;
  Timer = new QTimer(this);
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(100);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, &TFJava::TimerTimer);
  EditorAgeTimer = new QTimer(this);
  EditorAgeTimer->setObjectName(QStringLiteral("EditorAgeTimer"));
  EditorAgeTimer->setInterval(1000);
  connect(EditorAgeTimer, &QTimer::timeout, this, &TFJava::EditorAgeTimerTimer);
  EditorAgeTimer->start();
  Docking.SetupDockSites();
  InstallIdleHandler();

  SetLanguage();
  QFont hintFont = QToolTip::font();
  hintFont.setPointSize(10);
  QToolTip::setFont(hintFont);
  UpdateMenuItems();
}

TFJava::~TFJava() {
  ShellConfig::FreeLauncher();
  // What goes with the window after this body (its children) must not call back into it.
  for (QObject *child : findChildren<QObject *>())
    QObject::disconnect(child, &QObject::destroyed, this, nullptr);
  // Documents still open belong to the panel and go with it; none may call back into us.
  for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
    f->Lockenter = true;
  TDIFormsList.clear();
  ActiveTDIChild = nullptr;
  EditorForm = nullptr;
  if (FJava == this) {
    FJava = nullptr;
    UnbindSourceEditorFromDiagrams();
    SetFolderChooser(nullptr);
  }
  if (DocumentHost() == this)
    SetDocumentHost(nullptr);
}

void TFJava::SetLanguage() {
  ShellConfig::SetLanguageInForm(this, QStringLiteral("Korvane"));
  LNGSaveAs = QStringLiteral("Speichern unter");
  LNGOpenFile = QStringLiteral("Öffne Datei");
  TFFormular::LNGExportTo = QStringLiteral("Exportieren nach");
  LNGSearchTextNotFound = QStringLiteral("Suchtext \"%s\" nicht gefunden.");
  LNGReplaced = QStringLiteral("%d Stellen ersetzt");
  LNGReplaced1 = QStringLiteral("%d Stelle ersetzt");
  LNGClassNotFound = QStringLiteral("Klasse %s nicht gefunden!");
  LNGNoDefaultPrinter = QStringLiteral("Kein Standarddrucker ausgewählt.");
  LNGNoBrowser = QStringLiteral("Kein Browser konfiguriert");
  LNGInvalidClassname = QStringLiteral("Ungültiger Klassenname");
  LNGBlockedInternet = QStringLiteral("Internet gesperrt!");
  LNGQuitStopped = QStringLiteral("Velmora bleibt geöffnet: %s ist nicht gespeichert.");
  QString textTab = QStringLiteral("Text");
  LNGNewNotSaved = QStringLiteral("%s ist neu und nicht gespeichert. Speichern?");
  // The documents' questions about their files changed on disk, German first.
  QString *const diskTexts[] = {&TFFormular::LNGFileChangedOnDisk, &TFFormular::LNGFileDeletedOnDisk,
                                &TFFormular::LNGReloadChanged,     &TFFormular::LNGReloadLosesEdits,
                                &TFFormular::LNGFileDeletedKept,   &TFFormular::LNGCloseLosesEdits};
  static const QStringList german = [&] {
    QStringList l;
    for (const QString *t : diskTexts)
      l << *t;
    return l;
  }();
  for (int i = 0; i < german.size(); ++i)
    *diskTexts[i] = german[i];
  const struct {
    QString *field;
    const char *key;
  } texts[] = {{&LNGSaveAs, "LNGSaveAs"},
               {&LNGOpenFile, "LNGOpenFile"},
               {&TFFormular::LNGExportTo, "LNGExportTo"},
               {&LNGSearchTextNotFound, "LNGSearchTextNotFound"},
               {&LNGReplaced, "LNGReplaced"},
               {&LNGReplaced1, "LNGReplaced1"},
               {&LNGClassNotFound, "LNGClassNotFound"},
               {&LNGNoDefaultPrinter, "LNGNoDefaultPrinter"},
               {&LNGNoBrowser, "LNGNoBrowser"},
               {&LNGInvalidClassname, "LNGInvalidClassname"},
               {&LNGBlockedInternet, "LNGBlockedInternet"},
               {&LNGQuitStopped, "LNGQuitStopped"},
               {&textTab, "LNGTextTab"},
               {&LNGNewNotSaved, "LNGNewNotSaved"},
               {&TFFormular::LNGFileChangedOnDisk, "LNGFileChangedOnDisk"},
               {&TFFormular::LNGFileDeletedOnDisk, "LNGFileDeletedOnDisk"},
               {&TFFormular::LNGReloadChanged, "LNGReloadChanged"},
               {&TFFormular::LNGReloadLosesEdits, "LNGReloadLosesEdits"},
               {&TFFormular::LNGFileDeletedKept, "LNGFileDeletedKept"},
               {&TFFormular::LNGCloseLosesEdits, "LNGCloseLosesEdits"}};
  for (const auto &t : texts) {
    const QString v = ShellConfig::LanguageText(QString::fromLatin1(t.key));
    if (!v.isEmpty())
      *t.field = v;
  }
  // The text tabs of diagrams take the mark of the new language.
  Docs.SetTextTabWord(textTab);
  UpdateCaption();
}

// --- start-up and shutdown ---

void TFJava::Init() {
  // Settings written during the session reach the disk together: at most a few seconds after the
  // first of them, at the configuration's OK and at the end.
  SettingsTimer = new QTimer(this);
  SettingsTimer->setSingleShot(true);
  SettingsTimer->setInterval(3000);
  connect(SettingsTimer, &QTimer::timeout, this, [] { ShellConfig::SaveSettings(); });
  ShellConfig::KeepSettingsInMemory([timer = QPointer<QTimer>(SettingsTimer)] {
    if (timer)
      QMetaObject::invokeMethod(timer, [timer] {
        if (timer && !timer->isActive())
          timer->start();
      });
  });
  ShellConfig::ReadAll();
  SetLanguage();
  ShellConfig::ApplyFonts(this);
  const QString style = ShellConfig::GUIStyle();
  if (!style.isEmpty() && style != QLatin1String("Windows"))
    ChangeStyle(style);
  else
    Menus.ApplyImages(ShellConfig::isDark());
  SetPosition();
  ReadHistory();
  ShellConfig::CreateLauncher();
  EditorSearch::Options();
  TimerStatus = 1;
  Timer->start();
}

void TFJava::SetPosition() {
  const QString state =
      ShellConfig::ReadStringU(QStringLiteral("Program"), QStringLiteral("WindowState"), QStringLiteral("0"));
  QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  if (state == QLatin1String("0")) {
    int l = ShellConfig::ReadIntegerU(QStringLiteral("Program"), QStringLiteral("Left"), 0);
    int t = ShellConfig::ReadIntegerU(QStringLiteral("Program"), QStringLiteral("Top"), 0);
    int w = ShellConfig::ReadIntegerU(QStringLiteral("Program"), QStringLiteral("Width"), 800);
    int h = ShellConfig::ReadIntegerU(QStringLiteral("Program"), QStringLiteral("Height"), 600);
    const QRect r = FitToScreen(QRect(l, t, w, h), avail);
    setGeometry(r);
    setWindowState(Qt::WindowNoState);
  } else if (state == QLatin1String("1")) {
    setWindowState(Qt::WindowMinimized);
  } else {
    setGeometry(avail);
    setWindowState(Qt::WindowMaximized);
  }
}

QRect TFJava::FitToScreen(QRect r, const QRect &avail) {
  // Width and height at most the screen's; Top below the screen's height less 100 and the
  // whole window on the available screen, so the title bar stays reachable.
  r.setWidth(qBound(200, r.width(), avail.width()));
  r.setHeight(qBound(150, r.height(), avail.height()));
  int top = qMin(r.top(), avail.top() + avail.height() - 100);
  top = qBound(avail.top(), top, avail.bottom() + 1 - r.height());
  int left = qBound(avail.left(), r.left(), avail.right() + 1 - r.width());
  r.moveTo(left, top);
  return r;
}

void TFJava::TimerTimer() {
  Timer->stop();
  if (TimerStatus == 1)
    OpenFiles();
  else if (TimerStatus == 2)
    UpdateMenuItems();
  TimerStatus = -1;
}

void TFJava::OpenFiles() {
  connect(qApp, &QGuiApplication::focusWindowChanged, this, &TFJava::UpdateMenuItems, Qt::UniqueConnection);
  // What the documents' sources say of themselves comes over the painted window, not before it.
  std::optional<THeldImportMessages> sourceMessages(std::in_place);
  QString current;
  // The nesting lock: each document's own lock inside it then neither redraws nor walks the
  // window's widgets when it ends, only this one does, once.
  LockFormUpdate(this);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  DisableUpdateMenuItems();
  // The document panel stays hidden while the documents arrive: a window that opens and is
  // maximized in a hidden panel is neither drawn nor laid out nor given the focus on the way.
  const bool panelShown = MainPanel && !MainPanel->isHidden();
  if (panelShown)
    MainPanel->hide();
  try {
    Docking.ShowToolWindows();
    // The files open behind one another: each editor keeps its text and builds its window when
    // it comes to the front; the one in front at the end builds it now.
    opensBehind_ = true;
    if (ShellConfig::ReadBoolU(QStringLiteral("Options"), QStringLiteral("LoadFiles"), true)) {
      const int wins = ShellConfig::ReadIntegerU(QStringLiteral("Window"), QStringLiteral("Wins"), 0);
      for (int i = 1; i <= wins; ++i)
        OpenFileWithState(
            ShellConfig::ReadStringU(QStringLiteral("Window"), QStringLiteral("Win") + QString::number(i), QString()));
      current = ShellConfig::ReadStringU(QStringLiteral("Window"), QStringLiteral("Current"), QString());
    }
    for (const QString &param : CommandLineFiles) {
      if (QFileInfo(param).suffix().toUpper() == QLatin1String("INI"))
        continue;
      const QString path = QFileInfo(param).absoluteFilePath();
      if (Open(path))
        RearrangeFileHistory(path);
      current = path;
    }
    opensBehind_ = false;
    if (ActiveTDIChild && ActiveTDIChild->ViewDeferred())
      ActiveTDIChild->OpenWindow();
    Docking.LayoutDockPanels();
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFJava.OpenFiles"));
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFJava.OpenFiles"));
  }
  opensBehind_ = false;
  if (History.ToWrite)
    History.WriteFileHistory();
  if (panelShown)
    MainPanel->show();
  UnlockFormUpdate(this);
  QApplication::restoreOverrideCursor();
  QCoreApplication::processEvents();
  OpenFileWithState(current);
  // The main window comes to the front with the keyboard, so its shortcuts work before the user
  // has clicked into it; the active editor takes the focus there.
  if (!isMinimized()) {
    raise();
    activateWindow();
  }
  if (ActiveTDIChild)
    ActiveTDIChild->FocusText();
  EnableUpdateMenuItems();
  repaint();
  sourceMessages.reset();
  for (const QString &name : UnnamedCommandLineFiles)
    MessageDlg(FileNames::Refusal(name), TMsgDlgType::mtError, mbOK, TMsgDlgBtn(0), this);
  if (FUpdate)
    FUpdate->CheckAutomatically();
  if (ShellConfig::CheckAge())
    EditorAgeTimer->start();
  else
    EditorAgeTimer->stop();
  if (FMessages)
    FMessages->ChangeStyle();
}

void TFJava::closeEvent(QCloseEvent *event) {
  if (FormCloseQuery())
    event->accept();
  else
    event->ignore();
}

bool TFJava::FormCloseQuery() {
  if (closing_)
    return true;
  closing_ = true;
  Saving.KeptOpenByUser = false;
  // A Save As on the way out shows its document: a stopped quit leaves in front the one the user
  // had there, or the one that keeps the program open.
  const QPointer<TFFormular> front(ActiveTDIChild);
  DisableUpdateMenuItems();
  disconnect(qApp, &QGuiApplication::focusWindowChanged, this, &TFJava::UpdateMenuItems);
  for (int i = TDIFormsList.size() - 1; i >= 0; --i)
    if (i < TDIFormsList.size() && TDIFormsList[i]->getFormType() == QLatin1String("%D%"))
      TDIFormsList[i]->Close();
  QCoreApplication::processEvents();
  // The program stays open, and says which documents keep it: documents whose changes the user
  // gave up hold them still and are modified again.
  const auto stay = [this, front](const QList<TFFormular *> &keeping) {
    closing_ = false;
    if (ActiveTDIChild != front && !keeping.contains(ActiveTDIChild)) {
      if (front && TDIFormsList.contains(front))
        front->OpenWindow();
      else if (!keeping.isEmpty() && TDIFormsList.contains(keeping.first()))
        keeping.first()->OpenWindow();
    }
    for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
      if (f->ChangesGivenUp) {
        f->ChangesGivenUp = false;
        f->SetModified(true);
      }
    QStringList names;
    // Who chose to stay need not be told that the program stays.
    for (TFFormular *f : keeping)
      if (TDIFormsList.contains(f) && !Saving.KeptOpenByUser)
        names << f->Pathname;
    if (!names.isEmpty())
      MessageDlg(QString(LNGQuitStopped).replace(QLatin1String("%s"), names.join(QStringLiteral(", "))),
                 TMsgDlgType::mtInformation, mbOK);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TFJava::UpdateMenuItems, Qt::UniqueConnection);
    EnableUpdateMenuItems();
    return false;
  };
  TFFormular *keptBy = nullptr;
  if (!Workspace::SaveWindow(this, &keptBy))
    return stay({keptBy}); // the user kept a new document with changes from being saved
  const QList<TFFormular *> snapshot = TDIFormsList;
  QList<TFFormular *> unwritten;
  for (TFFormular *f : snapshot)
    if (TDIFormsList.contains(f) && f->Modified() && !f->AlreadySavedAs) {
      const bool ok = DoSave(f, ShellConfig::BAKFiles());
      // Offered once: the close that follows must not ask again for a cancelled Save As.
      f->AlreadySavedAs = true;
      if (TDIFormsList.contains(f) && !ok)
        unwritten.append(f);
    }
  if (!unwritten.isEmpty()) {
    // A file could not be written (its error box has been shown) or the user kept a document
    // from closing: the program stays with every document, so the changes can still be saved
    // elsewhere; the next quit asks again.
    for (TFFormular *f : snapshot)
      if (TDIFormsList.contains(f))
        f->AlreadySavedAs = false;
    return stay(unwritten);
  }
  for (int i = TDIFormsList.size() - 1; i >= 0; --i)
    if (i < TDIFormsList.size())
      TDIFormsList[i]->Close();
  Docking.SaveToolWindows();
  if (FClassEditor)
    FClassEditor->SaveWindow();
  ShellConfig::SaveAll();
  return true;
}

void TFJava::resizeEvent(QResizeEvent *event) { QMainWindow::resizeEvent(event); }

void TFJava::UpdateCaption() {
  TFFormular *f = ActiveTDIChild && TDIFormsList.contains(ActiveTDIChild) ? ActiveTDIChild : getSelectedTabForm();
  caption_ = f && !f->Pathname.isEmpty() ? QStringLiteral("Velmora - ") + f->Pathname + Docs.TextTabMark(f, f->Pathname)
                                         : QStringLiteral("Velmora");
  if (windowTitle() != caption_)
    setWindowTitle(caption_);
  ForgetStatusOfOtherDocuments();
}

void TFJava::changeEvent(QEvent *event) {
  QMainWindow::changeEvent(event);
  // The document panel appends the title of a maximized document whose title changes ("Velmora -
  // [UML]"); the caption stays the one of the active document.
  if (event->type() == QEvent::WindowTitleChange && !caption_.isEmpty() && windowTitle() != caption_)
    setWindowTitle(caption_);
}

// --- menu enabling ---

void TFJava::EnableUpdateMenuItems() {
  if (Menus.Release())
    UpdateMenuItems();
}

void TFJava::RunButtonToStop(bool) { UpdateMenuItems(); }

void TFJava::UpdateMenuItems() {
  if (Menus.Held())
    return;
  EditorForm = nullptr;
  ActiveTDIChild = getSelectedTabForm();
  UpdateCaption();
  TMenuState state;
  state.Tool = activeTool_;
  TFFormular *front = activeTool_ < 0 ? ActiveTDIChild : nullptr;
  state.Kind = front ? DocumentKinds().ByTag(front->FormTag) : nullptr;
  state.Tabs = myTabBar ? myTabBar->count() : 0;
  if (front && front->FormTag == TagEditor) {
    EditorForm = SourceEditor(front);
    state.Editor = EditorForm && EditorForm->Editor;
  }
  state.Unicode = state.Editor && EditorForm->Document->Encoding != QLatin1String("ANSI");
  state.Export = front && DocumentKinds().ViewCommandEnabled(*front, TCommand::Export);
  state.Search = front && DocumentKinds().ViewCommandEnabled(*front, TCommand::Search);
  Menus.Follow(state);
  emit DocumentsChanged();
}

bool TFJava::PreparePrint() {
  if (HasDefaultPrinter() || GetActiveFormTag() == TagEditor)
    return true;
  // No default printer (a fresh desktop has none): the print dialog offers the printers there
  // are and a PDF file. The source editor shows its own print dialog.
  QPrintDialog dlg(Printer(), this);
  return dlg.exec() == QDialog::Accepted;
}

QFont TFJava::ChooseFont(bool &ok, const QFont &shown, QWidget *owner, const QString &title, bool fixedOnly) {
  const QFontInfo inUse(shown);
  QFont start(shown);
  // Among fixed-pitch fonts only, a substitute of another pitch stands for the built-in one.
  start.setFamily(fixedOnly && !inUse.fixedPitch() ? QString::fromUtf8(TFontSettings::DefaultEditFontName())
                                                   : inUse.family());
  start.setWeight(QFont::Weight(inUse.weight()));
  start.setStyle(inUse.style());
  // The dialog finds a style by its name: the one in use, else the family's of that weight and slant.
  const QStringList styles = QFontDatabase::styles(start.family());
  QString style =
      start.family() == inUse.family() && styles.contains(inUse.styleName()) ? inUse.styleName() : QString();
  for (qsizetype i = 0; style.isEmpty() && i < styles.size(); ++i) {
    const QFont candidate = QFontDatabase::font(start.family(), styles.at(i), 12);
    if (candidate.weight() == inUse.weight() && candidate.style() == inUse.style())
      style = styles.at(i);
  }
  start.setStyleName(style);
  if (inUse.pointSizeF() > 0)
    start.setPointSizeF(inUse.pointSizeF());
  return QFontDialog::getFont(&ok, start, owner, title,
                              fixedOnly ? QFontDialog::MonospacedFonts : QFontDialog::FontDialogOptions());
}

void TFJava::MIFontClick() {
  const int t = GetActiveFormTag();
  TFFormular *active = getActiveForm();
  QFont shown;
  if (t == 7 && FMessages)
    shown = FMessages->TVSearch->font();
  else if (t == 16 && FFileStructure)
    shown = FFileStructure->font();
  else if (active)
    shown = active->GetFont();
  else
    return;
  const bool fixedOnly = t == 1 || t == 4;
  bool ok = false;
  const QFont chosen = ChooseFont(ok, shown, this, Menus.MIFont->text().remove(u'&'), fixedOnly);
  if (!ok)
    return;
  if (t == 1 || t == 2 || t == 4 || t == 6 || t == 11 || t == 14)
    for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
      if (f->FormTag == t)
        f->SetFont(chosen);
  if (t == 7 && FMessages)
    FMessages->SetFont(chosen);
  if (t == 16 && FFileStructure)
    FFileStructure->SetFont(chosen);
}

void TFJava::TBFontMouseDown(bool leftButton) {
  if (fontButtonBusy_)
    return;
  fontButtonBusy_ = true;
  const int delta = leftButton ? 1 : -1;
  const int t = GetActiveFormTag();
  if (t == 1 || t == 4 || t == 6 || t == 11 || t == 14) {
    for (TFFormular *f : QList<TFFormular *>(TDIFormsList))
      f->SetFontSize(delta);
  } else if (t == 2) {
    if (TFFormular *f = getActiveForm())
      f->SetFontSize(delta);
  } else if (t == 7 && FMessages) {
    FMessages->SetFontSize(delta);
  }
  fontButtonBusy_ = false;
}

void TFJava::MICloseClick() {
  MenuUpdateLock lock(this);
  if (TFFormular *f = getActiveForm())
    f->Close();
}

void TFJava::MIConfigurationClick() { ShellConfig::ShowConfiguration(); }
void TFJava::MIAboutClick() { ShellConfig::ShowAbout(this); }

void TFJava::MIUpdateClick() {
  if (!FUpdate)
    return;
  FUpdate->Stop = false;
  FUpdate->EOldVersion->setText(QString::fromLatin1(VelmoraVersion) + QStringLiteral(", ") + TFAbout::GetDate());
  FUpdate->ENewVersion->clear();
  FUpdate->Memo->clear();
  FUpdate->ProgressBar->setValue(0);
  FUpdate->exec();
  if (FUpdate->Stop)
    close();
}
