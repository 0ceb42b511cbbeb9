#include "document/IDocumentHost.h"

#include "document/TNullDocumentHost.h"

namespace {
TNullDocumentHost gNullHost;
IDocumentHost *gHost = &gNullHost;
} // namespace

IDocumentHost *DocumentHost() { return gHost; }
void SetDocumentHost(IDocumentHost *host) { gHost = host ? host : &gNullHost; }
