#include "document/IDocumentHost.h"

#include "document/TFFormular.h"
#include "document/TNullDocumentHost.h"

#include <exception>

namespace {
TNullDocumentHost gNullHost;
IDocumentHost *gHost = &gNullHost;
} // namespace

IDocumentHost *DocumentHost() { return gHost; }
void SetDocumentHost(IDocumentHost *host) { gHost = host ? host : &gNullHost; }

TFFormular *GibTDIFensterTyp(IDocumentHost &Host, const QString &Pathname, const QString &Typ) {
  // A document that fails to answer ends the search without a find.
  try {
    for (TFFormular *f : Host.Documents())
      if (f->getFormType() == Typ && f->Pathname == Pathname)
        return f;
  } catch (const std::exception &) {
  }
  return nullptr;
}

bool ShowFile(IDocumentHost &Host, const QString &Pathname) {
  // an open document comes forward even when its file has gone from the disk
  for (TFFormular *f : Host.Documents())
    if (f->Pathname == Pathname) {
      f->OpenWindow();
      return false;
    }
  if (!Host.OpenFile(Pathname))
    return false;
  Host.RearrangeFileHistory(Pathname);
  return true;
}

int GetActiveFormTag(IDocumentHost &Host) {
  if (const int tool = Host.ActiveTool(); tool >= 0)
    return tool;
  if (const TFFormular *f = Host.ActiveDocument())
    return f->FormTag;
  return -1;
}
