// The source editor's export of its text: to a file, its selection to the clipboard, and the
// numbered copies.
#include "editor/TFEditForm.h"

#include "editor/TSynExporter.h"
#include "platform/Exception.h"
#include "util/Text.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>

namespace {

// The prefix of line i (from 0) of n numbered lines: its number from 1 with leading zeros to
// one, two or three digits, and a blank.
QString NumberPrefix(int i, int n) {
  const int width = n <= 9 ? 1 : n <= 99 ? 2 : 3;
  return QStringLiteral("%1 ").arg(i + 1, width, 10, QLatin1Char('0'));
}

// The selected text's lines; a line break at its end starts no further line.
QStringList SelectedLines(TSynEditEx *editor) {
  QStringList lines = editor->selectedText().replace(QLatin1String("\r\n"), QLatin1String("\n"))
                          .replace(u'\r', u'\n')
                          .split(u'\n');
  if (lines.size() > 1 && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

// The lines, each with its number in front and CR LF after it.
QString NumberedText(const QStringList &lines) {
  QString text;
  for (int i = 0; i < lines.size(); ++i)
    text += NumberPrefix(i, int(lines.size())) + lines[i] + QStringLiteral("\r\n");
  return text;
}

} // namespace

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
  Exporter->ExportAsText = asText;
  Exporter->ExportSelection(Editor);
  Exporter->CopyToClipboard(Editor->selectedText());
}

void TFEditForm::ExportRTFNumbered(TSynExporter *Exporter) {
  if (!Exporter || !Editor->hasSelectedText())
    return;
  const QStringList lines = SelectedLines(Editor);
  const int n = int(lines.size());
  Exporter->ExportAsText = false;
  Exporter->ExportRange(Editor, int(Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART)),
                        int(Editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)),
                        [n](int i) { return NumberPrefix(i, n); });
  Exporter->CopyToClipboard(NumberedText(lines));
}

void TFEditForm::ExportWithNumbers() {
  if (!Editor->hasSelectedText())
    return;
  QApplication::clipboard()->setText(NumberedText(SelectedLines(Editor)));
}
