#pragma once
// The main window's commands that documents enable, disable or run. Documents name a command by
// its id; the main window keeps the menu items and tool buttons behind it.
enum class TCommand {
  // Edit menu; Undo and Redo carry their tool buttons along.
  Undo,
  Redo,
  Cut,
  Copy,
  CopyNormal,
  CopyRTF,
  CopyRtfNumbered,
  CopyHTML,
  CopyHTMLAsText,
  CopyNumbered,
  Paste,
  Indent,
  Unindent,
  CommentOnOff,
  StructuredIndent,
  // File and tools
  SaveAs,
  Font,
  // UML menu, the New menu's class and their tool buttons: filled by the class diagram's kind
  NewUML,
  NewUMLClass,
  NewClass,
  ClassOpen,
  ClassEditor,
  NewComment,
  NewLayout,
  Refresh,
  DiagramFromOpenFiles,
  DiagramFromFolder,
  CreateSequencediagram,
  SaveAsPicture,
};
