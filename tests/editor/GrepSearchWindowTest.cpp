// The search-in-files dialog with a configuration, which shortens the folder box's path, and the
// count of the results in the configuration's languages.
#include "common/TestDir.h"
#include "config/ConfigSandbox.h"
#include "config/TFKonfiguration.h"
#include "editor/TFGrepResults.h"
#include "editor/TFGrepSearch.h"
#include "editor/TFSearch.h"
#include "editor/core/TSearchOptions.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

class GrepSearchWindow : public ::testing::Test {
protected:
  ConfigSandbox box;
  std::unique_ptr<TFKonfiguration> config;

  void SetUp() override {
    config = std::make_unique<TFKonfiguration>(nullptr, QStringList(), box.prog);
    FKonfiguration = config.get();
  }
  void TearDown() override {
    FKonfiguration = nullptr;
    config.reset();
  }
};

// The width the box's line edit shows text in without scrolling it.
int TextRoom(QComboBox *box) {
  QLineEdit *edit = box->lineEdit();
  const QMargins m = edit->textMargins();
  return edit->width() - m.left() - m.right() - 2 * 2 - 1;
}

} // namespace

// The folder box shows the start of its path: a path that fits is shown whole, a longer one is
// shortened with "..." to what the box's edit field shows without scrolling, and either comes
// back whole. Filled before the dialog is laid out as after.
TEST_F(GrepSearchWindow, TheFolderBoxShowsItsPathFromItsStart) {
  const QString paths[] = {
      QStringLiteral("/home/user/src/"),
      QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl/"), // 37 characters
      QStringLiteral("/usr/share/fpcsrc/3.2.2/packages/fcl-base/src/"),
      QStringLiteral("/home/teacher/Unterricht/Informatik/Klasse 11/Pascal/Projekte/Sortieren/Quick/"),
  };
  for (const bool shownFirst : {false, true}) {
    for (const QString &path : paths) {
      TFGrepSearch dialog;
      TSearchOptions o;
      o.SearchText = QStringLiteral("x");
      o.Directory = path;
      o.GrepAction = 3;
      if (shownFirst) {
        dialog.show();
        QApplication::processEvents();
      }
      dialog.Prepare(nullptr, o);
      if (!shownFirst)
        dialog.show();
      QApplication::processEvents();
      QComboBox *folder = dialog.CBDirectory;
      const QString shown = folder->lineEdit()->text();
      const std::string what = path.toStdString() + (shownFirst ? " (filled when shown)" : " (filled before)");
      EXPECT_LE(folder->lineEdit()->fontMetrics().horizontalAdvance(shown), TextRoom(folder)) << what;
      EXPECT_TRUE(shown.startsWith(u'/')) << what;
      EXPECT_EQ(FolderPathOf(folder), path.trimmed()) << what;
      if (folder->fontMetrics().horizontalAdvance(path) < TextRoom(folder) - 20) {
        EXPECT_EQ(shown, path) << what;
      }
    }
  }
}

// At the dialog's own size a folder of up to 80 characters shows whole, and a longer one shows
// its end: the folder searched.
TEST_F(GrepSearchWindow, AFolderOfEightyCharactersShowsWholeAndALongerOneItsEnd) {
  const QString base = QStringLiteral("/home/teacher/Unterricht/Informatik/Klasse 11/Pascal/Projekte/Sortieren/");
  for (int length : {38, 60, 72, 80, 120}) {
    QString path = base;
    while (path.size() < length - 1)
      path += QStringLiteral("Quicksort/");
    path = path.left(length - 1) + QLatin1Char('/');
    TFGrepSearch dialog;
    TSearchOptions o;
    o.SearchText = QStringLiteral("x");
    o.GrepAction = 3;
    o.Directory = path;
    dialog.Prepare(nullptr, o);
    dialog.show();
    QApplication::processEvents();
    QComboBox *folder = dialog.CBDirectory;
    const QString shown = folder->lineEdit()->text();
    if (length <= 80) {
      EXPECT_EQ(shown, path) << length;
    } else {
      const QString last = path.section(QLatin1Char('/'), -2, -2);
      EXPECT_TRUE(shown.endsWith(last + QLatin1Char('/'))) << shown.toStdString();
    }
    EXPECT_EQ(FolderPathOf(folder), path) << length;
  }
}

