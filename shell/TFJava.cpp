#include "shell/TFJava.h"
#include "uml/TFClassEditor.h"
#include "uml/TDMUMLModule.h"
#include "uml/TFClassInsert.h"

#include "config/store/FontSettings.h"
#include "config/store/Version.h"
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

TFJava *FJava = nullptr;

MenuUpdateLock::MenuUpdateLock(TFJava *j) : j_(j) {
  if (j_)
    j_->DisableUpdateMenuItems();
}
MenuUpdateLock::~MenuUpdateLock() {
  if (j_)
    j_->EnableUpdateMenuItems();
}

namespace {

// The font button: a left press enlarges, any other press reduces.
class TFontButtonFilter : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto *b = qobject_cast<QToolButton *>(watched);
      if (b && b->isEnabled() && FJava) {
        FJava->TBFontMouseDown(static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

TFJava::TFJava(QWidget *parent) : QMainWindow(parent) {
  FJava = this;
  SetDocumentHost(this);
  SetClassInsertOwner(this);
  setObjectName(QStringLiteral("FJava"));
  caption_ = QStringLiteral("Velmora");
  setWindowTitle(caption_);
  setAcceptDrops(true);
  resize(800, 600);

  CreateMenus();
  CreateToolBar();
  ConnectKindCommands();
  BindSourceEditorToDiagrams();
  UseFolderDialogForDiagrams(this);
  DisableCommandsNotBuilt();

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

  connect(myTabBar, &QTabBar::tabBarClicked, this, [this](int) {
    // The click selects first; the switch follows once the selection has changed.
    QTimer::singleShot(0, this, [this] { myTabBarClick(); });
  });
  connect(myTabBar, &TTabBar::TabCloseClicked, this, &TFJava::myTabBarTabClosed);
  connect(myTabBar, &TTabBar::TabDoubleClicked, this, [this](int) { myTabBarDblClick(); });
  connect(MainPanel, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *w) {
    if (!w || arranging_)
      return;
    if (auto *f = qobject_cast<TFFormular *>(w->widget()); f && f != ActiveTDIChild)
      f->FormMouseActivate();
  });
  myTabBarColorize();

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
  SetupDockSites();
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
  const QString oldTextMark = QStringLiteral(" (") + LNGTextTab + u')';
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
  LNGTextTab = QStringLiteral("Text");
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
               {&LNGTextTab, "LNGTextTab"},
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
  const QString textMark = QStringLiteral(" (") + LNGTextTab + u')';
  if (myTabBar && textMark != oldTextMark) {
    for (int i = 0; i < myTabBar->count(); ++i)
      if (const QString caption = myTabBar->tabText(i); caption.endsWith(oldTextMark))
        myTabBar->setTabText(i, caption.chopped(oldTextMark.size()) + textMark);
    const QList<QAction *> entries = MIWindow->actions();
    for (int k = FixedWindowItems; k < entries.size(); ++k)
      if (const QString caption = entries[k]->text(); caption.endsWith(oldTextMark))
        entries[k]->setText(caption.chopped(oldTextMark.size()) + textMark);
  }
  UpdateCaption();
}

// --- menus and tool bar ---

namespace {
// A menu item; the shortcut is written with the program's key names ("Strg+Umsch+Z").
QAction *Item(QWidget *owner, QMenu *menu, const char *name, const QString &caption, const char *shortcut = nullptr) {
  auto *a = new QAction(caption, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (shortcut)
    a->setShortcut(ShellConfig::ShortCut(QString::fromUtf8(shortcut)));
  menu->addAction(a);
  return a;
}
QMenu *Menu(QWidget *owner, QMenu *parentMenu, QMenuBar *bar, const char *name, const QString &caption) {
  auto *m = new QMenu(caption, owner);
  m->setObjectName(QString::fromLatin1(name));
  m->menuAction()->setObjectName(QString::fromLatin1(name));
  if (parentMenu)
    parentMenu->addMenu(m);
  else
    bar->addMenu(m);
  return m;
}
} // namespace

void TFJava::CreateMenus() {
  QMenuBar *bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));

  MIFile = Menu(this, nullptr, bar, "MIFile", QStringLiteral("&Datei"));
  MINew = Menu(this, MIFile, bar, "MINew", QStringLiteral("&Neu"));
  MINewPascal = Item(this, MINew, "MINewPascal", QStringLiteral("&Pascal"), "Strg+N");
  MINewText = Item(this, MINew, "MINewText", QStringLiteral("&Text"));
  MINewHtml = Item(this, MINew, "MINewHtml", QStringLiteral("&Html"));
  MINew->addSeparator();
  MINewClass = Item(this, MINew, "MINewClass", QStringLiteral("&Klasse"));
  MINewStructogram = Item(this, MINew, "MINewStructogram", QStringLiteral("&Struktogramm"));
  MINewSequencediagram = Item(this, MINew, "MINewSequencediagram", QStringLiteral("S&equenzdiagramm"));
  MIOpen = Item(this, MIFile, "MIOpen", QStringLiteral("Ö&ffnen..."), "Strg+O");
  MIReopen = Menu(this, MIFile, bar, "MIReopen", QStringLiteral("Neu &öffnen"));
  MIFile->addSeparator();
  MISave = Item(this, MIFile, "MISave", QStringLiteral("&Speichern"), "Strg+S");
  MISaveAs = Item(this, MIFile, "MISaveAs", QStringLiteral("Speichern &unter..."));
  MIClose = Item(this, MIFile, "MIClose", QStringLiteral("S&chließen"), "Strg+F4");
  MIExport = Item(this, MIFile, "MIExport", QStringLiteral("E&xportieren"));
  MIFile->addSeparator();
  MIPrint = Item(this, MIFile, "MIPrint", QStringLiteral("&Drucken"), "Strg+P");
  MIPrintSetup = Item(this, MIFile, "MIPrintSetup", QStringLiteral("Drucker&einrichtung"));
  MIFile->addSeparator();
  MIExit = Item(this, MIFile, "MIExit", QStringLiteral("&Beenden"), "Strg+Q");

  MIEdit = Menu(this, nullptr, bar, "MIEdit", QStringLiteral("B&earbeiten"));
  MIUndo = Item(this, MIEdit, "MIUndo", QStringLiteral("&Rückgängig"), "Strg+Z");
  MIRedo = Item(this, MIEdit, "MIRedo", QStringLiteral("&Widerrufen"));
  MIEdit->addSeparator();
  MICut = Item(this, MIEdit, "MICut", QStringLiteral("&Ausschneiden"), "Strg+X");
  MICopyMenu = Menu(this, MIEdit, bar, "MICopy", QStringLiteral("&Kopieren"));
  MICopy = MICopyMenu->menuAction();
  MICopyNormal = Item(this, MICopyMenu, "MICopyNormal", QStringLiteral("&Normal"), "Strg+C");
  MICopyRTF = Item(this, MICopyMenu, "MICopyRTF", QStringLiteral("&RTF"), "Strg+Alt+C");
  MICopyRtfNumbered = Item(this, MICopyMenu, "MICopyRtfNumbered", QStringLiteral("RTF n&ummeriert"));
  MICopyHTML = Item(this, MICopyMenu, "MICopyHTML", QStringLiteral("&HTML"));
  MICopyHTMLAsText = Item(this, MICopyMenu, "MICopyHTMLAsText", QStringLiteral("HTML als &Text"));
  MICopyNumbered = Item(this, MICopyMenu, "MICopyNumbered", QStringLiteral("Nu&mmeriert"));
  MIPaste = Item(this, MIEdit, "MIPaste", QStringLiteral("&Einfügen"), "Strg+V");
  MIEdit->addSeparator();
  MISearch = Item(this, MIEdit, "MISearch", QStringLiteral("&Suchen"), "Strg+F");
  MISearchAgain = Item(this, MIEdit, "MISearchAgain", QStringLiteral("Weitersuc&hen"), "F3");
  MIReplace = Item(this, MIEdit, "MIReplace", QStringLiteral("Erset&zen"), "Strg+R");
  MISearchInFiles = Item(this, MIEdit, "MISearchInFiles", QStringLiteral("&In Dateien ..."));
  MIEdit->addSeparator();
  MIUnindent = Item(this, MIEdit, "MIUnindent", QStringLiteral("Ausr&ücken"));
  MIIndent = Item(this, MIEdit, "MIIndent", QStringLiteral("Ei&nrücken"));
  MIStructuredIndent =
      Item(this, MIEdit, "MIStructuredIndent", QStringLiteral("Strukturiert einrü&cken"), "Strg+Alt+I");
  MIStructuredIndent->setVisible(false);
  MICommentOnOff = Item(this, MIEdit, "MICommentOnOff", QStringLiteral("Ein-/Auskommen&tieren"), "Strg+K");
  MIEdit->addSeparator();
  MIGotoLine = Item(this, MIEdit, "MIGotoLine", QStringLiteral("&Gehe zur Zeile"), "Strg+G");
  MIUnicode = Item(this, MIEdit, "MIUnicode", QStringLiteral("Unic&ode einfügen"));
  // These three are set when the window is created rather than with the form.
  MIRedo->setShortcut(ShellConfig::ShortCut(QStringLiteral("Strg+Umsch+Z")));
  MIUnindent->setShortcut(ShellConfig::ShortCut(QStringLiteral("Strg+Umsch+U")));
  MIIndent->setShortcut(ShellConfig::ShortCut(QStringLiteral("Strg+Umsch+I")));

  MIUML = Menu(this, nullptr, bar, "MIUML", QStringLiteral("&UML"));
  MINewUML = Item(this, MIUML, "MINewUML", QStringLiteral("&Neu"));
  MINewUMLClass = Item(this, MIUML, "MINewUMLClass", QStringLiteral("Neue &Klasse"));
  MIClassOpen = Item(this, MIUML, "MIClassOpen", QStringLiteral("Klasse ö&ffnen"));
  MIClassEditor = Item(this, MIUML, "MIClassEditor", QStringLiteral("Klasse &bearbeiten"));
  MINewComment = Item(this, MIUML, "MINewComment", QStringLiteral("Neuer K&ommentar"));
  MINewLayout = Item(this, MIUML, "MINewLayout", QStringLiteral("Neu &layouten"));
  MIRefresh = Item(this, MIUML, "MIRefresh", QStringLiteral("&Aktualisieren"));
  MIDiagramFromOpenFiles = Item(this, MIUML, "MIDiagramFromOpenFiles", QStringLiteral("&Diagramm aus Dateien"));
  MIDiagramFromFolder = Item(this, MIUML, "MIDiagramFromFolder", QStringLiteral("Diagramm aus O&rdner..."));
  MIUMLCreateSequencediagram =
      Item(this, MIUML, "MIUMLCreateSequencediagram", QStringLiteral("&Erzeuge Sequenzdiagramm"));
  MISaveAsPicture = Item(this, MIUML, "MISaveAsPicture", QStringLiteral("Als Bild &speichern..."));

  MITools = Menu(this, nullptr, bar, "MITools", QStringLiteral("&Tools"));
  MICompare = Item(this, MITools, "MICompare", QStringLiteral("&Textvergleich"));

  MIWindow = Menu(this, nullptr, bar, "MIWindow", QStringLiteral("&Fenster"));
  MIMessages = Item(this, MIWindow, "MIMessages", QStringLiteral("Mel&dungen ein/aus"), "Strg+M");
  MIFileStructure = Item(this, MIWindow, "MIFileStructure", QStringLiteral("S&truktur ein/aus"), "Strg+D");
  MIExplorer = Item(this, MIWindow, "MIExplorer", QStringLiteral("&Explorer"), "Strg+E");
  MIWindow->addSeparator();
  MIFont = Item(this, MIWindow, "MIFont", QStringLiteral("&Schriftart"));
  MIConfiguration = Item(this, MIWindow, "MIConfiguration", QStringLiteral("&Konfiguration"));
  MIWindow->addSeparator();
  MIMaximized = Item(this, MIWindow, "MIMaximized", QStringLiteral("&Maximieren"));
  MICascade = Item(this, MIWindow, "MICascade", QStringLiteral("Ü&berlappend"));
  MITileVertical = Item(this, MIWindow, "MITileVertical", QStringLiteral("&Nebeneinander"));
  MITileHorizontal = Item(this, MIWindow, "MITileHorizontal", QStringLiteral("&Untereinander"));
  MIWindow->addSeparator();

  MIHelp = Menu(this, nullptr, bar, "MIHelp", QStringLiteral("&Hilfe"));
  MIWebsite = Item(this, MIHelp, "MIWebsite", QStringLiteral("&Website"));
  MIUpdate = Item(this, MIHelp, "MIUpdate", QStringLiteral("&Update"));
  MIAbout = Item(this, MIHelp, "MIAbout", QStringLiteral("Inf&o"));

  connect(MINewPascal, &QAction::triggered, this, [this] { MINewClick(1); });
  connect(MINewText, &QAction::triggered, this, [this] { MINewClick(2); });
  connect(MINewHtml, &QAction::triggered, this, [this] { MINewClick(3); });
  connect(MINewSequencediagram, &QAction::triggered, this, &TFJava::MINewSequencediagramClick);
  connect(MIOpen, &QAction::triggered, this, &TFJava::MIOpenClick);
  connect(MISave, &QAction::triggered, this, &TFJava::MISaveClick);
  connect(MISaveAs, &QAction::triggered, this, &TFJava::MISaveAsClick);
  connect(MIExport, &QAction::triggered, this, &TFJava::MIExportClick);
  connect(MINewStructogram, &QAction::triggered, this, &TFJava::SBStructogramClick);
  connect(MIClose, &QAction::triggered, this, &TFJava::MICloseClick);
  connect(MIPrint, &QAction::triggered, this, [this] {
    if (TFFormular *f = getActiveForm(); f && PreparePrint())
      f->Print();
  });
  connect(MIPrintSetup, &QAction::triggered, this, [this] {
    // Also without a default printer: the dialog offers the printers there are and a PDF file.
    QPrintDialog dlg(Printer(), this);
    if (dlg.exec() == QDialog::Accepted && !Printer()->printerName().isEmpty())
      ShellConfig::WriteStringU(QStringLiteral("Printer"), QStringLiteral("Printer"), Printer()->printerName());
  });
  connect(MIExit, &QAction::triggered, this, [this] {
    DisableUpdateMenuItems();
    if (!close())
      EnableUpdateMenuItems();
  });
  const auto toActive = [this](void (TFFormular::*op)()) {
    return [this, op] {
      if (TFFormular *f = getActiveForm())
        (f->*op)();
    };
  };
  connect(MIUndo, &QAction::triggered, this, toActive(&TFFormular::Undo));
  connect(MIRedo, &QAction::triggered, this, toActive(&TFFormular::Redo));
  connect(MICut, &QAction::triggered, this, toActive(&TFFormular::CutToClipboard));
  connect(MICopyNormal, &QAction::triggered, this, toActive(&TFFormular::CopyToClipboard));
  connect(MIPaste, &QAction::triggered, this, toActive(&TFFormular::PasteFromClipboard));
  connect(MISearch, &QAction::triggered, this, toActive(&TFFormular::Search));
  connect(MISearchAgain, &QAction::triggered, this, toActive(&TFFormular::SearchAgain));
  connect(MIReplace, &QAction::triggered, this, toActive(&TFFormular::Replace));
  connect(MIGotoLine, &QAction::triggered, this, &TFJava::MIGotoLineClick);
  connect(MIUnicode, &QAction::triggered, this, &TFJava::MIUnicodeClick);
  connect(MISearchInFiles, &QAction::triggered, this, &TFJava::MISearchInFilesClick);
  connect(MICompare, &QAction::triggered, this, &TFJava::MICompareClick);
  connect(MIExplorer, &QAction::triggered, this, &TFJava::MIExplorerClick);
  connect(MIFont, &QAction::triggered, this, &TFJava::MIFontClick);
  connect(MIConfiguration, &QAction::triggered, this, &TFJava::MIConfigurationClick);
  connect(MIMaximized, &QAction::triggered, this, &TFJava::MIMaximizedClick);
  connect(MICascade, &QAction::triggered, this, &TFJava::MICascadeClick);
  connect(MITileVertical, &QAction::triggered, this, &TFJava::MITileVerticalClick);
  connect(MITileHorizontal, &QAction::triggered, this, &TFJava::MITileHorizontalClick);
  connect(MIAbout, &QAction::triggered, this, &TFJava::MIAboutClick);
  connect(MIUpdate, &QAction::triggered, this, &TFJava::MIUpdateClick);
  connect(MIWebsite, &QAction::triggered, this, [this] { CallHelp(ShellConfig::WebsiteAddress()); });
}

void TFJava::DisableCommandsNotBuilt() {
  // Visible but disabled until their windows are part of the program, so a click never seems to
  // do nothing; the menu enabling leaves them alone. Every command is built at present.
}

void TFJava::CreateToolBar() {
  MainToolBar = addToolBar(QStringLiteral("MainToolBar"));
  MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
  MainToolBar->setMovable(false);
  // The tool bar is always there: no context menu offers to hide it under its object name.
  MainToolBar->toggleViewAction()->setVisible(false);
  MainToolBar->setIconSize(QSize(18, 18));
  const auto button = [this](const char *name, const QString &hint) {
    auto *a = new QAction(this);
    a->setObjectName(QString::fromLatin1(name));
    a->setText(hint); // also the tool tip, so translating the text translates the hint
    MainToolBar->addAction(a);
    return a;
  };
  TBOpen = button("TBOpen", QStringLiteral("Öffnen"));
  TBSave = button("TBSave", QStringLiteral("Speichern"));
  TBSaveAll = button("TBSaveAll", QStringLiteral("Alles speichern"));
  TBRedo = button("TBRedo", QStringLiteral("Widerrufen"));
  TBUndo = button("TBUndo", QStringLiteral("Rückgängig"));
  TBFont = button("TBFont", QStringLiteral("Schrift größer (linke Maustaste) oder kleiner (rechte)"));
  TBDiagramFromOpenFiles = button("TBDiagramFromOpenFiles", QStringLiteral("Diagramm aus geöffneten Dateien"));
  TBMessages = button("TBMessages", QStringLiteral("Meldungen ein/aus"));
  TBNew = button("TBNew", QStringLiteral("Neue Pascal-Datei"));
  TBClass = button("TBClass", QStringLiteral("Neue Klasse"));
  TBStructogram = button("TBStructogram", QStringLiteral("Neues Struktogramm"));
  TBSequence = button("TBSequence", QStringLiteral("Neues Sequenzdiagramm"));
  if (QWidget *w = MainToolBar->widgetForAction(TBFont))
    w->installEventFilter(new TFontButtonFilter(this));
  connect(TBOpen, &QAction::triggered, this, &TFJava::MIOpenClick);
  connect(TBSave, &QAction::triggered, this, &TFJava::MISaveClick);
  connect(TBSaveAll, &QAction::triggered, this, &TFJava::MISaveAllClick);
  connect(TBUndo, &QAction::triggered, MIUndo, &QAction::trigger);
  connect(TBRedo, &QAction::triggered, MIRedo, &QAction::trigger);
  connect(TBNew, &QAction::triggered, this, [this] { MINewClick(1); });
  connect(TBStructogram, &QAction::triggered, this, &TFJava::SBStructogramClick);
  connect(TBSequence, &QAction::triggered, this, &TFJava::MINewSequencediagramClick);
  ApplyImages(false);
}

void TFJava::ApplyImages(bool dark) {
  if (!DMImages)
    return;
  const struct {
    QAction *a;
    TImage image;
  } images[] = {{TBOpen, TImage::Open},
                {TBSave, TImage::Save},
                {TBSaveAll, TImage::SaveAll},
                {TBRedo, TImage::Redo},
                {TBUndo, TImage::Undo},
                {TBFont, TImage::Font},
                {TBDiagramFromOpenFiles, TImage::DiagramFromOpenFiles},
                {TBMessages, TImage::Messages},
                {TBNew, TImage::New},
                {TBClass, TImage::Class},
                {TBStructogram, TImage::Structogram},
                {TBSequence, TImage::Sequence},
                {MIOpen, TImage::Open},
                {MISave, TImage::Save},
                {MIPrint, TImage::Print},
                {MIUndo, TImage::Undo},
                {MIRedo, TImage::Redo},
                {MICut, TImage::Cut},
                {MICopyNormal, TImage::Copy},
                {MIPaste, TImage::Paste},
                {MISearch, TImage::Search},
                {MIIndent, TImage::Indent},
                {MIUnindent, TImage::Unindent},
                {MICommentOnOff, TImage::Comment},
                {MIFont, TImage::Font},
                {MIConfiguration, TImage::Configuration},
                {MIAbout, TImage::Help}};
  for (const auto &i : images)
    if (i.a)
      i.a->setIcon(DMImages->Icon(i.image, dark));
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
    ApplyImages(ShellConfig::isDark());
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
    ShowToolWindows();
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
    LayoutDockPanels();
  } catch (const Exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFJava.OpenFiles"));
  } catch (const std::exception &e) {
    LogExceptionSilent(e, QStringLiteral("TFJava.OpenFiles"));
  }
  opensBehind_ = false;
  if (historyToWrite_)
    WriteFileHistory();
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
  keptOpenByUser_ = false;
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
      if (TDIFormsList.contains(f) && !keptOpenByUser_)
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
  SaveToolWindows();
  if (FClassEditor)
    FClassEditor->SaveWindow();
  ShellConfig::SaveAll();
  return true;
}

