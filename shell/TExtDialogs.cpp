/*
 * Turns the dialog's public fields into a request, runs it through the dialog service and copies
 * the answer back into the same fields. Opening and saving differ only in the service call;
 * Request and TakeResult are shared.
 */
#include "shell/TExtDialogs.h"

#include "platform/Dialogs.h"

#include <QWidget>

TExtOpenDialog::TExtOpenDialog(QWidget *owner) : owner_(owner) {}

TExtOpenDialog::TExtOpenDialog(QWidget *owner, const QString &aCodierung, const QString &EncodingAsText)
    : owner_(owner) {
  if (!aCodierung.isEmpty()) {
    Codierung = aCodierung;
    withPanel_ = true;
    encodingLabel_ = EncodingAsText;
  }
}

const QStringList &TExtOpenDialog::Encodings() {
  static const QStringList entries = {
      QStringLiteral("ANSI/Dos"),      QStringLiteral("ANSI/Unix"),      QStringLiteral("ANSI/Mac"),
      QStringLiteral("UTF-8/Dos"),     QStringLiteral("UTF-8/Unix"),     QStringLiteral("UTF-8/Mac"),
      QStringLiteral("UTF-8 BOM/Dos"), QStringLiteral("UTF-8 BOM/Unix"), QStringLiteral("UTF-8 BOM/Mac"),
      QStringLiteral("UTF-16/Dos"),    QStringLiteral("UTF-16/Unix"),    QStringLiteral("UTF-16/Mac")};
  return entries;
}

FileDialogRequest TExtOpenDialog::Request() const {
  FileDialogRequest r;
  r.title = Title;
  r.initialDir = InitialDir;
  r.fileName = FileName;
  r.filter = Filter;
  r.filterIndex = FilterIndex;
  r.defaultExt = DefaultExt;
  r.multiSelect = MultiSelect;
  // The program asks its own overwrite question after the dialog.
  r.overwritePrompt = false;
  r.parent = owner_;
  // Without the panel the choice fields keep their defaults, and TakeResult leaves Codierung
  // alone.
  if (withPanel_) {
    r.choiceLabel = encodingLabel_;
    r.choices = Encodings();
    r.choice = Codierung;
  }
  return r;
}

// The encoding is taken before the test for confirmation. A cancelled or empty answer leaves
// Files, FileName and FilterIndex as they were, so the next Execute starts from the same file.
bool TExtOpenDialog::TakeResult(const FileDialogResult &r) {
  if (withPanel_)
    Codierung = r.choice;
  if (!r.accepted || r.files.isEmpty())
    return false;
  Files = r.files;
  // With several files chosen, FileName is just the first of them; callers that allow this read
  // Files.
  FileName = r.files.first();
  FilterIndex = r.filterIndex;
  return true;
}

bool TExtOpenDialog::Execute() { return TakeResult(Dialogs().OpenFile(Request())); }

bool TExtSaveDialog::Execute() { return TakeResult(Dialogs().SaveFile(Request())); }
