#pragma once
// A command of the main window's menus by its id. Documents name a command by its id; the main
// window keeps the menu items and tool buttons behind it. The main window's own commands, which
// documents of every kind enable or run, are named here; each document kind declares its own in
// its folder and registers them with its kind (TKindCommand), with their menu items.
#include <string_view>

class TCommand {
public:
  constexpr TCommand() = default;
  // The id's name, unique in the program ("Undo", "NewUMLClass").
  constexpr explicit TCommand(std::string_view Name) : name_(Name) {}
  constexpr std::string_view Name() const { return name_; }
  friend constexpr bool operator==(TCommand a, TCommand b) { return a.name_ == b.name_; }
  // By name, for maps of commands.
  friend constexpr bool operator<(TCommand a, TCommand b) { return a.name_ < b.name_; }

  // The Edit menu; Undo and Redo carry their tool buttons along.
  static const TCommand Undo, Redo, Cut, Copy, CopyNormal, Paste, Search, SearchAgain, Replace;
  // File and tools
  static const TCommand SaveAs, Export, Font;

private:
  std::string_view name_;
};

inline constexpr TCommand TCommand::Undo{"Undo"};
inline constexpr TCommand TCommand::Redo{"Redo"};
inline constexpr TCommand TCommand::Cut{"Cut"};
inline constexpr TCommand TCommand::Copy{"Copy"};
inline constexpr TCommand TCommand::CopyNormal{"CopyNormal"};
inline constexpr TCommand TCommand::Paste{"Paste"};
inline constexpr TCommand TCommand::Search{"Search"};
inline constexpr TCommand TCommand::SearchAgain{"SearchAgain"};
inline constexpr TCommand TCommand::Replace{"Replace"};
inline constexpr TCommand TCommand::SaveAs{"SaveAs"};
inline constexpr TCommand TCommand::Export{"Export"};
inline constexpr TCommand TCommand::Font{"Font"};
