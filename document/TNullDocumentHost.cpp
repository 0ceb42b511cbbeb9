/*
 * Saves a document directly; one destroyed during its own save counts as saved.
 */
#include "document/TNullDocumentHost.h"

#include "document/TFFormular.h"

#include <QPointer>

bool TNullDocumentHost::DoSave(TFFormular *Form, bool WithBackup) {
  if (!Form)
    return true;
  const QPointer<TFFormular> f(Form);
  f->Save(WithBackup);
  return !f || !f->Modified();
}
