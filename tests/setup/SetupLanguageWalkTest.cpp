// setup's installer and log windows under every shipped language file: no visible text stays
// German once the file is read.
#include "../common/TextWalk.h"
#include "SetupSandbox.h"

#include "config/store/SystemTexts.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/MessageTexts.h"
#include "platform/StringList.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

class SetupLanguageWalk : public SetupSandbox, public ::testing::WithParamInterface<const char *> {
protected:
  void TearDown() override {
    // German again for whatever runs next in this process
    SystemTexts::SwitchLanguage(QString());
    MessageTexts::SetFrom(StringList());
    SetupSandbox::TearDown();
  }
};

bool Allowed(const QString &text) {
  static const QSet<QString> same = {"Velmora", "OK",   "Setup",   "Start", "Status",
                                     "Name",    "Info", "Language"}; // the language button reads so in every language
  return same.contains(text) || text.startsWith(QLatin1String("Velmora "));
}

} // namespace

TEST_P(SetupLanguageWalk, LeavesNoGermanText) {
  const QString file = QStringLiteral(VEL_FIXTURES "/../../languages/") + QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(file))
    GTEST_SKIP() << "not shipped: " << GetParam();
  TFSetup german;
  german.Starting = false;
  const auto before = textwalk::Collect(&german), memoBefore = textwalk::Collect(german.Memo);

  TFSetup translated;
  translated.Starting = false;
  translated.Sprachdatei = file;
  translated.LiesSprachDatei();
  QStringList untranslated = textwalk::Unchanged(before, textwalk::Collect(&translated), Allowed);
  untranslated << textwalk::Unchanged(memoBefore, textwalk::Collect(translated.Memo), Allowed);
  EXPECT_TRUE(untranslated.isEmpty()) << untranslated.join(u'\n').toStdString();
}

// Every text is shown whole in every language: no label or box is narrower than its text, none
// runs into a button or out of the window. German (no file) is the form's own layout.
TEST_P(SetupLanguageWalk, EveryTextFitsBesideTheButtons) {
  const QString file = QStringLiteral(VEL_FIXTURES "/../../languages/") + QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(file))
    GTEST_SKIP() << "not shipped: " << GetParam();
  for (const bool german : {true, false}) {
    TFSetup form;
    form.Starting = false;
    if (!german) {
      form.Sprachdatei = file;
      form.LiesSprachDatei();
    }
    form.show();
    QApplication::processEvents();
    const QList<QPushButton *> buttons = form.findChildren<QPushButton *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : form.findChildren<QWidget *>()) {
      if (!qobject_cast<QLabel *>(w) && !qobject_cast<QAbstractButton *>(w))
        continue;
      if (qobject_cast<QToolButton *>(w) || w->window() != &form || !w->isVisibleTo(&form))
        continue;
      const QString name = w->objectName().isEmpty() ? w->property("text").toString() : w->objectName();
      SCOPED_TRACE((german ? "German " : "") + name.toStdString());
      EXPECT_GE(w->width(), w->sizeHint().width());
      const QRect r(w->mapTo(&form, QPoint(0, 0)), w->size());
      EXPECT_TRUE(form.rect().contains(r));
      if (!qobject_cast<QPushButton *>(w)) {
        for (QPushButton *b : buttons)
          EXPECT_FALSE(r.intersects(b->geometry())) << b->objectName().toStdString();
      }
    }
  }
}

// The message boxes' titles and buttons and Qt's own dialogs (the file dialog of "Language")
// speak setup's language, too, as in the main program.
TEST_P(SetupLanguageWalk, MessageBoxesAndQtsDialogsFollowTheLanguage) {
  const QString file = QStringLiteral(VEL_FIXTURES "/../../languages/") + QString::fromLatin1(GetParam());
  if (!QFileInfo::exists(file))
    GTEST_SKIP() << "not shipped: " << GetParam();
  IniFile ini(file);
  TFSetup form;
  form.Starting = false;
  form.Sprachdatei = file;
  form.LiesSprachDatei();
  EXPECT_EQ(DialogTitle(TMsgDlgType::mtError), ini.ReadString("System", "SMsgDlgError", "?"));
  EXPECT_EQ(ButtonCaption(mbYes), ini.ReadString("System", "SMsgDlgYes", "?"));
  EXPECT_EQ(ButtonCaption(mbNo), ini.ReadString("System", "SMsgDlgNo", "?"));
  const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
  if (QString::fromLatin1(GetParam()) == QLatin1String("english.ini"))
    EXPECT_EQ(lookIn, "Look in:");
  else
    EXPECT_NE(lookIn, "Look in:") << "Qt's catalogue of the language";
  // and back to German with the built-in texts
  form.Sprachdatei.clear();
  SystemTexts::SwitchLanguage(QString());
  EXPECT_EQ(DialogTitle(TMsgDlgType::mtError), "Fehler");
}

INSTANTIATE_TEST_SUITE_P(Languages, SetupLanguageWalk,
                         ::testing::Values("english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"));
