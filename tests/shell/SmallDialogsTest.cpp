// The small dialogs: the file-exists question and the folder chooser.
#include "platform/Dialogs.h"
#include "shell/TDlgMessage.h"
#include "shell/TFOpenFolderForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(TDlgMessage, AsksWithItsThreeAnswersAndWidensForLongNames) {
  TDlgMessage dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Information"));
  dlg.setMessage(QStringLiteral("/p/short.uml"));
  EXPECT_EQ(dlg.LMessage->text(), QStringLiteral("short.uml\nexistiert schon!"));
  const int narrow = dlg.width();
  const QString longName = QString(120, u'x') + QStringLiteral(".uml");
  dlg.setMessage(QStringLiteral("/p/") + longName);
  const int needed = QFontMetrics(dlg.LMessage->font()).horizontalAdvance(longName);
  EXPECT_GT(dlg.width(), narrow);
  EXPECT_EQ(dlg.width(), needed + dlg.LMessage->x() + 10);

  const struct {
    QPushButton *button;
    int result;
  } answers[] = {{dlg.BOverwrite, mrYes}, {dlg.BOpen, mrNo}, {dlg.BCancel, mrCancel}};
  EXPECT_EQ(dlg.BOverwrite->text(), QStringLiteral("Überschreiben"));
  EXPECT_TRUE(dlg.BOverwrite->isDefault());
  for (const auto &a : answers) {
    QTimer::singleShot(0, a.button, [b = a.button] { QTest::mouseClick(b, Qt::LeftButton); });
    EXPECT_EQ(dlg.ShowModal(), a.result);
  }
}

TEST(TFOpenFolderForm, GivesTheChosenFolderTypeAndSubfolderChoice) {
  QTemporaryDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("src/sub"));
  FOpenFolderForm = new TFOpenFolderForm();
  FOpenFolderForm->CBFiletype->addItems({QStringLiteral("*.pas"), QStringLiteral("*.java")});
  FOpenFolderForm->CBFiletype->setCurrentIndex(0);
  EXPECT_TRUE(FOpenFolderForm->CBWithSubFolder->isChecked());
  FOpenFolderForm->SetFolder(dir.filePath(QStringLiteral("src")));
  QTimer::singleShot(0, FOpenFolderForm, [] {
    FOpenFolderForm->CBFiletype->setCurrentIndex(1);
    QTest::mouseClick(FOpenFolderForm->CBWithSubFolder, Qt::LeftButton);
    QTest::mouseClick(FOpenFolderForm->BOK, Qt::LeftButton);
  });
  ASSERT_EQ(FOpenFolderForm->exec(), QDialog::Accepted);
  EXPECT_EQ(FOpenFolderForm->ChosenFolder(), dir.filePath(QStringLiteral("src")));
  EXPECT_EQ(FOpenFolderForm->CBFiletype->currentText(), QStringLiteral("*.java"));
  EXPECT_FALSE(FOpenFolderForm->CBWithSubFolder->isChecked());
  delete FOpenFolderForm;
  FOpenFolderForm = nullptr;
}
