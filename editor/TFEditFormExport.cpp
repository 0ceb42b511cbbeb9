// The source editor's export of its text: to a file, its selection to the clipboard, and the
// numbered copies.
#include "editor/TFEditForm.h"

#include "config/Configured.h"
#include "config/store/TSettingsModel.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsFields.h"
#include "document/IDocumentHost.h"
#include "editor/TSynExporter.h"
#include "editor/core/EditCommands.h"
#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "util/Paths.h"
#include "util/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

namespace {

// The selected text's lines; a line break at its end starts no further line.
QStringList SelectedLines(TSynEditEx *editor) {
  // CR LF is replaced before the single CR, or each such break would count as two lines.
  // "a\r\nb\r\n" splits into "a", "b" and an empty rest, which is dropped below.
  QStringList lines =
      editor->selectedText().replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n').split(u'\n');
  // The size test keeps at least one entry, so a selection of a single line break still gives one
  // empty line.
  if (lines.size() > 1 && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// The lines, each with its number in front and CR LF after it.
QString NumberedText(const QStringList &lines) {
  QString text;
  for (const QString &line : EditCommands::NumberedLines(lines))
    text += line + QStringLiteral("\r\n");
  return text;
}

// A dot counts only behind the last slash: "/my.dir/Main.java" becomes "/my.dir/Main", while
// "/my.dir/Main" stays whole. Without slash and dot both positions are -1 and the path is returned
// unchanged.
QString WithoutExtension(const QString &path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  const qsizetype dot = path.lastIndexOf(u'.');
  return dot > slash ? path.left(dot) : path;
}

// Only "Yes" goes on.
bool MayOverwrite(const QString &path) {
  // The configured text may be empty; the German question then stands in. The path is put into a
  // copy, so the shared text keeps its "%s" for the next call.
  const QString &text = Configured::Texts().LNGFileAlreadyExists;
  const QString question = text.isEmpty() ? QStringLiteral("%s existiert schon. Überschreiben?") : text;
  return MessageDlg(QString(question).replace(QLatin1String("%s"), path), TMsgDlgType::mtConfirmation,
                    mbYes | mbNo | mbCancel) == mrYes;
}

} // namespace

// Also the condition under which RegisterEditorKind offers the Export command: a text without a
// highlighter has none.
bool TFEditForm::CanExport() { return TextHighlighter() != nullptr; }

void TFEditForm::Export() {
  MakeDeferredView();
  FileDialogRequest request;
  request.title = LNGExportTo;
  request.filter = QStringLiteral("RTF (*.rtf)|*.rtf|HTML (*.html)|*.html;*.htm");
  // The source's extension is taken off so that the export's own can follow: Main.java is proposed
  // as Main.
  const QString proposed = WithoutExtension(GetSaveAsName());
  request.fileName = proposed;
  request.filterIndex = 1;
  request.initialDir = DialogStartFolder(proposed);
  // The question below asks before a file is written over.
  request.overwritePrompt = false;
  request.parent = DocumentHost()->MainWindow();
  const FileDialogResult chosen = Dialogs().SaveFile(request);
  if (!chosen.accepted || chosen.files.isEmpty())
    return;
  // The extension is completed before the test for an existing file, so the question concerns the
  // name that is really written.
  const QString name =
      AddDefaultExtension(chosen.files.first(), request.filter, QStringLiteral(".rtf"), chosen.filterIndex);
  if (QFileInfo::exists(name) && !MayOverwrite(name))
    return;
  // The final name decides the format, not the chosen filter: "x.RTF" gives RTF, and every other
  // suffix gives HTML.
  const bool rtf = QFileInfo(name).suffix().toLower() == QLatin1String("rtf");
  TSynExporter exporter(rtf ? TSynExporter::TFormat::RTF : TSynExporter::TFormat::HTML);
  ExportToFile(name, &exporter);
  FocusText();
  ProgramSettings().Fields().Sourcepath = FolderOf(name);
}

// Format is one of the strings that RegisterEditorKind passes for its copy commands, compared with
// case; an unknown one copies nothing. "Numbered" is plain text and leaves before an exporter is
// made.
void TFEditForm::CopySpecial(const QString &Format) {
  if (Format == QLatin1String("Numbered")) {
    ExportWithNumbers();
    return;
  }
  // The prefix test covers both "RTF" and "RTFNumbered".
  const bool rtf = Format.startsWith(QLatin1String("RTF"));
  TSynExporter exporter(rtf ? TSynExporter::TFormat::RTF : TSynExporter::TFormat::HTML);
  if (Format == QLatin1String("RTF") || Format == QLatin1String("HTML"))
    ExportToClipboard(&exporter, false);
  else if (Format == QLatin1String("RTFNumbered"))
    ExportRTFNumbered(&exporter);
  else if (Format == QLatin1String("HTMLAsText"))
    ExportToClipboard(&exporter, true);
}

// Exports the whole text, whatever is selected. The exporter stays the caller's, and a failed
// write is reported here and not passed on.
void TFEditForm::ExportToFile(const QString &Dateiname, TSynExporter *Exporter) {
  if (!Exporter)
    return;
  Exporter->Title = QFileInfo(Pathname).fileName();
  Exporter->ExportAll(Editor);
  try {
    Exporter->SaveToFile(Dateiname);
  } catch (const Exception &e) {
    ErrorMsg(e.Message);
  }
}

void TFEditForm::ExportToClipboard(TSynExporter *Exporter, bool asText) {
  if (!Exporter || !Editor->hasSelectedText())
    return;
  Exporter->Title = QFileInfo(Pathname).fileName();
  // Title and mode must be set before ExportSelection runs. The last call hands over the plain
  // selection along with the exported form.
  Exporter->ExportAsText = asText;
  Exporter->ExportSelection(Editor);
  Exporter->CopyToClipboard(Editor->selectedText());
}

void TFEditForm::ExportRTFNumbered(TSynExporter *Exporter) {
  if (!Exporter || !Editor->hasSelectedText())
    return;
  const QStringList lines = SelectedLines(Editor);
  // The count comes from the same list as the plain text below, so both number alike and a line
  // break at the selection's end adds no line.
  const int n = int(lines.size());
  Exporter->ExportAsText = false;
  // Scintilla gives the selection's ends as positions in the whole text, not as line and column.
  // The callback supplies the number in front of each line from its index and the total.
  Exporter->ExportRange(Editor, int(Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)),
                        int(Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)),
                        [n](int i) { return EditCommands::NumberPrefix(i, n); });
  // The plain form carries the numbers too, unlike in ExportToClipboard.
  Exporter->CopyToClipboard(NumberedText(lines));
}

void TFEditForm::ExportWithNumbers() {
  if (!Editor->hasSelectedText())
    return;
  QApplication::clipboard()->setText(NumberedText(SelectedLines(Editor)));
}
