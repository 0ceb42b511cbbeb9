// The settings as the components read them: the installed model's own fields, read from the
// store with one default each, and in-memory settings for tests and runs without a configuration.
#include "ConfigSandbox.h"
#include "config/store/TMemorySettings.h"
#include "config/store/TSettingsModel.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct SettingsTest : ::testing::Test {
  ConfigSandbox box;
  ScriptedDialogs dialogs;
  // The model reads the user's file of that text (and the machine file's sections), as at the start.
  void Read(TSettingsModel &m, const QString &userIni, const QString &machineIni = QString()) {
    ConfigSandbox::Write(box.home + QStringLiteral("VelUser.ini"), userIni);
    m.OpenMachineStore({box.MachineIni(machineIni)}, box.prog);
    m.OpenUserStore();
    m.RegistryToModel();
  }
};

} // namespace

TEST_F(SettingsTest, TheComponentsReadTheInstalledModelsUMLFieldsAsStored) {
  struct Case {
    const char *stored; // the user's [UML] lines
    int shadowWidth;
    bool privateEditable;
    int showParameter;
  } cases[] = {
      {"", 3, true, 4}, // every key missing: the defaults, private attributes editable
      {"ShadowWidth=5\nPrivateAttribut=0\nShowParameter=2\n", 5, false, 2},
  };
  for (const Case &c : cases) {
    TSettingsModel m;
    Read(m, QStringLiteral("[UML]\n") + QString::fromLatin1(c.stored));
    SetProgramSettings(&m);
    EXPECT_EQ(UMLSettings().ShadowWidth, c.shadowWidth) << c.stored;
    EXPECT_EQ(UMLSettings().PrivateAttributEditable, c.privateEditable) << c.stored;
    EXPECT_EQ(UMLSettings().DiShowParameter, c.showParameter) << c.stored;
    // no copy: a change of the model is what the components read next
    m.ShadowWidth = 7;
    EXPECT_EQ(UMLSettings().ShadowWidth, 7);
    SetProgramSettings(nullptr);
    EXPECT_EQ(UMLSettings().ShadowWidth, TUMLSettings().ShadowWidth);
  }
}

TEST_F(SettingsTest, MemorySettingsStandInWhileTheyLive) {
  UMLSettings().ShowEmptyRects = false;
  {
    TScopedMemorySettings outer;
    outer.Values.ShowEmptyRects = true;
    EXPECT_TRUE(UMLSettings().ShowEmptyRects);
    {
      TScopedMemorySettings inner;
      EXPECT_FALSE(UMLSettings().ShowEmptyRects); // fresh defaults
      EXPECT_EQ(&ProgramSettings(), &inner);
    }
    EXPECT_TRUE(UMLSettings().ShowEmptyRects);
  }
  EXPECT_FALSE(UMLSettings().ShowEmptyRects);
  EXPECT_EQ(InstalledProgramSettings(), nullptr); // the defaults stand in again
}

TEST_F(SettingsTest, TheEditorReadsTheInstalledModelsEditorFieldsAsStored) {
  struct Case {
    const char *stored; // the user's [Editor] lines
    int tabWidth, indent;
    bool folding, eightyColumns;
    int encoding;
  } cases[] = {
      {"", 2, 2, true, true, 1}, // every key missing: the defaults (new files UTF-8)
      {"TabWidth=8\nIndent=4\nGUICodeFolding=0\n80ColumnLine=0\nEncoding=0\n", 8, 4, false, false, 0},
  };
  for (const Case &c : cases) {
    TSettingsModel m;
    int hookIndent = -1;
    m.Hooks.IndentChanged = [&hookIndent](int indent) { hookIndent = indent; };
    Read(m, QStringLiteral("[Editor]\n") + QString::fromLatin1(c.stored));
    SetProgramSettings(&m);
    EXPECT_EQ(EditorSettings().TabWidth, c.tabWidth) << c.stored;
    EXPECT_EQ(EditorSettings().Indent, c.indent) << c.stored;
    EXPECT_EQ(hookIndent, c.indent) << c.stored; // the line operations learn the indent at its read
    EXPECT_EQ(EditorSettings().GUICodeFolding, c.folding) << c.stored;
    EXPECT_EQ(EditorSettings().EightyColumnLine, c.eightyColumns) << c.stored;
    EXPECT_EQ(EditorSettings().DefaultEncoding, c.encoding) << c.stored;
    m.TabWidth = 3; // no copy
    EXPECT_EQ(EditorSettings().TabWidth, 3);
    SetProgramSettings(nullptr);
    EXPECT_EQ(EditorSettings().TabWidth, TEditorSettings().TabWidth);
  }
}

