#include "document/IDocumentHost.h"

namespace {
IDocumentHost *gHost = nullptr;
}

IDocumentHost *DocumentHost() { return gHost; }
void SetDocumentHost(IDocumentHost *host) { gHost = host; }
