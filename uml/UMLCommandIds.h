#pragma once
// The class diagram's commands of the main window's menus: the UML menu, the New menu's class
// and their tool buttons. RegisterUMLKind() registers them with their items (UMLCommands.cpp).
#include "document/TCommand.h"

namespace UMLCommand {
inline constexpr TCommand NewUML{"NewUML"};
inline constexpr TCommand NewUMLClass{"NewUMLClass"};
inline constexpr TCommand NewClass{"NewClass"};
inline constexpr TCommand ClassOpen{"ClassOpen"};
// Also the source editor's class-editor button runs it, by this name.
inline constexpr TCommand ClassEditor{"ClassEditor"};
inline constexpr TCommand NewComment{"NewComment"};
inline constexpr TCommand NewLayout{"NewLayout"};
inline constexpr TCommand Refresh{"Refresh"};
inline constexpr TCommand DiagramFromOpenFiles{"DiagramFromOpenFiles"};
inline constexpr TCommand DiagramFromFolder{"DiagramFromFolder"};
inline constexpr TCommand CreateSequencediagram{"CreateSequencediagram"};
inline constexpr TCommand SaveAsPicture{"SaveAsPicture"};
} // namespace UMLCommand
