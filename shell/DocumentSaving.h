#pragma once
// The main window's new documents with their default names, saving one or all documents, the
// Save As dialogs of the savable kinds with their checks, and the export.
#include "document/TDocumentKinds.h"
#include "document/TFFormular.h"

#include <QList>
#include <QString>

class TFEditForm;
class TFJava;

class TDocumentSaving {
public:
  explicit TDocumentSaving(TFJava &Main) : J(Main) {}

  // The first default name with the extension that no open document carries and no file has.
  QString getFilename(const QString &Extension);
  void MINewClick(int tag); // 1 ".pas", 2 ".txt", 3 ".html"
  // A source editor named through the Save As; none when the user gave no name.
  TFEditForm *NeuesFenster(bool Hidden);
  // A new structogram, named by its Save As; none when the dialog was cancelled.
  void SBStructogramClick();
  // A new diagram named by its Save As: false when the name was cancelled, and the new window
  // has gone again with the one that was in front before in front again.
  bool NamedNewDiagram(TFFormular *Created, TFFormular *Previous);
  // False when the document's file could not be written, also through its Save As: it is still
  // modified. A cancelled Save As or a declined overwrite is the user's choice and counts as done.
  bool DoSave(TFFormular *Formular, bool WithBackup);
  // The Save As of a text document (every text type, its encodings); Hidden: a new source
  // editor named behind the active document.
  void EditorSaveAs(TFFormular *Formular, bool Hidden);
  // The Save As the document offers (TFFormular::SaveAsType); false for a document without one.
  bool SaveAsOfKind(TFFormular *Formular);
  // A snapshot of the documents (all, or those of the tabs in tab order) into FixierteFenster.
  void FixiereFenster(bool WithHidden);
  QList<TFFormular *> FixierteFenster;
  void MISaveClick();
  void MISaveAllClick();
  void MISaveAsClick();
  void MIExportClick();
  // The user answered "Abbrechen" to a question of the shutdown.
  bool KeptOpenByUser = false;

private:
  TFJava &J;
  void DiagramSaveAs(TFFormular *Form, const TDocumentKind::TFileType &Type);
  bool writeFailed_ = false; // the last Save As chose a name but could not write it
  bool cancelled_ = false;   // the last Save As dialog was cancelled
};
