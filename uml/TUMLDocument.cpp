#include "uml/TUMLDocument.h"

#include "platform/Exception.h"
#include "uml/TDMUMLModule.h"

TUMLDocument::TUMLDocument(TDMUMLModule *module, QObject *parent) : TDocument(parent), module_(module) {}

void TUMLDocument::Load(const QString &path) {
  if (!module_ || !module_->LoadUML(path))
    throw EFileError(path);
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
  if (!module_ || !module_->LoadUML(Pathname))
    return false;
  module_->RefreshDiagram();
  NoteDiskAge();
  SetModified(false);
  return true;
}
