// The configuration dialog's pages are made when they are first needed, not with the
// configuration: made then, they show what pages made with it show after the same start, in
// every language and with the settings the start read.
#include "ConfigSandbox.h"
#include "config/TColorBox.h"
#include "config/TFKonfiguration.h"
#include "config/TRadioGroup.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Every text the dialog shows and every value its controls hold, by control.
QMap<QString, QString> Shown(TFKonfiguration &config) {
  // Keyed by object name, the map is sorted, so two dialogs compare equal whatever order their
  // controls were made in. Of two controls with the same name the later one found would replace
  // the earlier.
  QMap<QString, QString> shown;
  shown.insert(QStringLiteral("(title)"), config.windowTitle());
  for (QWidget *w : config.findChildren<QWidget *>()) {
    // Without a name there is no key under which the other dialog's control could be matched.
    if (w->objectName().isEmpty())
      continue;
    // These two entries come first for each control, so a spin box has its value in third place:
    // "|on|7" for one without a tool tip. isEnabled is also false when a parent is disabled.
    QStringList v{w->toolTip(), w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")};
    // The casts are independent tests, not alternatives: a control that fits several of them adds
    // its texts for each.
    if (auto *l = qobject_cast<QLabel *>(w))
      v << l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
      v << b->text() << QString::number(b->isChecked());
    if (auto *g = qobject_cast<QGroupBox *>(w))
      v << g->title();
    if (auto *r = qobject_cast<TRadioGroup *>(w))
      v << r->Items() << QString::number(r->ItemIndex());
    if (auto *c = qobject_cast<TColorBox *>(w))
      v << QString::number(c->Selected());
    if (auto *e = qobject_cast<QLineEdit *>(w))
      v << e->text() << e->placeholderText();
    if (auto *s = qobject_cast<QSpinBox *>(w))
      v << QString::number(s->value());
    if (auto *c = qobject_cast<QComboBox *>(w)) {
      v << c->currentText();
      for (int i = 0; i < c->count(); ++i)
        v << c->itemText(i);
    }
    if (auto *l = qobject_cast<QListWidget *>(w))
      for (int i = 0; i < l->count(); ++i)
        v << l->item(i)->text();
    // The iterator descends into child nodes, so the nested pages of the tree are compared too.
    if (auto *t = qobject_cast<QTreeWidget *>(w))
      for (QTreeWidgetItemIterator it(t); *it; ++it)
        v << (*it)->text(0);
    if (auto *p = qobject_cast<QPlainTextEdit *>(w))
      v << p->toPlainText();
    shown.insert(w->objectName(), v.join(QLatin1Char('|')));
  }
  return shown;
}

// The parameter is the name of a language file; an empty one runs the test without a language
// file.
class ConfigDialogFirstShown : public ::testing::TestWithParam<const char *> {};

TEST_P(ConfigDialogFirstShown, PagesMadeWhenFirstShownShowWhatPagesMadeWithTheConfigurationShow) {
  ConfigSandbox box;
  const QString file = QString::fromLatin1(GetParam());
  QString language;
  if (!file.isEmpty()) {
    language = box.prog + QStringLiteral("languages/") + file;
    QDir().mkpath(box.prog + QStringLiteral("languages"));
    // Stops here if the copy fails, since the setting written below would otherwise name a file
    // that is not there.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES "/../../languages/") + file, language));
  }
  {
    // The first start writes every setting; then the user's own.
    TFKonfiguration first(nullptr, {}, box.prog);
    first.Init();
    // These go to the store and not to the fields of this object, which ends with the block; the
    // two later dialogs have to read them back.
    first.WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"), language);
    first.WriteIntegerU(QStringLiteral("Editor"), QStringLiteral("TabWidth"), 7);
    first.WriteBoolU(QStringLiteral("Options"), QStringLiteral("CheckAge"), false);
  }
  QMap<QString, QString> withTheConfiguration, whenFirstShown;
  {
    TFKonfiguration early(nullptr, {}, box.prog);
    early.ShowPage(1); // the pages made at once, before the start reads the settings
    early.Init();
    early.PrepareShow();
    withTheConfiguration = Shown(early);
  }
  {
    TFKonfiguration late(nullptr, {}, box.prog);
    // No page is asked for before the settings are read; by the time PrepareShow returns, the
    // controls must exist and be filled.
    late.Init();
    late.PrepareShow();
    whenFirstShown = Shown(late);
  }
  // Two nearly empty maps would also be equal, so the comparison counts only if many controls were
  // found.
  EXPECT_GT(whenFirstShown.size(), 100);
  // section counts from 0, so 2 is the part after tool tip and enabled state: the 7 stored by the
  // first start.
  EXPECT_EQ(whenFirstShown.value(QStringLiteral("UDTabWidth"), QStringLiteral("?")).section(QLatin1Char('|'), 2, 2),
            QStringLiteral("7"));
  // Comparing one by one names the control that differs; the comparison of keys afterwards finds
  // controls that only the late dialog has.
  for (auto it = withTheConfiguration.cbegin(); it != withTheConfiguration.cend(); ++it)
    EXPECT_EQ(whenFirstShown.value(it.key(), QStringLiteral("(missing)")), it.value()) << qPrintable(it.key());
  EXPECT_EQ(whenFirstShown.keys(), withTheConfiguration.keys());
}

INSTANTIATE_TEST_SUITE_P(Languages, ConfigDialogFirstShown,
                         ::testing::Values("", "english.ini", "spanish.ini", "dutch.ini", "pt-br.ini"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                           // Test names may hold only letters, digits and underscores, so
                           // extension and hyphen are dropped: "pt-br.ini" becomes "ptbr". An
                           // empty name is not allowed either and becomes "German".
                           QString name = QString::fromLatin1(info.param).section(QLatin1Char('.'), 0, 0);
                           return name.isEmpty() ? std::string("German") : name.remove(QLatin1Char('-')).toStdString();
                         });

} // namespace
