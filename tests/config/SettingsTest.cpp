// The settings as the components read them: the installed model's own fields, read from the
// store with one default each, and in-memory settings for tests and runs without a configuration.
#include "ConfigSandbox.h"
#include "config/store/TMemorySettings.h"
#include "config/store/TSettingsModel.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

struct SettingsTest : ::testing::Test {
  ConfigSandbox box;
  ScriptedDialogs dialogs;
  // The model reads the user's file of that text, as at the start.
  void Read(TSettingsModel &m, const QString &userIni) {
    ConfigSandbox::Write(box.home + QStringLiteral("VelUser.ini"), userIni);
    m.OpenMachineStore({box.MachineIni()}, box.prog);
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
      {"", 2, 2, true, true, 0}, // every key missing: the defaults
      {"TabWidth=8\nIndent=4\nGUICodeFolding=0\n80ColumnLine=0\nEncoding=1\n", 8, 4, false, false, 1},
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
