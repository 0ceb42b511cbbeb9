#include "shell/ProgramKinds.h"

// The kinds of Folders.txt, one VEL_KIND(its registration) a line, in the list's order.
#define VEL_KIND(Register) void Register();
#include "ProgramKindsList.inc"
#undef VEL_KIND

void RegisterDocumentKinds() {
#define VEL_KIND(Register) Register();
#include "ProgramKindsList.inc"
#undef VEL_KIND
}