void TFJava::resizeEvent(QResizeEvent *event) { QMainWindow::resizeEvent(event); }

void TFJava::UpdateCaption() {
  TFFormular *f = ActiveTDIChild && TDIFormsList.contains(ActiveTDIChild) ? ActiveTDIChild : getSelectedTabForm();
  caption_ = f && !f->Pathname.isEmpty() ? QStringLiteral("Velmora - ") + f->Pathname + TextTabMark(f, f->Pathname)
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

void TFJava::DisableUpdateMenuItems() { ++UpdateMenuItemsCount; }

void TFJava::EnableUpdateMenuItems() {
  if (UpdateMenuItemsCount > 0)
    --UpdateMenuItemsCount;
  if (UpdateMenuItemsCount == 0)
    UpdateMenuItems();
}

void TFJava::RunButtonToStop(bool) { UpdateMenuItems(); }

void TFJava::UpdateMenuItems() {
  if (UpdateMenuItemsCount > 0)
    return;
  EditorForm = nullptr;
  ActiveTDIChild = getSelectedTabForm();
  UpdateCaption();
  const int t = GetActiveFormTag();
  const int c = myTabBar ? myTabBar->count() : 0;
  bool E = false;
  if (t == 1) {
    EditorForm = SourceEditor(ActiveTDIChild);
    E = EditorForm && EditorForm->Editor;
  }
  const auto set = [](QAction *a, bool on) {
    if (a && a->isEnabled() != on)
      a->setEnabled(on);
  };
  const auto in = [t](std::initializer_list<int> tags) {
    for (int x : tags)
      if (x == t)
        return true;
    return false;
  };
  if (t == 9 || c == 0)
    for (QAction *a : {MIRedo, MIUndo, MICut, MICopy, MIPaste, TBRedo, TBUndo})
      set(a, false);
  set(MISave, in({1, 2, 4, 11, 14}));
  set(TBSave, MISave->isEnabled());
  set(MISaveAs, in({1, 2, 11, 14}));
  for (QAction *a : {MIClose, MIPrint, MIMaximized, MICascade, MITileVertical, MITileHorizontal})
    set(a, c > 0);
  set(MIExport, activeTool_ < 0 && ActiveTDIChild && ActiveTDIChild->CanExport());
  for (QAction *a : {MISearch, MISearchAgain, MIReplace, MIGotoLine})
    set(a, E || t == 4);
  const bool unicode = E && EditorForm->Document->Encoding != QLatin1String("ANSI");
  set(MIUnicode, unicode);
  if (MIUnicode->isVisible() != unicode)
    MIUnicode->setVisible(unicode);
  UpdateKindCommands();
  set(MIFont, in({1, 2, 4, 6, 7, 11, 14, 16}));
  set(TBFont, in({1, 2, 4, 6, 7, 9, 11, 14}));
  emit DocumentsChanged();
}

bool TFJava::PreparePrint() {
  if (HasDefaultPrinter() || GetActiveFormTag() == TFFormular::TagEditor)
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
  const QFont chosen = ChooseFont(ok, shown, this, MIFont->text().remove(u'&'), fixedOnly);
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
