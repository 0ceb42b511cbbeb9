/*
 * Keeps one pointer to the installed settings and routes the area accessors through it, with an
 * in-memory object, built at its first use, standing in while the pointer is null.
 */
#include "config/store/Settings.h"

#include "config/store/TMemorySettings.h"

namespace {
ISettings *gSettings = nullptr;

ISettings &Defaults() {
  static TMemorySettings defaults;
  return defaults;
}
} // namespace

ISettings &ProgramSettings() { return gSettings ? *gSettings : Defaults(); }
void SetProgramSettings(ISettings *settings) { gSettings = settings; }
// Without the first test, a null argument would match the null gSettings while nothing is
// installed.
bool IsProgramSettings(const ISettings *settings) { return settings && settings == gSettings; }
ISettings *InstalledProgramSettings() { return gSettings; }
bool SettingsAreStored() { return ProgramSettings().Store() != nullptr; }

TUMLSettings &UMLSettings() { return ProgramSettings().Fields(); }
TEditorSettings &EditorSettings() { return ProgramSettings().Fields(); }
TStoredStructogramSettings &StoredStructogramSettings() { return ProgramSettings().Fields(); }
TSequenceDiagramSettings &SequenceDiagramSettings() { return ProgramSettings().Fields(); }