// A long folder taken from the box's history is shortened as one the program puts in.
TEST_F(GrepSearchWindow, AFolderFromTheHistoryIsShownFromItsStart) {
  const QString shortPath = QStringLiteral("/home/user/src/");
  const QString longPath = QStringLiteral("/home/teacher/Unterricht/Informatik/Klasse 11/Pascal/Projekte/Sortieren/");
  TFGrepSearch dialog;
  TSearchOptions o;
  o.SearchText = QStringLiteral("x");
  o.GrepAction = 3;
  o.Directory = shortPath;
  o.DirectoryHistory = shortPath + QLatin1Char('\n') + longPath;
  dialog.Prepare(nullptr, o);
  dialog.show();
  QApplication::processEvents();
  QComboBox *folder = dialog.CBDirectory;
  ASSERT_GE(folder->count(), 2);
  folder->setFocus();
  for (int i = 0; i < folder->count() && FolderPathOf(folder) != longPath; ++i)
    QTest::keyClick(folder, Qt::Key_Down); // the next entry of the history
  QApplication::processEvents();
  const QString shown = folder->lineEdit()->text();
  EXPECT_LE(folder->lineEdit()->fontMetrics().horizontalAdvance(shown), TextRoom(folder)) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(u'/')) << shown.toStdString();
  EXPECT_EQ(FolderPathOf(folder), longPath);
}

// The count under the results takes the singular for one file searched as for one hit, in the
// built-in German and in every shipped language: the text over one file is not the text over two
// with another number in it.
TEST_F(GrepSearchWindow, TheCountOfOneFileSearchedTakesTheSingular) {
  TTestDir tmp;
  const QString one = tmp.filePath(QStringLiteral("one")), two = tmp.filePath(QStringLiteral("two"));
  QDir().mkpath(one);
  QDir().mkpath(two);
  for (const QString &folder : {one, two}) {
    QFile f(folder + QStringLiteral("/a.pas"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x := y;\ny := 1;\n");
  }
  QFile other(two + QStringLiteral("/b.pas"));
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("nothing\n");
  other.close();
  const QString source = QStringLiteral(VEL_FIXTURES "/../../languages/");
  for (const QString &language : {QString(), QStringLiteral("english.ini"), QStringLiteral("dutch.ini"),
                                  QStringLiteral("pt-br.ini"), QStringLiteral("spanish.ini")}) {
    SCOPED_TRACE(language.isEmpty() ? std::string("German") : language.toStdString());
    config->WriteStringU(QStringLiteral("Options"), QStringLiteral("Language"),
                         language.isEmpty() ? QString() : source + language);
    QTreeView tree;
    TFGrepResults engine(&tree);
    engine.SetLanguage();
    QString status;
    engine.OnStatus = [&](const QString &s) { status = s; };
    // {searched for, hits}
    for (const auto &[text, hits] : {std::pair{"absent", 0}, std::pair{"x", 1}, std::pair{"y", 2}}) {
      TSearchOptions o;
      o.SearchText = QString::fromLatin1(text);
      o.GrepAction = 3;
      o.Directory = one;
      engine.Execute(nullptr, o);
      const QString overOne = status;
      o.Directory = two;
      engine.Execute(nullptr, o);
      const QString overTwo = status;
      const QString n = QString::number(hits), withHit = hits ? QStringLiteral("1") : QStringLiteral("0");
      EXPECT_TRUE(overOne.startsWith(n + u' ')) << overOne.toStdString();
      EXPECT_TRUE(overOne.contains(u' ' + withHit + u' ')) << overOne.toStdString();
      const auto words = [](QString s) { return s.remove(QRegularExpression(QStringLiteral("[0-9]+"))); };
      EXPECT_NE(words(overOne).toStdString(), words(overTwo).toStdString());
      if (language.isEmpty()) {
        const char *expected[] = {"0 Fundstellen in 0 von insgesamt 1 Datei", "1 Fundstelle in 1 von insgesamt 1 Datei",
                                  "2 Fundstellen in 1 von insgesamt 1 Datei"};
        EXPECT_EQ(overOne.toStdString(), expected[hits]);
      }
    }
  }
}
