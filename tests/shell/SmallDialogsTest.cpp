// The small dialogs: the file-exists question and the folder chooser.
#include "platform/Dialogs.h"
#include "uml/TDlgMessage.h"
#include "shell/TFOpenFolderForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include "common/TestDir.h"
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// The short name goes in first because the width it leaves behind is the baseline for the long
// one. Both messages go to the same dialog, so setMessage has to replace the text and measure
// again.
TEST(TDlgMessage, AsksWithItsThreeAnswersAndWidensForLongNames) {
  TDlgMessage dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Information"));
  dlg.setMessage(QStringLiteral("/p/short.uml"));
  EXPECT_EQ(dlg.LMessage->text(), QStringLiteral("short.uml\nexistiert schon!"));
  const int narrow = dlg.width();
  const QString longName = QString(50, u'x') + QStringLiteral(".uml");
  dlg.setMessage(QStringLiteral("/p/") + longName);
  const int needed = QFontMetrics(dlg.LMessage->font()).horizontalAdvance(longName);
  ASSERT_LT(needed, 600) << "the name fits the screen";
  EXPECT_GT(dlg.width(), narrow);
  // The box is as wide as the name, plus the label's left offset, plus 10 pixels to its right.
  EXPECT_EQ(dlg.width(), needed + dlg.LMessage->x() + 10);

  const struct {
    QPushButton *button;
    int result;
  } answers[] = {{dlg.BOverwrite, mrYes}, {dlg.BOpen, mrNo}, {dlg.BCancel, mrCancel}};
  EXPECT_EQ(dlg.BOverwrite->text(), QStringLiteral("Überschreiben"));
  EXPECT_TRUE(dlg.BOverwrite->isDefault());
  for (const auto &a : answers) {
    // ShowModal blocks, so the click is queued beforehand and arrives once the modal loop runs.
    QTimer::singleShot(0, a.button, [b = a.button] { QTest::mouseClick(b, Qt::LeftButton); });
    EXPECT_EQ(dlg.ShowModal(), a.result);
  }
}

// The name of a diagram of many units is longer than the screen is wide: the text wraps, as the
// error box's does, and the box with its three buttons stays on the screen.
TEST(TDlgMessage, ANameWiderThanTheScreenWrapsAndTheBoxFitsTheScreen) {
  QWidget owner;
  // The owner leaves out 300 pixels at the left and 100 at the top, so its centre lies 150 pixels
  // right of the screen's. A box nearly as wide as the screen, centred on the owner, would
  // overhang the right edge.
  owner.setGeometry(QGuiApplication::primaryScreen()->availableGeometry().adjusted(300, 100, 0, 0));
  owner.show();
  TDlgMessage dlg(&owner);
  QString name;
  // Sixty parts of 30 characters give 1800 characters without a single space to wrap at.
  for (int i = 1; i <= 60; ++i)
    name += QStringLiteral("Baustein_mit_laengerem_Name_%1").arg(i, 2, 10, QLatin1Char('0'));
  name += QStringLiteral(".uml");
  dlg.setMessage(QStringLiteral("/p/") + name);
  const QRect screen = owner.screen()->availableGeometry();
  ASSERT_GT(QFontMetrics(dlg.LMessage->font()).horizontalAdvance(name), screen.width());
  EXPECT_LE(dlg.width(), screen.width());
  EXPECT_TRUE(dlg.LMessage->wordWrap());
  // Zero-width spaces are taken out of a copy of the text before comparing: the label may hold
  // them as places to break, but the visible name must stay whole.
  EXPECT_EQ(dlg.LMessage->text().remove(QChar(0x200B)), name + QStringLiteral("\nexistiert schon!"));
  EXPECT_GE(dlg.LMessage->height(), dlg.LMessage->heightForWidth(dlg.LMessage->width()));
  EXPECT_LE(dlg.height(), screen.height());
  QRect shown;
  // The runner answers in place of the modal loop and notes where the box stands. If it were not
  // called, shown would stay null, and no rectangle contains a null one.
  TDlgMessage::Runner = [&shown](TDlgMessage &d) {
    shown = d.geometry();
    return int(mrCancel);
  };
  dlg.ShowModal();
  // The runner is static and refers to the local shown, so it must not outlast this test.
  TDlgMessage::Runner = nullptr;
  EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height();
  for (QPushButton *b : {dlg.BOverwrite, dlg.BOpen, dlg.BCancel})
    EXPECT_TRUE(dlg.rect().contains(QRect(b->mapTo(&dlg, QPoint()), b->size()))) << b->text().toStdString();
}

TEST(TFOpenFolderForm, GivesTheChosenFolderTypeAndSubfolderChoice) {
  TTestDir dir;
  QDir(dir.path()).mkpath(QStringLiteral("src/sub"));
  FOpenFolderForm = new TFOpenFolderForm();
  FOpenFolderForm->CBFiletype->addItems({QStringLiteral("*.pas"), QStringLiteral("*.java")});
  FOpenFolderForm->CBFiletype->setCurrentIndex(0);
  EXPECT_TRUE(FOpenFolderForm->CBWithSubFolder->isChecked());
  FOpenFolderForm->SetFolder(dir.filePath(QStringLiteral("src")));
  QTimer::singleShot(0, FOpenFolderForm, [] {
    // Both choices differ from the state before exec (index 0, box checked), so the values read
    // afterwards can only come from these clicks.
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
