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

class ISettings {
public:
  virtual ~ISettings() = default;
  virtual TSettingsFields &Fields() = 0;
};

// The installed settings; in-memory defaults while none is installed.
ISettings &ProgramSettings();
// Installs the settings (not owned); nullptr returns to the in-memory defaults.
void SetProgramSettings(ISettings *settings);
// True while Settings is the installed one.
bool IsProgramSettings(const ISettings *settings);
// The installed settings, none while the in-memory defaults stand in.
ISettings *InstalledProgramSettings();

// The class diagrams' area of the installed settings.
TUMLSettings &UMLSettings();
// The source editor's area of the installed settings.
TEditorSettings &EditorSettings();
// The structograms' stored area of the installed settings.
TStoredStructogramSettings &StoredStructogramSettings();
// The sequence diagrams' area of the installed settings.
TSequenceDiagramSettings &SequenceDiagramSettings();
