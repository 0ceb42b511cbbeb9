/*
 * Passes the shell's requests on to a source editor window, so that callers need no more than a
 * forward-declared TFEditForm. With VEL_HAS_EDITOR_FORM defined, the functions forward to the
 * editor form or its Editor control; otherwise a second set with the same signatures finds no
 * editor and does nothing. A caller gets its pointer from AsEditor or Create and hands it back to
 * the other functions. Several queries accept a null pointer, but most commands dereference it, so
 * the result of AsEditor has to be tested first.
 */
#include "shell/EditorBridge.h"

#include "document/TFFormular.h"

#ifdef VEL_HAS_EDITOR_FORM
#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "editor/TSynExporter.h"
#include "shell/TFJava.h"
#endif

namespace EditorBridge {

#ifdef VEL_HAS_EDITOR_FORM

// Null for a document of another kind and also for a null form, so one test of the result covers
// both.
TFEditForm *AsEditor(TFFormular *form) { return qobject_cast<TFEditForm *>(form); }
// The upcast needs the complete class, which callers with only the forward declaration don't have.
TFFormular *AsForm(TFEditForm *editor) { return editor; }
TFEditForm *Create(QWidget *owner) { return new TFEditForm(owner); }
void OpenFile(TFEditForm *e, const QString &path, const QString &state) { e->Open(path, state); }
bool OpenFailed(TFEditForm *e) { return e && e->OpenFailed(); }
void NewFile(TFEditForm *e, const QString &path) { e->New(path); }
void Show(TFEditForm *e) { e->Show(); }
void Hide(TFEditForm *e) { e->Hide(); }
bool HasControl(TFEditForm *e) { return e && e->Editor; }
bool HasHighlighter(TFEditForm *e) { return e && e->Editor && e->Editor->lexer(); }
bool IsPascal(TFEditForm *e) { return e && e->isPascal(); }
bool IsJava(TFEditForm *e) { return e && e->isJava(); }
QString Encoding(TFEditForm *e) { return e ? e->Encoding : QString(); }
// Unlike Encoding, this needs an editor: a null pointer is dereferenced.
QString EncodingAndLineBreak(TFEditForm *e) { return e->Encoding + u'/' + e->LinebreakAsString(); }
void SetEncoding(TFEditForm *e, const QString &s) { e->SetEncoding(s); }
void CheckAge(TFEditForm *e) { e->CheckAge(); }
void FocusEditor(TFEditForm *e) {
  if (e->Editor)
    e->Editor->setFocus(Qt::OtherFocusReason);
}
void SetCaretAndShowLineNumbers(TFEditForm *e, int column, int line) {
  if (!e->Editor)
    return;
  e->Editor->setFocus(Qt::OtherFocusReason);
  e->Editor->setCursorPosition(qMax(0, line - 1), qMax(0, column - 1));
  e->Editor->ensureCursorVisible();
  e->Editor->setMarginLineNumbers(0, true);
}
void Indent(TFEditForm *e) { e->Indent(); }
void Unindent(TFEditForm *e) { e->Unindent(); }
void CommentOnOff(TFEditForm *e) { e->SBCommentClick(); }
void StructuredIndent(TFEditForm *) {}
void InsertText(TFEditForm *e, const QString &text) { e->PutText(text); }
void SetText(TFEditForm *e, const QString &text) {
  if (e->Editor)
    e->Editor->SetText(text);
}
void SelectFirst(TFEditForm *e, const QString &text) {
  if (e->Editor)
    e->Editor->findFirst(text, false, false, false, false, true, 0, 0);
}
void GotoStructureLine(TFEditForm *e, int line) { e->GotoStructureLine(line); }
bool NeedsParsing(TFEditForm *e) { return e && e->NeedsParsing(); }
void IdleParse(TFEditForm *e) {
  if (e)
    e->IdleParse();
}
namespace {
TSynExporter *Exporter(bool rtf) {
  if (!FJava)
    return nullptr;
  // A reference to the main window's own pointer, so the exporter created below is stored there
  // and reused by the next call for the same format.
  TSynExporter *&x = rtf ? FJava->RTFExport : FJava->HTMLExport;
  if (!x)
    x = new TSynExporter(rtf ? TSynExporter::TFormat::RTF : TSynExporter::TFormat::HTML, FJava);
  return x;
}
} // namespace

// Names are compared with case, and an unknown one copies nothing. "HTML" and "HTMLAsText" share
// one exporter and differ only in the last argument.
void CopySpecial(TFEditForm *e, const QString &format) {
  if (format == QLatin1String("RTF"))
    e->ExportToClipboard(Exporter(true), false);
  else if (format == QLatin1String("RTFNumbered"))
    e->ExportRTFNumbered(Exporter(true));
  else if (format == QLatin1String("HTML"))
    e->ExportToClipboard(Exporter(false), false);
  else if (format == QLatin1String("HTMLAsText"))
    e->ExportToClipboard(Exporter(false), true);
  else if (format == QLatin1String("Numbered"))
    e->ExportWithNumbers();
}
void ExportToFile(TFEditForm *e, const QString &path, bool rtf) { e->ExportToFile(path, Exporter(rtf)); }
bool HasOwnFile(TFEditForm *e) { return e && e->EditorAge.isValid(); }

#else

// Each function declared in the header needs a counterpart here too, or a build without the editor
// fails to link where it is called.
TFEditForm *AsEditor(TFFormular *) { return nullptr; }
TFFormular *AsForm(TFEditForm *) { return nullptr; }
TFEditForm *Create(QWidget *) { return nullptr; }
void OpenFile(TFEditForm *, const QString &, const QString &) {}
void NewFile(TFEditForm *, const QString &) {}
void Show(TFEditForm *) {}
void Hide(TFEditForm *) {}
bool HasControl(TFEditForm *) { return false; }
bool HasHighlighter(TFEditForm *) { return false; }
bool IsPascal(TFEditForm *) { return false; }
bool IsJava(TFEditForm *) { return false; }
QString Encoding(TFEditForm *) { return QString(); }
QString EncodingAndLineBreak(TFEditForm *) { return QString(); }
void SetEncoding(TFEditForm *, const QString &) {}
void CheckAge(TFEditForm *) {}
void FocusEditor(TFEditForm *) {}
void SetCaretAndShowLineNumbers(TFEditForm *, int, int) {}
void Indent(TFEditForm *) {}
void Unindent(TFEditForm *) {}
void CommentOnOff(TFEditForm *) {}
void StructuredIndent(TFEditForm *) {}
void InsertText(TFEditForm *, const QString &) {}
void SetText(TFEditForm *, const QString &) {}
void SelectFirst(TFEditForm *, const QString &) {}
void GotoStructureLine(TFEditForm *, int) {}
bool NeedsParsing(TFEditForm *) { return false; }
void IdleParse(TFEditForm *) {}
void CopySpecial(TFEditForm *, const QString &) {}
void ExportToFile(TFEditForm *, const QString &, bool) {}
bool OpenFailed(TFEditForm *) { return false; }
bool HasOwnFile(TFEditForm *) { return false; }

#endif

QString LNGWriteProtected() {
#ifdef VEL_HAS_EDITOR_FORM
  // Read on every call, so a word set later takes effect at once; while it is empty, the literal
  // below serves.
  if (!TFEditForm::LNGWriteProtected.isEmpty())
    return TFEditForm::LNGWriteProtected;
#endif
  return QStringLiteral("schreibgeschützt");
}

} // namespace EditorBridge
