// Qt's own dialogs speak the program's language: German with the built-in texts.
#include "config/store/SystemTexts.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include "common/TestDir.h"
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

// Builds Qt's file and font dialogs and reads the texts off their widgets to see which language
// they speak. The fixture installs Qt's German catalogue before each test and takes it out
// afterwards. Labels and group titles are collected together, since the two dialogs spread their
// captions over both.
QStringList Texts(QWidget *w) {
  QStringList out;
  for (QLabel *l : w->findChildren<QLabel *>())
    out << l->text();
  for (QGroupBox *g : w->findChildren<QGroupBox *>())
    out << g->title();
  return out;
}

struct QtTranslations : ::testing::Test {
  void SetUp() override {
    // Without the catalogue the tests could say nothing about the program, so they are skipped
    // rather than failed.
    if (!SystemTexts::InstallQtTranslations(QStringLiteral("de")))
      GTEST_SKIP() << "Qt's German catalogue is not installed";
  }
  // Translations apply to the whole application, so they must not stay for later tests.
  void TearDown() override { SystemTexts::InstallQtTranslations(QString()); }
};

} // namespace

TEST_F(QtTranslations, TheFileDialogSpeaksGerman) {
  TTestDir dir;
  QFileDialog dlg(nullptr, QString(), dir.path());
  // A native dialog of the platform would have no Qt widgets whose texts could be read.
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setNameFilters({QStringLiteral("Pascal (*.pas)")});
  const QStringList texts = Texts(&dlg);
  for (const char *english : {"Look in:", "File name:", "Files of type:"})
    EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
  // The checks above would also pass with no texts at all, so one German caption has to be
  // present.
  EXPECT_TRUE(texts.contains(QStringLiteral("Suchen in:"))) << texts.join(u'|').toStdString();
  // The detail list is found by the object name Qt gives it; column 1 of its header is the size.
  auto *view = dlg.findChild<QTreeView *>(QStringLiteral("treeView"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Größe"));
}

TEST_F(QtTranslations, TheFontDialogSpeaksGerman) {
  QFontDialog dlg;
  dlg.setOption(QFontDialog::DontUseNativeDialog);
  const QStringList texts = Texts(&dlg);
  // The "&" marks the shortcut letter and is part of the label's text, so it must be in the
  // search.
  for (const char *english : {"Font st&yle", "Effects", "Sample"})
    EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
  EXPECT_TRUE(texts.contains(QStringLiteral("Beispiel"))) << texts.join(u'|').toStdString();
}

TEST_F(QtTranslations, AnEmptyLanguageLeavesQtsEnglish) {
  // The fixture has already installed German, so this also shows that an empty language takes a
  // catalogue out again.
  SystemTexts::InstallQtTranslations(QString());
  QFileDialog dlg;
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  EXPECT_TRUE(Texts(&dlg).contains(QStringLiteral("Look in:")));
}
