#include "ShellTestSupport.h"

#include "explorer/TFExplorer.h"
#include "explorer/TShellViews.h"
#include "shell/ShellConfig.h"
#include "shell/TTabBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include "common/TestDir.h"
#include "explorer/core/ExplorerTag.h"

namespace {
class ExplorerInMainWindow : public ShellTest {
protected:
  void SetUp() override {
    RegisterExplorerKind();
    ShellTest::SetUp();
  }
  TTestDir folder;
  QList<TFExplorer *> Explorers() const {
    QList<TFExplorer *> out;
    for (TFFormular *f : java->TDIFormsList)
      if (auto *e = qobject_cast<TFExplorer *>(f))
        out << e;
    return out;
  }
};
} // namespace

TEST_F(ExplorerInMainWindow, AFolderOpensOnceAsAnExplorerDocumentWithItsTab) {
  java->NeuerExplorer(folder.path(), QString());
  ASSERT_EQ(Explorers().size(), 1);
  TFExplorer *e = Explorers().first();
  EXPECT_EQ(e->Pathname, QDir::cleanPath(folder.path()));
  EXPECT_EQ(e->FormTag, TagExplorer);
  EXPECT_EQ(java->myTabBar->count(), 1);
  EXPECT_EQ(java->getActiveForm(), e);
  java->NeuerExplorer(folder.path() + "/", QString());
  EXPECT_EQ(Explorers().size(), 1);
  // The menu command opens the folder of the active document's folder: here the explorer's own.
  java->Menus.MIExplorer->trigger();
  EXPECT_EQ(Explorers().size(), 1);
  EXPECT_TRUE(java->Menus.MIExplorer->isEnabled());
}

// With no document open, the command still opens an explorer when neither the source folder nor
// a Documents folder exists: at the home folder.
TEST_F(ExplorerInMainWindow, TheCommandFallsBackToTheHomeFolderWhenNoOtherFolderExists) {
  TTestDir home;
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  const QString savedSource = ShellConfig::Sourcepath();
  ShellConfig::SetSourcepath(folder.filePath(QStringLiteral("gone")));
  ASSERT_FALSE(QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).isDir());
  java->Menus.MIExplorer->trigger();
  const QList<TFExplorer *> opened = Explorers();
  ShellConfig::SetSourcepath(savedSource);
  qputenv("HOME", savedHome);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(QDir(opened.first()->Pathname), QDir(home.path()));
}
