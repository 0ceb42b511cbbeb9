#pragma once
// The RTF and HTML exporters of source text: they walk the editor control's style runs (the
// highlighter's colouring as the control shows it) and write a document with the same colours,
// boldness, slant and underline, in the editor's font. The result goes to a file or to the
// clipboard (as "text/rtf" or "text/html", or as the markup in plain text).
#include <QByteArray>
#include <QFont>
#include <QObject>
#include <QString>
#include <functional>

class TSynEditEx;

class TSynExporter : public QObject {
  Q_OBJECT
public:
  enum class TFormat { RTF, HTML };
  TSynExporter(TFormat format, QObject *parent = nullptr);

  TFormat Format() const { return format_; }
  // The clipboard gets the markup as plain text instead of its own format.
  bool ExportAsText = false;
  // The HTML document's title.
  QString Title;

  // Exports the whole text of the editor.
  void ExportAll(TSynEditEx *editor);
  // Exports the selection; an empty selection exports nothing.
  void ExportSelection(TSynEditEx *editor);
  // Exports the characters from start to end (byte positions of the control). linePrefix, when
  // set, gives the text put before each exported line (counted from 0), in the plain style; a
  // line break at the very end starts no further line.
  void ExportRange(TSynEditEx *editor, int start, int end, const std::function<QString(int)> &linePrefix = {});

  // The last export: RTF as 7-bit text, HTML in UTF-8.
  QByteArray Data() const { return data_; }
  QString MimeType() const;
  // Writes the last export through a temporary file renamed over the target; raises EFileError.
  void SaveToFile(const QString &path) const;
  // Puts the last export on the clipboard, with plainText beside it unless ExportAsText.
  void CopyToClipboard(const QString &plainText) const;

private:
  TFormat format_;
  QByteArray data_;
};
