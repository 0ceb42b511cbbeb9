#pragma once
// The source editor's commands of the main window's menus: the Edit menu's line items and the
// special copies of the Copy menu. RegisterEditorKind() registers them with their items.
#include "document/TCommand.h"

namespace EditorCommand {
inline constexpr TCommand Unindent{"Unindent"};
inline constexpr TCommand Indent{"Indent"};
inline constexpr TCommand StructuredIndent{"StructuredIndent"};
inline constexpr TCommand CommentOnOff{"CommentOnOff"};
inline constexpr TCommand CopyRTF{"CopyRTF"};
inline constexpr TCommand CopyRtfNumbered{"CopyRtfNumbered"};
inline constexpr TCommand CopyHTML{"CopyHTML"};
inline constexpr TCommand CopyHTMLAsText{"CopyHTMLAsText"};
inline constexpr TCommand CopyNumbered{"CopyNumbered"};
} // namespace EditorCommand
