#include "shell/ProgramKinds.h"

#include "compare/TFTextDiff.h"
#include "editor/TFEditForm.h"
#include "explorer/TFExplorer.h"
#include "sequence/TFSequenceForm.h"
#include "structogram/TFStructogram.h"
#include "uml/TFUMLForm.h"

void RegisterDocumentKinds() {
  RegisterEditorKind();
  RegisterUMLKind();
  RegisterTextDiffKind();
  RegisterExplorerKind();
  RegisterStructogramKind();
  RegisterSequenceKind();
}
