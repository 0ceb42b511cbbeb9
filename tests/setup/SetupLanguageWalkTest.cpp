// setup's installer and log windows under every shipped language file: no visible text stays
// German once the file is read.
#include "../common/TextWalk.h"
#include "SetupSandbox.h"

#include "setup/TFMemo.h"
#include "setup/TFSetup.h"

#include <QFileInfo>

namespace {

class SetupLanguageWalk : public SetupSandbox, public ::testing::WithParamInterface<const char *> {};

bool Allowed(const QString &text) {
  static const QSet<QString> same = {"Velmora", "OK", "Setup", "Start", "Status", "Name", "Info",
                                     "Language"}; // the language button reads so in every language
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

INSTANTIATE_TEST_SUITE_P(Languages, SetupLanguageWalk,
                         ::testing::Values("english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"));
