/*
 * Default behaviour for a document without content: loading, saving and reloading only update the
 * path, disk time or modified mark, through virtual calls that reach a derived class's overrides.
 */
#include "document/base/TDocument.h"

TDocument::TDocument(QObject *parent) : QObject(parent) {}
TDocument::~TDocument() { emit Going(); }

bool TDocument::Modified() const { return modified_; }

void TDocument::SetModified(bool value) {
  if (value == modified_)
    return;
  modified_ = value;
  emit ModifiedChanged(value);
}

void TDocument::Load(const QString &path) {
  Pathname = path;
  NoteDiskAge();
  SetModified(false);
}

TDocument::TSaveResult TDocument::Save(bool, QObject *) {
  SetModified(false);
  return TSaveResult::Written;
}

bool TDocument::Reload() {
  SetModified(false);
  return true;
}

bool TDocument::TakeWrittenFile() {
  if (!Reload())
    return false;
  SetModified(false);
  // Reached only after a successful Reload, so a failed one does not note the new time here.
  NoteDiskAge();
  return true;
}

TReloadHooks TDocument::ReloadHooks(QObject *parent) {
  TReloadHooks hooks;
  hooks.Question = TWatchedFile::LNGReloadChanged;
  hooks.Parent = parent;
  // The hooks capture this, so they must not be called once the document is gone.
  hooks.Modified = [this] { return Modified(); };
  hooks.Reload = [this] { return Reload(); };
  hooks.KeepAsEdit = [this] { SetModified(true); };
  return hooks;
}
