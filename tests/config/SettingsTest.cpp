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
};

} // namespace

TEST_F(SettingsTest, TheComponentsReadTheInstalledModelsUMLFieldsAsStored) {
  const QString machine = box.MachineIni();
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
    ConfigSandbox::Write(box.home + QStringLiteral("VelUser.ini"),
                         QStringLiteral("[UML]\n") + QString::fromLatin1(c.stored));
    TSettingsModel m;
    m.OpenMachineStore({machine}, box.prog);
    m.OpenUserStore();
    m.RegistryToModel();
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