namespace {
QString Shown(const QString &s) { return s; }
QString Shown(int i) { return QString::number(i); }
QString Shown(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }
QString Shown(const QFont &f) { return f.family(); }
template <class T, class Area> std::function<QString(const TSettingsFields &)> Of(T Area::*field) {
  return [field](const TSettingsFields &f) { return Shown(f.*field); };
}
} // namespace

// Each area read from its section with every key missing, and again with stored values: the
// defaults are the areas' own (each stands once, in its struct), the stored values reach their
// fields.
TEST_F(SettingsTest, EveryAreaReadsItsSectionWithKeysMissingAndAsStored) {
  struct Row {
    const char *section, *key, *stored;
    std::function<QString(const TSettingsFields &)> field;
    const char *missing;                   // the value read without the key
    QString TConfigTexts::*word = nullptr; // in place of missing: the language's word
    bool keepsWord = false;                // the stored value is refused: the word stays
    bool emptyUntilRead = false;           // the field is empty (a plain font) until the read
    bool machine = false;                  // stored machine-wide; the user's file is not asked
  };
  const Row rows[] = {
      {"Printer", "Left", "7", Of(&TPrinterSettings::RandLinks), "20"},
      {"Printer", "Bottom", "9", Of(&TPrinterSettings::RandUnten), "20"},
      {"Printer", "Header", "a#b#c", Of(&TPrinterSettings::Kopfzeile), "#%PATH%#", nullptr, false, true},
      {"Printer", "Footer", "#x#", Of(&TPrinterSettings::Fusszeile), "##- %PAGE% -", nullptr, false, true},
      {"Printer", "Linenumbers", "1", Of(&TPrinterSettings::MitZeilennummern), "0"},
      {"Printer", "LinenumbersInMargin", "0", Of(&TPrinterSettings::ZeilennummernImRand), "1"},
      {"Printer", "PrintColored", "0", Of(&TPrinterSettings::PrintColored), "1"},
      {"Options", "BAKFiles", "0", Of(&TOptionSettings::BAKDateienAnlegen), "1"},
      {"Options", "LoadFiles", "0", Of(&TOptionSettings::DateienLaden), "1"},
      {"Options", "AcceptDefaultname", "1", Of(&TOptionSettings::AcceptDefaultname), "0"},
      {"Options", "CheckAge", "0", Of(&TOptionSettings::CheckAge), "1"},
      {"Options", "FileFilter", "*.pas", Of(&TOptionSettings::FileFilter), ""},
      {"Options", "Fontsize", "11", Of(&TOptionSettings::Schriftgroesse), "9"},
      {"Options", "MaxFileHistory", "5", Of(&TOptionSettings::MaxFileHistory), "10"},
      {"Colors", "GUIStyle", "Carbon", Of(&TColorSettings::GUIStyle), "Windows"},
      {"Colors", "EditorStyle", "Twilight", Of(&TColorSettings::EditorStyle), "Default"},
      {"Colors", "NoActiveLineColor", "0", Of(&TColorSettings::NoActiveLineColor), "1"},
      // no colour while the active line has none; the stored one once it has
      {"Colors", "ActiveLineColor", "123", Of(&TColorSettings::ActiveLineColor), "536870911"},
      {"Colors", "NoSyntaxHighlighting", "1", Of(&TColorSettings::NoSyntaxHighlighting), "0"},
      {"Browser", "BrowserOpenKeys", "^F9", Of(&TBrowserSettings::BrowserOpenKeys), ""},
      // the words' section is the German one while no language file is chosen
      {"Structogram", "Algorithm", "Algo", Of(&TStoredStructogramSettings::Algorithm), "", &TConfigTexts::LNGAlgorithm},
      {"Structogram", "While", "solange", Of(&TStoredStructogramSettings::While), "", &TConfigTexts::LNGWhile},
      // a loop text without placeholders keeps the language's
      {"Structogram", "For", "zähle", Of(&TStoredStructogramSettings::for_), "", &TConfigTexts::LNGFor, true},
      {"Structogram", "Other", "andernfalls", Of(&TStoredStructogramSettings::Other), "", &TConfigTexts::LNGOther},
      {"Structogram", "GeneratePascalAsProgram", "0", Of(&TStoredStructogramSettings::GeneratePascalAsProgram), "1"},
      {"Structogram", "Datatype", "integer", Of(&TStoredStructogramSettings::StructoDatatype), "double"},
      {"Structogram", "SwitchWithCaseLine", "1", Of(&TStoredStructogramSettings::SwitchWithCaseLine), "0"},
      {"Structogram", "CaseCount", "6", Of(&TStoredStructogramSettings::CaseCount), "4"},
      {"Structogram", "ShadowWidth", "5", Of(&TStoredStructogramSettings::StructogramShadowWidth), "3"},
      {"Structogram", "ShadowIntensity", "2", Of(&TStoredStructogramSettings::StructogramShadowIntensity), "8"},
      {"Sequencediagram", "Object", "Obj", Of(&TSequenceDiagramSettings::SDObject), "", &TConfigTexts::LNGSDObject},
      {"Sequencediagram", "Close", "zu", Of(&TSequenceDiagramSettings::SDClose), "", &TConfigTexts::LNGSDClose},
      {"Sequencediagram", "Fillingcolor", "255", Of(&TSequenceDiagramSettings::SDFillingcolor), "65535"},
      {"Sequencediagram", "NoFilling", "1", Of(&TSequenceDiagramSettings::SDNoFilling), "0"},
      {"Sequencediagram", "ShowMainCall", "1", Of(&TSequenceDiagramSettings::SDShowMainCall), "0"},
      {"Sequencediagram", "ShowParameter", "0", Of(&TSequenceDiagramSettings::SDShowParameter), "1"},
      {"Sequencediagram", "ShowReturn", "0", Of(&TSequenceDiagramSettings::SDShowReturn), "1"},
      {"Program", "WindowStateMaximized", "0", Of(&TProgramSectionSettings::WindowStateMaximized), "1"},
      {"Code", "TooltipWithKey", "0", Of(&TCodeSettings::TooltipWithKey), "1"},
      {"Comment", "Author", "Ada", Of(&TCommentSettings::JavaAutor), ""},
      {"Comment", "Method", "Kommentar", Of(&TCommentSettings::MethodComment), ""},
      {"Pascal", "BlockedInternet", "1", Of(&TPascalSettings::BlockedInternet), "0", nullptr, false, false, true},
      {"Pascal", "LockedStructogram", "1", Of(&TPascalSettings::LockedStructogram), "0", nullptr, false, false, true},
      {"Associations", "Additional", ".abc", Of(&TAssociationSettings::AdditionalAssociations), ""},
      {"Panel", "RightDockPanelWidth", "200", Of(&TPanelSettings::RightDockPanelWidth), "150"},
      {"Panel", "BottomDockPanelHeight", "90", Of(&TPanelSettings::BottomDockPanelHeight), "150"},
      {"Font", "Name", "Courier", Of(&TFontSettings::EditFont), TFontSettings::DefaultEditFontName(), nullptr, false,
       true},
      {"Font", "Size", "14", [](const TSettingsFields &f) { return QString::number(f.EditFont.pointSize()); }, "12",
       nullptr, false, true},
      {"UML", "Name", "Courier", Of(&TUMLSettings::UMLFont), "Segoe UI"},
      {"Structogram", "Name", "Courier", Of(&TFontSettings::StructogramFont), "Segoe UI", nullptr, false, true},
  };
  QString stored, storedMachine;
  for (const char *section : {"Printer", "Options", "Colors", "Browser", "Structogram", "Sequencediagram", "Program",
                              "Code", "Comment", "Pascal", "Associations", "Panel", "Font", "UML"}) {
    for (bool machine : {false, true}) {
      QString lines;
      for (const Row &r : rows)
        if (QLatin1String(r.section) == QLatin1String(section) && r.machine == machine)
          lines += QString::fromLatin1(r.key) + QLatin1Char('=') + QString::fromUtf8(r.stored) + QLatin1Char('\n');
      if (!lines.isEmpty())
        (machine ? storedMachine : stored) += QStringLiteral("[%1]\n").arg(QString::fromLatin1(section)) + lines;
    }
  }
  TSettingsModel missing;
  Read(missing, QString());
  TSettingsModel read;
  Read(read, stored, storedMachine);
  const TSettingsFields unread;
  for (const Row &r : rows) {
    const QString what = QString::fromLatin1(r.section) + QLatin1Char('/') + QString::fromLatin1(r.key);
    const QString word = r.word ? missing.*(r.word) : QString();
    EXPECT_EQ(r.field(missing), r.word ? word : QString::fromUtf8(r.missing)) << qPrintable(what);
    if (!r.word && !r.emptyUntilRead) { // the read without the key gives the struct's own default
      EXPECT_EQ(r.field(missing), r.field(unread)) << qPrintable(what);
    }
    EXPECT_EQ(r.field(read), r.keepsWord ? word : QString::fromUtf8(r.stored)) << qPrintable(what);
  }
}

