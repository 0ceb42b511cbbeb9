/*
 * Moves a class diagram between its file and the module, which does the actual reading and
 * writing, and brings the document's own state in line afterwards.
 */
#include "uml/TUMLDocument.h"

#include "platform/Exception.h"
#include "platform/MessageTexts.h"
#include "uml/TDMUMLModule.h"

#include <QFileInfo>

TUMLDocument::TUMLDocument(TDMUMLModule *module, QObject *parent) : TDocument(parent), module_(module) {}

void TUMLDocument::Load(const QString &path) {
  // The reader takes a missing file for an empty diagram: that is a new diagram, not a file.
  if (!QFileInfo(path).isFile())
    throw EFileError(MessageTexts::Format("LNGFileDoesNotExist", {path}));
  if (!module_ || !module_->LoadUML(path))
    throw EFileError(path);
  // Set only after the read succeeded, so a throw above keeps the previous path, disk age and
  // modified mark.
  Pathname = path;
  NoteDiskAge();
  SetModified(false);
}

TDocument::TSaveResult TUMLDocument::Save(bool, QObject *) {
  if (module_ && !module_->SaveUML(Pathname))
    return TSaveResult::Failed;
  NoteDiskAge();
  SetModified(false);
  return TSaveResult::Written;
}

bool TUMLDocument::Reload() {
  // The file test must precede LoadUML, which would read a missing file as an empty diagram.
  if (!module_ || !QFileInfo(Pathname).isFile() || !module_->LoadUML(Pathname))
    return false;
  module_->RefreshDiagram();
  NoteDiskAge();
  SetModified(false);
  return true;
}
