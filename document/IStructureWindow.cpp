/*
 * Holds one plain pointer, null until set; each set replaces it.
 */
#include "document/IStructureWindow.h"

namespace {
IStructureWindow *gStructureWindow = nullptr;
}

IStructureWindow *StructureWindow() { return gStructureWindow; }
void SetStructureWindow(IStructureWindow *window) { gStructureWindow = window; }
