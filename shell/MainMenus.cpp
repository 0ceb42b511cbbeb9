// The main window's menus and tool bar, their enabling and the items behind the command ids.
#include "shell/MainMenus.h"

#include "config/store/ShortCuts.h"
#include "document/TDocumentKinds.h"
#include "shell/ShellConfig.h"
#include "shell/TFJava.h"
#include "util/widgets/Controls.h"
#include "util/widgets/TDMImages.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace {

// The font button: a left press enlarges, any other press reduces.
class TFontButtonFilter : public QObject {
public:
  using QObject::QObject;
  // CreateToolBar installs this on the widget the tool bar made for TBFont. Swallowing the press
  // with true keeps it from the tool button, so a mouse press on the enabled button does not go on
  // to trigger the action. The filter tells left from right, which the action's triggered signal
  // cannot do.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto *b = qobject_cast<QToolButton *>(watched);
      // A disabled button, or a moment without a main window, falls through to the default
      // handling below instead of changing the font.
      if (b && b->isEnabled() && FJava) {
        FJava->TBFontMouseDown(static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton);
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

} // namespace

namespace {
// A menu item; the shortcut is written with the program's key names ("Strg+Umsch+Z").
QAction *Item(QWidget *owner, QMenu *menu, const char *name, const QString &caption, const char *shortcut = nullptr) {
  // The action belongs to owner, not to the menu: QMenu::addAction(QAction *) takes no ownership.
  // It therefore lives as long as the main window, and the raw pointers kept in the members and
  // lists stay valid that long.
  auto *a = new QAction(caption, owner);
  a->setObjectName(QString::fromLatin1(name));
  if (shortcut)
    a->setShortcut(ShellConfig::ShortCut(QString::fromUtf8(shortcut)));
  menu->addAction(a);
  return a;
}
// With a parentMenu the new menu becomes its submenu and bar is not used; without one it goes to
// the end of the bar. The object name has to be set here, because AddKindItems compares it with
// the menu name in the kinds' entries. The menu's action gets the same name.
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

namespace {} // namespace

// The order matters. CreateToolBar connects TBUndo and TBRedo to menu items and puts the kinds'
// buttons into the entries CreateMenus has collected in kindItems_. MapCommands and
// ConnectKindCommands then read that finished list; run earlier, they would miss the buttons.
void TMainMenus::Create() {
  CreateMenus();
  CreateToolBar();
  MapCommands();
  ConnectKindCommands();
}

// Copies the pointers, so an entry added to kindItems_ afterwards is not found by command id.
// ItemsOf takes the first match, and the main window's own entries come first, so they win over a
// kind's entry with the same id. Copy stands for the submenu's action, CopyNormal for the item
// inside it.
void TMainMenus::MapCommands() {
  commands_ = {
      {TCommand::Undo, MIUndo, TBUndo}, {TCommand::Redo, MIRedo, TBRedo},       {TCommand::Cut, MICut},
      {TCommand::Copy, MICopy},         {TCommand::CopyNormal, MICopyNormal},   {TCommand::Paste, MIPaste},
      {TCommand::Search, MISearch},     {TCommand::SearchAgain, MISearchAgain}, {TCommand::Replace, MIReplace},
      {TCommand::SaveAs, MISaveAs},     {TCommand::Export, MIExport},           {TCommand::Font, MIFont},
  };
  // An entry may have a button and no item. ItemOf then gives null, and TriggerCommand and
  // RunCommand do nothing for that id.
  for (const TKindItems &k : kindItems_)
    commands_.append({k.Id, k.Item, k.Button});
}

// Appends at the menu's current end, so the place of the call within CreateMenus decides where the
// items stand. The match is by object name, not by member name: an entry meant for MICopyMenu must
// say "MICopy". An entry without a name makes no item here.
void TMainMenus::AddKindItems(QMenu *Menu) {
  for (const TDocumentKind &kind : DocumentKinds().All())
    for (const TKindCommand &c : kind.Commands)
      if (!c.Entry.Name.isEmpty() && c.Entry.Menu == Menu->objectName()) {
        // Item takes plain char pointers; these two arrays keep the bytes alive during the call.
        const QByteArray name = c.Entry.Name.toLatin1();
        const QByteArray shortcut = c.Entry.Shortcut.toUtf8();
        QAction *a =
            Item(&J, Menu, name.constData(), c.Entry.Caption, shortcut.isEmpty() ? nullptr : shortcut.constData());
        // A hidden item is still recorded below, so its command id can be looked up, enabled and
        // run like the others.
        if (c.Entry.Hidden)
          a->setVisible(false);
        // The button fields stay empty until AddKindButtons finds this entry by its id.
        kindItems_.append({c.Id, a, nullptr, c.Entry.Image, std::nullopt});
      }
}

// Runs over the kinds' menus in registration order. AddKindItems in turn searches the commands of
// every kind, so one kind can put an item into a menu that another kind declares.
void TMainMenus::AddKindMenus(QMenuBar *Bar) {
  for (const TDocumentKind &kind : DocumentKinds().All())
    for (const TKindMenu &m : kind.Menus) {
      const QByteArray name = m.Name.toLatin1();
      AddKindItems(Menu(&J, nullptr, Bar, name.constData(), m.Caption));
    }
}

// Called after each of the main window's own buttons, with that button's name in After. A kind's
// button cannot serve as the anchor of another, since the Button callback does not search again;
// an entry whose After names none of the main window's buttons is not made.
void TMainMenus::AddKindButtons(const QString &After,
                                const std::function<QAction *(const char *, const QString &)> &Button) {
  for (const TDocumentKind &kind : DocumentKinds().All())
    for (const TKindCommand &c : kind.Commands)
      if (!c.Button.Name.isEmpty() && c.Button.After == After) {
        const QByteArray name = c.Button.Name.toLatin1();
        QAction *b = Button(name.constData(), c.Button.Hint);
        bool found = false;
        // Joins the button to the first entry of the same command that has no button yet, usually
        // the one its menu item made. With one item and two buttons for an id, the first button
        // fills the item's entry and the second finds it taken and gets its own. ButtonOf then
        // returns the first, while enabling and images reach both.
        for (TKindItems &k : kindItems_)
          if (k.Id == c.Id && !k.Button) {
            k.Button = b;
            k.ButtonImage = c.Button.Image;
            found = true;
            break;
          }
        // The item is null here, so code that walks kindItems_ has to check both pointers.
        if (!found)
          kindItems_.append({c.Id, nullptr, b, std::nullopt, c.Button.Image});
      }
}

// After two holds the count goes from 2 to 1 and the result is false, then from 1 to 0 and it is
// true. A release without a hold leaves the count at 0 and also returns true, so the count cannot
// become negative.
bool TMainMenus::Release() {
  if (UpdateMenuItemsCount > 0)
    --UpdateMenuItemsCount;
  return UpdateMenuItemsCount == 0;
}

// The order of the calls is the order on the screen, and the kinds' items and menus are added at
// the point where they are to stand. The handlers are connected at the end, when the items they
// need exist.
void TMainMenus::CreateMenus() {
  QMenuBar *bar = J.menuBar();
  bar->setObjectName(QStringLiteral("MainMenu"));

  MIFile = Menu(&J, nullptr, bar, "MIFile", QStringLiteral("&Datei"));
  MINew = Menu(&J, MIFile, bar, "MINew", QStringLiteral("&Neu"));
  MINewPascal = Item(&J, MINew, "MINewPascal", QStringLiteral("&Pascal"), "Strg+N");
  MINewText = Item(&J, MINew, "MINewText", QStringLiteral("&Text"));
  MINewHtml = Item(&J, MINew, "MINewHtml", QStringLiteral("&Html"));
  MINew->addSeparator();
  AddKindItems(MINew);
  MINewStructogram = Item(&J, MINew, "MINewStructogram", QStringLiteral("&Struktogramm"));
  MINewSequencediagram = Item(&J, MINew, "MINewSequencediagram", QStringLiteral("S&equenzdiagramm"));
  MIOpen = Item(&J, MIFile, "MIOpen", QStringLiteral("Ö&ffnen..."), "Strg+O");
  MIReopen = Menu(&J, MIFile, bar, "MIReopen", QStringLiteral("Neu &öffnen"));
  MIFile->addSeparator();
  MISave = Item(&J, MIFile, "MISave", QStringLiteral("&Speichern"), "Strg+S");
  MISaveAs = Item(&J, MIFile, "MISaveAs", QStringLiteral("Speichern &unter..."));
  MIClose = Item(&J, MIFile, "MIClose", QStringLiteral("S&chließen"), "Strg+F4");
  MIExport = Item(&J, MIFile, "MIExport", QStringLiteral("E&xportieren"));
  MIFile->addSeparator();
  MIPrint = Item(&J, MIFile, "MIPrint", QStringLiteral("&Drucken"), "Strg+P");
  MIPrintSetup = Item(&J, MIFile, "MIPrintSetup", QStringLiteral("Drucker&einrichtung"));
  MIFile->addSeparator();
  MIExit = Item(&J, MIFile, "MIExit", QStringLiteral("&Beenden"), "Strg+Q");

  MIEdit = Menu(&J, nullptr, bar, "MIEdit", QStringLiteral("B&earbeiten"));
  MIUndo = Item(&J, MIEdit, "MIUndo", QStringLiteral("&Rückgängig"), "Strg+Z");
  MIRedo = Item(&J, MIEdit, "MIRedo", QStringLiteral("&Widerrufen"));
  MIEdit->addSeparator();
  MICut = Item(&J, MIEdit, "MICut", QStringLiteral("&Ausschneiden"), "Strg+X");
  MICopyMenu = Menu(&J, MIEdit, bar, "MICopy", QStringLiteral("&Kopieren"));
  // MICopy is the action that opens the submenu, so disabling it in Follow closes off the whole
  // submenu, including the items the kinds add to it.
  MICopy = MICopyMenu->menuAction();
  MICopyNormal = Item(&J, MICopyMenu, "MICopyNormal", QStringLiteral("&Normal"), "Strg+C");
  AddKindItems(MICopyMenu);
  MIPaste = Item(&J, MIEdit, "MIPaste", QStringLiteral("&Einfügen"), "Strg+V");
  MIEdit->addSeparator();
  MISearch = Item(&J, MIEdit, "MISearch", QStringLiteral("&Suchen"), "Strg+F");
  MISearchAgain = Item(&J, MIEdit, "MISearchAgain", QStringLiteral("Weitersuc&hen"), "F3");
  MIReplace = Item(&J, MIEdit, "MIReplace", QStringLiteral("Erset&zen"), "Strg+R");
  MISearchInFiles = Item(&J, MIEdit, "MISearchInFiles", QStringLiteral("&In Dateien ..."));
  MIEdit->addSeparator();
  // If no kind adds anything here, the separators around this place meet; QMenu shows neighbouring
  // separators as one by default.
  AddKindItems(MIEdit);
  MIEdit->addSeparator();
  MIGotoLine = Item(&J, MIEdit, "MIGotoLine", QStringLiteral("&Gehe zur Zeile"), "Strg+G");
  MIUnicode = Item(&J, MIEdit, "MIUnicode", QStringLiteral("Unic&ode einfügen"));
  // Set when the window is created rather than with the form.
  MIRedo->setShortcut(ShellConfig::ShortCut(QStringLiteral("Strg+Umsch+Z")));

  // The menus of the document kinds stand between the Edit menu and the tools.
  AddKindMenus(bar);

  MITools = Menu(&J, nullptr, bar, "MITools", QStringLiteral("&Tools"));
  MICompare = Item(&J, MITools, "MICompare", QStringLiteral("&Textvergleich"));

  MIWindow = Menu(&J, nullptr, bar, "MIWindow", QStringLiteral("&Fenster"));
  MIMessages = Item(&J, MIWindow, "MIMessages", QStringLiteral("Mel&dungen ein/aus"), "Strg+M");
  MIFileStructure = Item(&J, MIWindow, "MIFileStructure", QStringLiteral("S&truktur ein/aus"), "Strg+D");
  MIExplorer = Item(&J, MIWindow, "MIExplorer", QStringLiteral("&Explorer"), "Strg+E");
  MIWindow->addSeparator();
  MIFont = Item(&J, MIWindow, "MIFont", QStringLiteral("&Schriftart"));
  MIConfiguration = Item(&J, MIWindow, "MIConfiguration", QStringLiteral("&Konfiguration"));
  MIWindow->addSeparator();
  MIMaximized = Item(&J, MIWindow, "MIMaximized", QStringLiteral("&Maximieren"));
  MICascade = Item(&J, MIWindow, "MICascade", QStringLiteral("Ü&berlappend"));
  MITileVertical = Item(&J, MIWindow, "MITileVertical", QStringLiteral("&Nebeneinander"));
  MITileHorizontal = Item(&J, MIWindow, "MITileHorizontal", QStringLiteral("&Untereinander"));
  MIWindow->addSeparator();

  MIHelp = Menu(&J, nullptr, bar, "MIHelp", QStringLiteral("&Hilfe"));
  MIWebsite = Item(&J, MIHelp, "MIWebsite", QStringLiteral("&Website"));
  MIUpdate = Item(&J, MIHelp, "MIUpdate", QStringLiteral("&Update"));
  MIAbout = Item(&J, MIHelp, "MIAbout", QStringLiteral("Inf&o"));

  // The number chooses the kind of the new file: 1 is Pascal, 2 text and 3 Html. The tool bar's
  // TBNew passes 1 as well.
  QObject::connect(MINewPascal, &QAction::triggered, &J, [this] { J.MINewClick(1); });
  QObject::connect(MINewText, &QAction::triggered, &J, [this] { J.MINewClick(2); });
  QObject::connect(MINewHtml, &QAction::triggered, &J, [this] { J.MINewClick(3); });
  QObject::connect(MINewSequencediagram, &QAction::triggered, &J, &TFJava::MINewSequencediagramClick);
  QObject::connect(MIOpen, &QAction::triggered, &J, &TFJava::MIOpenClick);
  QObject::connect(MISave, &QAction::triggered, &J, &TFJava::MISaveClick);
  QObject::connect(MISaveAs, &QAction::triggered, &J, &TFJava::MISaveAsClick);
  QObject::connect(MIExport, &QAction::triggered, &J, &TFJava::MIExportClick);
  QObject::connect(MINewStructogram, &QAction::triggered, &J, &TFJava::SBStructogramClick);
  QObject::connect(MIClose, &QAction::triggered, &J, &TFJava::MICloseClick);
  // The active document is looked up first, so PreparePrint is not called when there is none, and
  // nothing is printed unless it returns true.
  QObject::connect(MIPrint, &QAction::triggered, &J, [this] {
    if (TFFormular *f = J.getActiveForm(); f && J.PreparePrint())
      f->Print();
  });
  QObject::connect(MIPrintSetup, &QAction::triggered, &J, [this] {
    // Also without a default printer: the dialog offers the printers there are and a PDF file.
    QPrintDialog dlg(Printer(), &J);
    // The choice is stored after the dialog was accepted and only with a printer name; an empty
    // name leaves the stored printer as it was.
    if (dlg.exec() == QDialog::Accepted && !Printer()->printerName().isEmpty())
      ShellConfig::WriteStringU(QStringLiteral("Printer"), QStringLiteral("Printer"), Printer()->printerName());
  });
  QObject::connect(MIExit, &QAction::triggered, &J, [this] {
    // The updates are switched off before the windows begin to close. Only a refused close
    // switches them on again; after a successful one they stay off.
    J.DisableUpdateMenuItems();
    if (!J.close())
      J.EnableUpdateMenuItems();
  });
  // The Edit menu's commands: the document in front answers them as its kind says.
  const auto toActive = [this](TCommand c) {
    // The command is captured by value, but the active form is asked for at each trigger, so one
    // connection serves whichever document is in front at that time. Without a document nothing
    // happens.
    return [this, c] {
      if (TFFormular *f = J.getActiveForm())
        DocumentKinds().RunViewCommand(*f, c);
    };
  };
  // Copy is missing on purpose of the table's structure: MICopy opens a submenu, and the copying
  // itself is done by MICopyNormal.
  const struct {
    QAction *item;
    TCommand command;
  } edits[] = {{MIUndo, TCommand::Undo},
               {MIRedo, TCommand::Redo},
               {MICut, TCommand::Cut},
               {MICopyNormal, TCommand::CopyNormal},
               {MIPaste, TCommand::Paste},
               {MISearch, TCommand::Search},
               {MISearchAgain, TCommand::SearchAgain},
               {MIReplace, TCommand::Replace}};
  for (const auto &e : edits)
    QObject::connect(e.item, &QAction::triggered, &J, toActive(e.command));
  QObject::connect(MIGotoLine, &QAction::triggered, &J, &TFJava::MIGotoLineClick);
  QObject::connect(MIUnicode, &QAction::triggered, &J, &TFJava::MIUnicodeClick);
  QObject::connect(MISearchInFiles, &QAction::triggered, &J, &TFJava::MISearchInFilesClick);
  QObject::connect(MICompare, &QAction::triggered, &J, &TFJava::MICompareClick);
  QObject::connect(MIExplorer, &QAction::triggered, &J, &TFJava::MIExplorerClick);
  QObject::connect(MIFont, &QAction::triggered, &J, &TFJava::MIFontClick);
  QObject::connect(MIConfiguration, &QAction::triggered, &J, &TFJava::MIConfigurationClick);
  QObject::connect(MIMaximized, &QAction::triggered, &J, &TFJava::MIMaximizedClick);
  QObject::connect(MICascade, &QAction::triggered, &J, &TFJava::MICascadeClick);
  QObject::connect(MITileVertical, &QAction::triggered, &J, &TFJava::MITileVerticalClick);
  QObject::connect(MITileHorizontal, &QAction::triggered, &J, &TFJava::MITileHorizontalClick);
  QObject::connect(MIAbout, &QAction::triggered, &J, &TFJava::MIAboutClick);
  QObject::connect(MIUpdate, &QAction::triggered, &J, &TFJava::MIUpdateClick);
  QObject::connect(MIWebsite, &QAction::triggered, &J, [this] { J.CallHelp(ShellConfig::WebsiteAddress()); });
}

// Needs the menus to exist, because the undo and redo buttons are connected to their menu items
// and the kinds' buttons look for their items' entries.
void TMainMenus::CreateToolBar() {
  MainToolBar = J.addToolBar(QStringLiteral("MainToolBar"));
  MainToolBar->setObjectName(QStringLiteral("MainToolBar"));
  MainToolBar->setMovable(false);
  // The tool bar is always there: no context menu offers to hide it under its object name.
  MainToolBar->toggleViewAction()->setVisible(false);
  MainToolBar->setIconSize(QSize(18, 18));
  const auto button = [this](const char *name, const QString &hint) {
    auto *a = new QAction(&J);
    a->setObjectName(QString::fromLatin1(name));
    a->setText(hint); // also the tool tip, so translating the text translates the hint
    // The button has to be in the tool bar before the kinds' buttons are asked for, as they are
    // appended right behind it.
    MainToolBar->addAction(a);
    // The kinds' buttons that follow it.
    AddKindButtons(QString::fromLatin1(name), [this](const char *kindName, const QString &kindHint) {
      auto *b = new QAction(&J);
      b->setObjectName(QString::fromLatin1(kindName));
      b->setText(kindHint);
      MainToolBar->addAction(b);
      return b;
    });
    return a;
  };
  TBOpen = button("TBOpen", QStringLiteral("Öffnen"));
  TBSave = button("TBSave", QStringLiteral("Speichern"));
  TBSaveAll = button("TBSaveAll", QStringLiteral("Alles speichern"));
  TBRedo = button("TBRedo", QStringLiteral("Widerrufen"));
  TBUndo = button("TBUndo", QStringLiteral("Rückgängig"));
  TBFont = button("TBFont", QStringLiteral("Schrift größer (linke Maustaste) oder kleiner (rechte)"));
  TBMessages = button("TBMessages", QStringLiteral("Meldungen ein/aus"));
  TBNew = button("TBNew", QStringLiteral("Neue Pascal-Datei"));
  TBStructogram = button("TBStructogram", QStringLiteral("Neues Struktogramm"));
  TBSequence = button("TBSequence", QStringLiteral("Neues Sequenzdiagramm"));
  // The widget exists only once the action has been added to the tool bar. The filter is a child
  // of the main window and is freed with it.
  if (QWidget *w = MainToolBar->widgetForAction(TBFont))
    w->installEventFilter(new TFontButtonFilter(&J));
  QObject::connect(TBOpen, &QAction::triggered, &J, &TFJava::MIOpenClick);
  QObject::connect(TBSave, &QAction::triggered, &J, &TFJava::MISaveClick);
  QObject::connect(TBSaveAll, &QAction::triggered, &J, &TFJava::MISaveAllClick);
  // The button goes through the menu item, so both share one handler, and a disabled item also
  // stops its button.
  QObject::connect(TBUndo, &QAction::triggered, MIUndo, &QAction::trigger);
  QObject::connect(TBRedo, &QAction::triggered, MIRedo, &QAction::trigger);
  QObject::connect(TBNew, &QAction::triggered, &J, [this] { J.MINewClick(1); });
  QObject::connect(TBStructogram, &QAction::triggered, &J, &TFJava::SBStructogramClick);
  QObject::connect(TBSequence, &QAction::triggered, &J, &TFJava::MINewSequencediagramClick);
  ApplyImages(false);
}

// Can be called again to change between the light and the dark images. Without the image list it
// returns and leaves the icons as they are, so a later call has to set them.
void TMainMenus::ApplyImages(bool dark) {
  if (!DMImages)
    return;
  const struct {
    QAction *a;
    TImage image;
  } images[] = {{TBOpen, TImage::Open},         {TBSave, TImage::Save},       {TBSaveAll, TImage::SaveAll},
                {TBRedo, TImage::Redo},         {TBUndo, TImage::Undo},       {TBFont, TImage::Font},
                {TBMessages, TImage::Messages}, {TBNew, TImage::New},         {TBStructogram, TImage::Structogram},
                {TBSequence, TImage::Sequence}, {MIOpen, TImage::Open},       {MISave, TImage::Save},
                {MIPrint, TImage::Print},       {MIUndo, TImage::Undo},       {MIRedo, TImage::Redo},
                {MICut, TImage::Cut},           {MICopyNormal, TImage::Copy}, {MIPaste, TImage::Paste},
                {MISearch, TImage::Search},     {MIFont, TImage::Font},       {MIConfiguration, TImage::Configuration},
                {MIAbout, TImage::Help}};
  for (const auto &i : images)
    if (i.a)
      i.a->setIcon(DMImages->Icon(i.image, dark));
  // The images of a kind's item and button are separate and optional; one without an image is left
  // untouched.
  for (const TKindItems &k : kindItems_) {
    if (k.Item && k.ItemImage)
      k.Item->setIcon(DMImages->Icon(*k.ItemImage, dark));
    if (k.Button && k.ButtonImage)
      k.Button->setIcon(DMImages->Icon(*k.ButtonImage, dark));
  }
}

// State.Kind is null while a tool window is active, which disables Save and Save as even if
// documents are open in the tabs. Close, print and the window arrangement depend on the number of
// tabs instead and stay enabled then.
void TMainMenus::Follow(const TMenuState &State) {
  const int tool = State.Tool;
  const TDocumentKind *kind = State.Kind;
  const int c = State.Tabs;
  // Touches an action only when its state differs, so repeated calls with the same state cause no
  // change signals.
  const auto set = [](QAction *a, bool on) {
    if (a && a->isEnabled() != on)
      a->setEnabled(on);
  };
  // These are only switched off here; nothing in Follow switches them on again. SetCommandEnabled
  // is the way to do that, for example with Undo, which reaches both MIUndo and TBUndo.
  if (tool == ToolCodeTemplates || c == 0)
    for (QAction *a : {MIRedo, MIUndo, MICut, MICopy, MIPaste, TBRedo, TBUndo})
      set(a, false);
  set(MISave, kind && kind->Saves);
  set(TBSave, MISave->isEnabled());
  set(MISaveAs, kind && kind->SavesAs);
  for (QAction *a : {MIClose, MIPrint, MIMaximized, MICascade, MITileVertical, MITileHorizontal})
    set(a, c > 0);
  set(MIExport, State.Export);
  // Go to line stands with the search: both need lines.
  for (QAction *a : {MISearch, MISearchAgain, MIReplace, MIGotoLine})
    set(a, State.Search);
  // The item is hidden as well as disabled, so it shows just while the editor's text is visible
  // and its encoding can take any character.
  const bool unicode = State.Editor && State.Unicode;
  set(MIUnicode, unicode);
  if (MIUnicode->isVisible() != unicode)
    MIUnicode->setVisible(unicode);
  UpdateKindCommands();
  // Every kind of document has a font; of the tool windows, the menu item reaches the messages
  // and the structure, the button the messages and the code templates.
  set(MIFont, kind || tool == ToolMessages || tool == ToolStructure);
  set(TBFont, kind || tool == ToolMessages || tool == ToolCodeTemplates);
}

// Must run once, after the items and buttons are complete; a second run would connect them again
// and each click would run its command twice. The id is copied out of the entry because the
// handler outlives the loop.
void TMainMenus::ConnectKindCommands() {
  for (const TKindItems &k : kindItems_) {
    const TCommand c = k.Id;
    for (QAction *a : {k.Item, k.Button})
      if (a)
        QObject::connect(a, &QAction::triggered, &J, [c] { DocumentKinds().RunCommand(c); });
  }
}

// A command without an Enabled function keeps the state it has. Otherwise the function is asked
// once for an entry, and its item and button get the same answer.
void TMainMenus::UpdateKindCommands() {
  const auto set = [](QAction *a, bool on) {
    if (a && a->isEnabled() != on)
      a->setEnabled(on);
  };
  for (const TKindItems &k : kindItems_)
    if (const TKindCommand *c = DocumentKinds().Command(k.Id); c && c->Enabled) {
      const bool on = c->Enabled();
      set(k.Item, on);
      set(k.Button, on);
    }
}

// The pointer leads into commands_ and holds until MapCommands fills the list anew, so callers use
// it at once and do not keep it.
const TMainMenus::TCommandItems *TMainMenus::ItemsOf(TCommand Command) const {
  for (const TCommandItems &c : commands_)
    if (c.Id == Command)
      return &c;
  return nullptr;
}

QAction *TMainMenus::ItemOf(TCommand Command) const {
  const TCommandItems *c = ItemsOf(Command);
  return c ? c->Item : nullptr;
}

// Null has two meanings: no entry for the id, or an entry without a button. Cut, for example, has
// MICut but no button.
QAction *TMainMenus::ButtonOf(TCommand Command) const {
  const TCommandItems *c = ItemsOf(Command);
  return c ? c->Button : nullptr;
}

// Either pointer may be null and is handed on as it is; for Cut the second one is.
void TMainMenus::SetCommandEnabled(TCommand Command, bool Enabled) {
  SetMenuItemEnabled(ItemOf(Command), Enabled);
  SetToolButtonEnabled(ButtonOf(Command), Enabled);
}

void TMainMenus::TriggerCommand(TCommand Command) {
  if (QAction *item = ItemOf(Command))
    item->trigger();
}

// Emitting the signal goes past the enabled check and also past the toggling that trigger() does
// on a checkable item, so the current checked state is passed on unchanged.
void TMainMenus::RunCommand(TCommand Command) {
  // The item's handler itself: trigger() does nothing while the item is disabled.
  if (QAction *item = ItemOf(Command))
    emit item->triggered(item->isChecked());
}

// Gives an empty text for an unknown id, a command without an item and an item without a shortcut.
// The emptiness check must come before the access to the first key.
QString TMainMenus::CommandShortcutText(TCommand Command) const {
  QAction *item = ItemOf(Command);
  if (!item || item->shortcut().isEmpty())
    return QString();
  // A key sequence can hold several key combinations; only the first is shown.
  return ShortCutToText(item->shortcut()[0]);
}