// Older settings stored C's names for the structograms' data type; they read as Pascal's.
TEST_F(SettingsTest, StoredCDataTypesReadAsPascalTypes) {
  const std::pair<const char *, const char *> rows[] = {
      {"int", "integer"}, {"float", "real"}, {"real", "real"}, {"boolean", "boolean"}};
  for (const auto &[stored, type] : rows) {
    TSettingsModel m;
    Read(m, QStringLiteral("[Structogram]\nDatatype=%1\n").arg(QLatin1String(stored)));
    EXPECT_EQ(m.StructoDatatype, QLatin1String(type)) << stored;
  }
}

// A font chosen in the session is stored at exit; a save of the configuration meanwhile rereads
// the settings and keeps it, for every kind of document.
TEST_F(SettingsTest, AFontChosenInTheSessionOutlivesTheConfigurationsSave) {
  const QFont TSettingsFields::*fonts[] = {&TSettingsFields::EditFont, &TSettingsFields::UMLFont,
                                           &TSettingsFields::StructogramFont, &TSettingsFields::SequenceFont};
  TSettingsModel m;
  Read(m, "[Font]\nName=Courier New\nSize=12\n");
  EXPECT_EQ(m.EditFont.pointSize(), 12);
  int size = 20;
  for (auto f : fonts) {
    QFont chosen(QStringLiteral("DejaVu Sans Mono"));
    chosen.setPointSize(size++);
    const_cast<QFont &>(m.*f) = chosen;
  }
  for (int save = 0; save < 2; ++save) {
    m.ModelToRegistry();
    m.RegistryToModel();
    size = 20;
    for (auto f : fonts) {
      EXPECT_EQ((m.*f).pointSize(), size++);
      EXPECT_EQ((m.*f).family(), QStringLiteral("DejaVu Sans Mono"));
    }
  }
}
