#pragma once
// The program's settings as everything below the configuration window reads them: one
// interface, implemented by the settings model that the configuration is, and in memory for
// tests and tools. Readers take the installed settings' fields, never a copy, so a confirmed
// configuration dialog reaches them at their next read.
struct TSettingsFields;
struct TUMLSettings;
struct TEditorSettings;
struct TStoredStructogramSettings;
struct TSequenceDiagramSettings;
class TSettingsStore;
struct TSettingsHooks;

class ISettings {
public:
  virtual ~ISettings() = default;
  virtual TSettingsFields &Fields() = 0;
  // The store the settings are read from and written to; none for settings held in memory.
  virtual TSettingsStore *Store() { return nullptr; }
  // What the reads and writes of the stored settings hand on to windows; none in memory.
  virtual TSettingsHooks *PassHooks() { return nullptr; }
};

// The installed settings; in-memory defaults while none is installed.
ISettings &ProgramSettings();
// Installs the settings (not owned); nullptr returns to the in-memory defaults.
void SetProgramSettings(ISettings *settings);
// True while Settings is the installed one.
bool IsProgramSettings(const ISettings *settings);
// The installed settings, none while the in-memory defaults stand in.
ISettings *InstalledProgramSettings();
// True while the installed settings come from the program's store (the configuration), not
// from memory: windows keep their built-in look where no configuration stands behind them.
bool SettingsAreStored();

// The class diagrams' area of the installed settings.
TUMLSettings &UMLSettings();
// The source editor's area of the installed settings.
TEditorSettings &EditorSettings();
// The structograms' stored area of the installed settings.
TStoredStructogramSettings &StoredStructogramSettings();
// The sequence diagrams' area of the installed settings.
TSequenceDiagramSettings &SequenceDiagramSettings();
