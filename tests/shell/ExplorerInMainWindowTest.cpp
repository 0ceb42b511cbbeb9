#include "ShellTestSupport.h"

#include "explorer/TFExplorer.h"
#include "explorer/TShellViews.h"
#include "shell/TTabBar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

namespace {
class ExplorerInMainWindow : public ShellTest {
protected:
  void SetUp() override {
    RegisterExplorerKind();
    ShellTest::SetUp();
  }
  QTemporaryDir folder;
  QList<TFExplorer *> Explorers() const {
    QList<TFExplorer *> out;
    for (TFFormular *f : java->TDIFormsList)
      if (auto *e = qobject_cast<TFExplorer *>(f)) out << e;
    return out;
  }
};
} // namespace

TEST_F(ExplorerInMainWindow, AFolderOpensOnceAsAnExplorerDocumentWithItsTab) {
  java->NeuerExplorer(folder.path(), QString());
  ASSERT_EQ(Explorers().size(), 1);
  TFExplorer *e = Explorers().first();
  EXPECT_EQ(e->Pathname, QDir::cleanPath(folder.path()));
  EXPECT_EQ(e->FormTag, TFFormular::TagExplorer);
  EXPECT_EQ(java->myTabBar->count(), 1);
  EXPECT_EQ(java->getActiveForm(), e);
  java->NeuerExplorer(folder.path() + "/", QString());
  EXPECT_EQ(Explorers().size(), 1);
  // The menu command opens the folder of the active document's folder: here the explorer's own.
  java->MIExplorer->trigger();
  EXPECT_EQ(Explorers().size(), 1);
  EXPECT_TRUE(java->MIExplorer->isEnabled());
}
