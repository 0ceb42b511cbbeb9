#pragma once
// What the main window asks of source editor windows, in one place: the editor folder may
// be absent from a build (tests of the shell alone), and then no document is a source editor.
#include <QString>

class QWidget;
class TFFormular;
class TFEditForm;

namespace EditorBridge {
// The document as a source editor, or none.
TFEditForm *AsEditor(TFFormular *form);
TFFormular *AsForm(TFEditForm *editor);
// A new source editor owned by the main window; none when the build has no editor.
TFEditForm *Create(QWidget *owner);
void OpenFile(TFEditForm *e, const QString &path, const QString &state);
// The last OpenFile could not read its file (the editor reported it): the window holds nothing.
bool OpenFailed(TFEditForm *e);
void NewFile(TFEditForm *e, const QString &path);
void Show(TFEditForm *e);
void Hide(TFEditForm *e);
bool HasControl(TFEditForm *e);
bool HasHighlighter(TFEditForm *e);
bool IsPascal(TFEditForm *e);
bool IsJava(TFEditForm *e);
QString Encoding(TFEditForm *e);
QString EncodingAndLineBreak(TFEditForm *e); // "UTF-8/Unix"
void SetEncoding(TFEditForm *e, const QString &encodingAndLineBreak);
void CheckAge(TFEditForm *e);
void FocusEditor(TFEditForm *e);
void SetCaretAndShowLineNumbers(TFEditForm *e, int column, int line);
void Indent(TFEditForm *e);
void Unindent(TFEditForm *e);
void CommentOnOff(TFEditForm *e);
void StructuredIndent(TFEditForm *e);
void InsertText(TFEditForm *e, const QString &text); // "|" marks the caret
void SetText(TFEditForm *e, const QString &text);      // the whole text
void SelectFirst(TFEditForm *e, const QString &text);  // the first occurrence, searched forward
// A line (1-based) of the structure window becomes the top line, the caret in column 1.
void GotoStructureLine(TFEditForm *e, int line);
bool NeedsParsing(TFEditForm *e);
// The idle time of a Java editor: a due background parse starts, a finished one is taken over.
void IdleParse(TFEditForm *e);
// Copies the selection in one of the special formats: "RTF", "RTFNumbered", "HTML",
// "HTMLAsText", "Numbered".
void CopySpecial(TFEditForm *e, const QString &format);
// Exports the whole text as RTF or HTML to the file, through the main window's exporters.
void ExportToFile(TFEditForm *e, const QString &path, bool rtf);
// True when the editor loaded or saved its file itself (a new document has not).
bool HasOwnFile(TFEditForm *e);
// The editors' word for read-only files, "schreibgeschützt" until an editor set it.
QString LNGWriteProtected();
} // namespace EditorBridge
