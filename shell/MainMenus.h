#pragma once
// The main window's menus and tool bar: the items with their texts, shortcuts and images, the
// items each command id stands for (the document kinds fill some of them), and the enabling of
// the items as the active document and the tool window in front ask. What an item does is the
// main window's own or the kind's that registered its id.
#include "document/TCommand.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;
class TFJava;
struct TDocumentKind;
enum class TImage;

// The tool windows' numbers, which the main window's ActiveTool holds while one is active.
inline constexpr int ToolMessages = 7, ToolCodeTemplates = 9, ToolStructure = 16;

// What the menus follow: the active document or tool window, and the documents of the tabs.
struct TMenuState {
  int Tool = -1;                       // the active tool window, -1 for none
  const TDocumentKind *Kind = nullptr; // the active document's kind, while no tool window is active
  int Tabs = 0;                        // documents in the tabs
  bool Editor = false;                 // the active source editor shows its text
  bool Unicode = false;                // it may take any character (its encoding is no ANSI)
  bool Export = false;                 // the active document exports
  bool Search = false;                 // the active document answers the search (its kind's Search)
};

class TMainMenus {
public:
  explicit TMainMenus(TFJava &Main) : J(Main) {}

  // Builds the menus, the tool bar and their handlers, and the items of the kinds' commands.
  void Create();
  void ApplyImages(bool dark);

  // Holding: while held, the menus do not follow; it nests.
  void Hold() { ++UpdateMenuItemsCount; }
  // True when the last hold ended.
  bool Release();
  bool Held() const { return UpdateMenuItemsCount > 0; }
  int UpdateMenuItemsCount = 0;

  // The items follow the state.
  void Follow(const TMenuState &State);

  // The menu item of a command and, where it has one, its tool button; none when no item
  // stands for the id.
  QAction *ItemOf(TCommand Command) const;
  QAction *ButtonOf(TCommand Command) const;
  void SetCommandEnabled(TCommand Command, bool Enabled);
  // The item runs when enabled.
  void TriggerCommand(TCommand Command);
  // The item's handler runs, also while the item is disabled.
  void RunCommand(TCommand Command);
  QString CommandShortcutText(TCommand Command) const;

  QMenu *MIFile = nullptr, *MINew = nullptr, *MIReopen = nullptr, *MIEdit = nullptr, *MICopyMenu = nullptr,
        *MITools = nullptr, *MIWindow = nullptr, *MIHelp = nullptr;
  QAction *MINewPascal = nullptr, *MINewText = nullptr, *MINewHtml = nullptr, *MINewStructogram = nullptr,
          *MINewSequencediagram = nullptr, *MIOpen = nullptr, *MISave = nullptr, *MISaveAs = nullptr,
          *MIClose = nullptr, *MIExport = nullptr, *MIPrint = nullptr, *MIPrintSetup = nullptr, *MIExit = nullptr;
  QAction *MIUndo = nullptr, *MIRedo = nullptr, *MICut = nullptr, *MICopy = nullptr, *MICopyNormal = nullptr,
          *MIPaste = nullptr, *MISearch = nullptr, *MISearchAgain = nullptr, *MIReplace = nullptr,
          *MISearchInFiles = nullptr, *MIGotoLine = nullptr, *MIUnicode = nullptr;
  QAction *MICompare = nullptr;
  QAction *MIMessages = nullptr, *MIFileStructure = nullptr, *MIExplorer = nullptr, *MIFont = nullptr,
          *MIConfiguration = nullptr, *MIMaximized = nullptr, *MICascade = nullptr, *MITileVertical = nullptr,
          *MITileHorizontal = nullptr;
  QAction *MIWebsite = nullptr, *MIUpdate = nullptr, *MIAbout = nullptr;
  QToolBar *MainToolBar = nullptr;
  QAction *TBOpen = nullptr, *TBSave = nullptr, *TBSaveAll = nullptr, *TBRedo = nullptr, *TBUndo = nullptr,
          *TBFont = nullptr, *TBMessages = nullptr, *TBNew = nullptr, *TBStructogram = nullptr, *TBSequence = nullptr;

private:
  TFJava &J;
  void CreateMenus();
  void CreateToolBar();
  // The items of the document kinds' commands run the kind's command by id and are enabled as
  // the kind says.
  void ConnectKindCommands();
  void UpdateKindCommands();
  // The item and tool button behind each command id.
  struct TCommandItems {
    TCommand Id;
    QAction *Item = nullptr;
    QAction *Button = nullptr;
  };
  QList<TCommandItems> commands_;
  // The items and buttons the kinds' commands put into the menus and the tool bar.
  struct TKindItems {
    TCommand Id;
    QAction *Item = nullptr;
    QAction *Button = nullptr;
    std::optional<TImage> ItemImage, ButtonImage;
  };
  QList<TKindItems> kindItems_;
  // The kinds' items of the menu, at the place the main window keeps for them, in the order of
  // the kinds and their commands.
  void AddKindItems(QMenu *Menu);
  // The kinds' menus with their items.
  void AddKindMenus(QMenuBar *Bar);
  // The kinds' tool buttons after the button After, made by Button.
  void AddKindButtons(const QString &After, const std::function<QAction *(const char *, const QString &)> &Button);
  const TCommandItems *ItemsOf(TCommand Command) const;
  void MapCommands();
};
