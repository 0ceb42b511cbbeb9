#pragma once
// What the tests of one document behind several views read: a file's bytes, the questions
// asked, the file's lines as a compare side and as an editor show them.
#include "compare/TSynEditExDiff.h"
#include "editor/TFEditForm.h"
#include "platform/ScriptedDialogs.h"

#include <QFile>
#include <QStringList>

namespace SharedDocument {

inline QByteArray Read(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The message boxes among the questions asked.
inline int Messages(const ScriptedDialogs &dialogs) {
  int n = 0;
  for (const ScriptedDialogs::Question &q : dialogs.questions)
    n += q.kind == ScriptedDialogs::Kind::Message;
  return n;
}

// The file's lines as the side shows them: its rows without the filler rows.
inline QStringList FileLines(const TSynEditExDiff *side) {
  QStringList lines;
  for (const int row : side->FileRowIndices())
    lines << side->Row(row);
  return lines;
}

// The lines of an editor's text (no empty line after a final break).
inline QStringList EditorLines(const TFEditForm *e) {
  QStringList lines = e->Editor->Text().split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

} // namespace SharedDocument
