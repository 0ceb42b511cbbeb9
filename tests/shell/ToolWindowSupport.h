#pragma once
// A main window with its tool windows and a configuration in a throw-away world: the messages
// window created as the program's entry creates it, the structure window by the deferred start.
#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "editor/TFEditForm.h"
#include "util/widgets/TDMImages.h"
#include "shell/TFFileStructure.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "shell/ProgramKinds.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

class ToolWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    QDir().mkpath(box.home + QStringLiteral("src"));
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    config->Init();
    config->Sourcepath = box.home + QStringLiteral("src");
    config->BrowserProgramm.clear();
    StartMainWindow();
  }
  void TearDown() override {
    StopMainWindow();
    TFKonfiguration::LoadGUIStyle(QStringLiteral("Windows"));
    config.reset();
  }
  // A main window as the program starts it; OpenFiles runs the deferred start.
  void StartMainWindow(bool deferredStart = true) {
    RegisterDocumentKinds();
    java = new TFJava();
    java->resize(1000, 700);
    java->show();
    new TFMessages(java);
    QApplication::processEvents();
    if (deferredStart) {
      java->OpenFiles();
      Settle();
    }
  }
  void StopMainWindow() {
    delete java;
    java = nullptr;
    QApplication::processEvents();
  }
  // Lets queued layout work and the window system settle.
  static void Settle() {
    for (int i = 0; i < 3; ++i) {
      QApplication::processEvents();
      QTest::qWait(10);
    }
  }
  // Settles, then waits until the open editors' parses on their own threads have ended and been
  // taken over: they take as long as the machine lets them.
  void SettleParses() {
    Settle();
    const auto parsed = [this] {
      for (TFFormular *f : java->Documents())
        if (auto *e = qobject_cast<TFEditForm *>(f); e && e->PascalParseRunning())
          return false;
      return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(parsed, 60000));
    Settle();
  }
  int Bottom() const { return java->Docking.DockPanelExtent(Qt::BottomDockWidgetArea); }
  int Right() const { return java->Docking.DockPanelExtent(Qt::RightDockWidgetArea); }
  QString Source(const QString &name, const QByteArray &content) {
    const QString path = box.home + QStringLiteral("src/") + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
    return path;
  }

  // The shipped dark style in the program folder of the sandbox.
  void InstallDarkStyle() {
    QDir().mkpath(box.prog + QStringLiteral("styles"));
    QFile::copy(QStringLiteral(VEL_FIXTURES "/../../styles/VelmoraDark.style"),
                box.prog + QStringLiteral("styles/VelmoraDark.style"));
  }

  ConfigSandbox box;
  TDMImages images;
  std::unique_ptr<TFKonfiguration> config;
  TFJava *java = nullptr;
};
