#include "common/OddNamedFile.h"
#include "common/TestDir.h"
#include "config/TFKonfiguration.h"
#include "config/store/Settings.h"
#include "config/store/TSettingsModel.h"
#include "document/TDocumentKinds.h"
#include "explorer/TFExplorer.h"
#include "explorer/TShellViews.h"
#include "platform/Launcher.h"
#include "platform/ScriptedDialogs.h"
#include "tests/config/ConfigSandbox.h"
#include "tests/document/RecordingHost.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QTreeView>
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTest>
#include <QToolBar>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include "explorer/core/ExplorerTag.h"

namespace {

class ExplorerTest : public ::testing::Test {
protected:
  ConfigSandbox world;
  TTestDir files;
  TRecordingHost host;
  TFKonfiguration *config = nullptr;
  QByteArray savedData;

  void SetUp() override {
    savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", (world.tmp.path() + "/xdgdata").toUtf8()); // the trash is the test's
    config = new TFKonfiguration(nullptr, {}, world.prog);
    config->Init();
    SetDocumentHost(&host);
    host.window.resize(900, 600);
    for (const char *f : {"a.pas", "b.java", "c.uml", "d.txt", "e.zip", "sub/f.java", "g.pp", "h.lpr", "i.inc", "j.jsg",
                          "k.jsd", "l.nsd", "m.jfm"})
      Touch(f);
  }
  void TearDown() override {
    for (TFFormular *f : QList<TFFormular *>(host.docs))
      delete f;
    SetDocumentHost(nullptr);
    delete config;
    qputenv("XDG_DATA_HOME", savedData);
  }
  QString Touch(const char *name) {
    const QString path = files.filePath(QString::fromLatin1(name));
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    return path;
  }
  TFExplorer *Open(const QString &state = QString()) {
    auto *e = new TFExplorer(&host.window);
    e->New(files.path(), state);
    return e;
  }
  // The names the list shows once the folder has been read.
  static QStringList Shown(TFExplorer *e) {
    TFolderModel *m = e->StShellListView->Model();
    for (int i = 0; i < 200 && m->Loading(); ++i)
      QTest::qWait(25);
    QApplication::processEvents();
    QStringList names;
    for (int r = 0; r < m->rowCount(); ++r)
      names << m->index(r, 0).data().toString();
    names.sort();
    return names;
  }
};

} // namespace

TEST_F(ExplorerTest, FilterEntriesGiveTheirPatterns) {
  const QStringList entries = TFExplorer::FilterEntries();
  ASSERT_EQ(entries.size(), 11);
  EXPECT_EQ(entries.first(), "Velmora");
  const char *own = "*.pas;*.pp;*.lpr;*.dpr;*.inc;*.uml;*.jsg;*.nsd;*.jsd;*.txt;*.html;*.htm;*.java";
  const struct {
    const char *entry, *filter;
  } cases[] = {
      {"Velmora", own},
      {"Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)", "*.pas;*.pp;*.lpr;*.dpr;*.inc"},
      {"Java (*.java)", "*.java"},
      {"HTML (*.html)", "*.html;*.htm"},
      {"Alle Dateien (*.*)", "*.*"},
      {"Eigene", own},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TFExplorer::FilterOf(c.entry), c.filter) << c.entry;
  EXPECT_TRUE(entries.contains("Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)"));

  // The default shows the program's own documents: a folder of Pascal sources is not empty.
  TFExplorer *e = Open();
  EXPECT_EQ(Shown(e), QStringList({"a.pas", "b.java", "c.uml", "d.txt", "g.pp", "h.lpr", "i.inc", "j.jsg", "k.jsd",
                                   "l.nsd", "sub"}));
  e->CBFilter->setCurrentIndex(1);
  e->CBFilterSelect();
  EXPECT_EQ(Shown(e), QStringList({"a.pas", "g.pp", "h.lpr", "i.inc", "sub"}));
  e->CBFilter->setCurrentIndex(e->CBFilter->findText("Alle Dateien (*.*)"));
  e->CBFilterSelect();
  EXPECT_EQ(Shown(e).size(), 13);
}

// The filter names come from the language file, and the German ones come back without it; a
// state record of the other language finds its entry by the patterns.
TEST_F(ExplorerTest, FilterNamesFollowTheLanguage) {
  TFExplorer *e = Open();
  e->CBFilter->setCurrentIndex(e->CBFilter->findText("Textdatei (*.txt)"));
  e->CBFilterSelect();
  const QString german = e->getState();
  const QString english_ini = world.prog + "languages/english.ini";
  QDir().mkpath(world.prog + "languages");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES) + "/../../languages/english.ini", english_ini));
  config->WriteStringU("Options", "Language", english_ini);
  e->SetLanguage();
  QStringList english;
  for (int i = 0; i < e->CBFilter->count(); ++i)
    english << e->CBFilter->itemText(i);
  EXPECT_EQ(english.size(), 11);
  for (const char *name : {"Formular", "Projekt", "Textdatei", "Jar-Datei", "Alle Dateien"})
    EXPECT_FALSE(english.join('|').contains(QLatin1String(name))) << name;
  EXPECT_TRUE(english.contains("Text file (*.txt)")) << english.join('|').toStdString();
  EXPECT_EQ(e->CBFilter->currentText(), "Text file (*.txt)"); // the same entry stays chosen
  for (int i = 0; i < e->CBFilter->count(); ++i)
    EXPECT_EQ(TFExplorer::FilterOf(english[i]), TFExplorer::FilterOf(TFExplorer::FilterEntries()[i])) << i;
  TFExplorer *back = Open(german);
  EXPECT_EQ(back->CBFilter->currentText(), "Text file (*.txt)");
  EXPECT_EQ(back->StShellListView->Filter(), "*.txt");
  config->WriteStringU("Options", "Language", "deutsch.ini"); // German, whatever the system's language
  e->SetLanguage();
  EXPECT_EQ(e->CBFilter->itemText(3), "Formular (*.jfm)");
}

TEST_F(ExplorerTest, StateStringComesBack) {
  TFExplorer *e = Open();
  EXPECT_EQ(e->getFormType(), "%X%");
  EXPECT_TRUE(host.calls.contains(QStringLiteral("addtab %1").arg(e->Number)));
  e->MIViewStyle[1]->trigger();
  e->CBFilter->setCurrentIndex(e->CBFilter->findText("Java (*.java)"));
  e->CBFilterSelect();
  QString state = e->getState();
  EXPECT_TRUE(state.endsWith(QStringLiteral("V1)FJava (*.java))T-1))"))) << state.toStdString();

  e->CBFilter->setCurrentIndex(e->CBFilter->findText("Alle Dateien (*.*)"));
  e->CBFilterSelect();
  e->SetTreeShown(false);
  const QString hidden = e->getState();
  EXPECT_TRUE(hidden.endsWith(QStringLiteral("FAlle Dateien (*.*))T0))"))) << hidden.toStdString();

  TFExplorer *back = Open(state);
  EXPECT_EQ(back->StShellListView->ViewStyle(), 1);
  EXPECT_EQ(back->CBFilter->currentText(), "Java (*.java)");
  EXPECT_EQ(back->StShellListView->Filter(), "*.java");
  EXPECT_TRUE(back->TreeShown());
  QString rest = state;
  back->setState(rest);
  EXPECT_EQ(rest, ")"); // the final ")" stays

  // Only the window part: tree, filter and view stay as created.
  TFExplorer *plain = Open(QStringLiteral("W10)20)300)200)0)"));
  EXPECT_EQ(plain->StShellListView->ViewStyle(), TShellListView::vsReport);
  EXPECT_EQ(plain->CBFilter->currentIndex(), 0);
}

// The explorer keeps its favourites and its tree in the installed settings' store, whoever
// installed it: settings read headless, without the configuration object, keep them as well.
TEST_F(ExplorerTest, TheFavouritesAndTheTreeComeBackFromAStoreWithoutTheConfigurationObject) {
  delete config;
  config = nullptr;
  TSettingsModel settings;
  settings.OpenMachineStore({}, world.prog);
  settings.OpenUserStore();
  SetProgramSettings(&settings);
  const QString sub = files.filePath("sub");
  TFExplorer *e = Open();
  e->CBFavorites->setEditText(sub);
  e->TBFavoritesAddClick();
  e->SetTreeShown(false);
  StringList stored;
  settings.ReadStrings("Explorer", "Favorites", stored);
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_EQ(stored[0], sub);
  EXPECT_FALSE(settings.ReadBoolU("Explorer", "PTreeView.Visible", true));

  TFExplorer *back = Open();
  EXPECT_EQ(back->CBFavorites->count(), 1);
  EXPECT_EQ(back->CBFavorites->itemText(0), sub);
  EXPECT_FALSE(back->TreeShown());
  for (TFFormular *f : QList<TFFormular *>(host.docs))
    delete f;
  SetProgramSettings(nullptr);
}

TEST_F(ExplorerTest, FavouritesAndAMissingOne) {
  TFExplorer *e = Open();
  const QString sub = files.filePath("sub");
  e->CBFavorites->setEditText(sub);
  e->TBFavoritesAddClick();
  e->TBFavoritesAddClick(); // no second entry
  EXPECT_EQ(e->CBFavorites->count(), 1);
  StringList stored;
  config->ReadStrings("Explorer", "Favorites", stored);
  ASSERT_EQ(stored.Count(), 1);
  EXPECT_EQ(stored[0], sub);

  e->CBFavoritesClick();
  EXPECT_EQ(e->Pathname, sub);
  EXPECT_EQ(e->StShellListView->RootFolder(), sub);
  EXPECT_EQ(e->windowTitle(), sub) << "the document's own window names the folder gone to";
  e->CBFavorites->setEditText(files.filePath("gone"));
  e->CBFavoritesClick();
  EXPECT_EQ(e->Pathname, sub); // stays where it was

  e->CBFavorites->setEditText(sub);
  e->TBFavoritesDeleteClick();
  EXPECT_EQ(e->CBFavorites->count(), 0);
  EXPECT_EQ(e->CBFavorites->currentText(), "");
  config->ReadStrings("Explorer", "Favorites", stored);
  EXPECT_EQ(stored.Count(), 0);
}

// However long the favourite folders, the tool bar keeps its buttons in sight.
TEST_F(ExplorerTest, ALongFolderPathLeavesTheToolBarItsButtons) {
  QString deep = files.path();
  while (deep.size() < 160)
    deep += QStringLiteral("/Unterricht Informatik Klasse 11");
  QDir().mkpath(deep);
  TFExplorer *e = Open();
  e->CBFavorites->setEditText(deep);
  e->TBFavoritesAddClick();
  host.window.resize(800, 500);
  host.window.show();
  e->resize(780, 480);
  e->show();
  e->CBFavoritesClick();
  QApplication::processEvents();
  for (QAction *a : e->ToolBar->actions()) {
    QWidget *w = e->ToolBar->widgetForAction(a);
    if (a->isVisible() && w) {
      EXPECT_TRUE(w->isVisible()) << a->objectName().toStdString();
    }
  }
}

TEST_F(ExplorerTest, OpeningFilesArchivesAndFolders) {
  RecordingLauncher launcher;
  SetLauncher(&launcher);
  TFExplorer *e = Open();
  bool handled = false;
  emit e->StShellListView->ItemActivated(files.filePath("b.java"), false, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(host.opened, QStringList({files.filePath("b.java")}));
  EXPECT_TRUE(host.calls.contains("history " + files.filePath("b.java")));

  handled = false;
  emit e->StShellListView->ItemActivated(files.filePath("e.zip"), false, handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(host.opened.size(), 1); // never as text in an editor
  ASSERT_EQ(launcher.calls.size(), 1);
  EXPECT_EQ(launcher.calls[0].kind, "document");

  handled = false;
  emit e->StShellListView->ItemActivated(files.filePath("sub"), true, handled);
  EXPECT_FALSE(handled); // the list opens folders itself
  SetLauncher(nullptr);
}

TEST_F(ExplorerTest, DeleteGoesToTheTrashAfterAsking) {
  ScriptedDialogs dialogs;
  TFExplorer *e = Open();
  const QString d = files.filePath("d.txt");
  dialogs.AnswerMessage(mrNo);
  e->DeleteItems({d});
  EXPECT_TRUE(QFile::exists(d));
  dialogs.AnswerMessage(mrYes);
  e->DeleteItems({d});
  EXPECT_FALSE(QFile::exists(d));
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.questions[0].text.contains("Papierkorb"));
  // The account had no data folder: the trash is made there, never in the working folder.
  EXPECT_TRUE(QFile::exists(world.tmp.path() + "/xdgdata/Trash/files/d.txt"));
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("files/d.txt")));
}

// Where no trash can be made, the file stays and the user is told.
TEST_F(ExplorerTest, AFileThatCannotGoToTheTrashStaysAndIsReported) {
  const QString blocker = world.tmp.path() + "/plainfile";
  QFile f(blocker);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  qputenv("XDG_DATA_HOME", (blocker + "/data").toUtf8()); // a folder below a file cannot exist
  ScriptedDialogs dialogs;
  TFExplorer *e = Open();
  const QString d = files.filePath("d.txt");
  dialogs.AnswerMessage(mrYes).AnswerMessage(mrOk);
  e->DeleteItems({d});
  EXPECT_TRUE(QFile::exists(d));
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].type, TMsgDlgType::mtError);
  EXPECT_TRUE(dialogs.questions[1].text.contains(d));
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("files/d.txt")));
  EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath("info/d.txt.trashinfo")));
}

TEST_F(ExplorerTest, RegisteredKindOpensFoldersOnly) {
  RegisterExplorerKind();
  const TDocumentKind *kind = DocumentKinds().ByTag(TagExplorer);
  ASSERT_TRUE(kind && kind->Factory);
  EXPECT_EQ(kind->FormType, "%X%");
  EXPECT_EQ(kind->Factory(files.filePath("a.pas"), QString()), nullptr);
  TFFormular *f = kind->Factory(files.path(), QString());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Pathname, QDir::cleanPath(files.path()));
}

// The new-folder button names the folder in the language chosen, numbering a name already taken.
TEST_F(ExplorerTest, NewFolderIsNamedInTheChosenLanguage) {
  TFExplorer *e = Open();
  const QString english_ini = world.prog + "languages/english.ini";
  QDir().mkpath(world.prog + "languages");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VEL_FIXTURES) + "/../../languages/english.ini", english_ini));
  const struct {
    QString language, made;
  } cases[] = {
      {english_ini, "New folder"},
      {english_ini, "New folder (2)"},
      {"deutsch.ini", "Neuer Ordner"},
  };
  for (const auto &c : cases) {
    config->WriteStringU("Options", "Language", c.language);
    e->SetLanguage();
    e->TBNewFolder->trigger();
    EXPECT_TRUE(QFileInfo(files.filePath(c.made)).isDir()) << c.made.toStdString();
  }
}

namespace {

// What the list shows in a column for a file, as the view draws it.
QModelIndex ShownIndex(TFExplorer *e, const QString &path, int column) {
  auto *view = static_cast<QAbstractItemView *>(e->StShellListView->CurrentView());
  QAbstractItemModel *shown = view->model();
  const QString name = QFileInfo(path).fileName();
  for (int r = 0; r < shown->rowCount(view->rootIndex()); ++r) {
    const QModelIndex i = shown->index(r, 0, view->rootIndex());
    if (i.data().toString() == name)
      return shown->index(r, column, view->rootIndex());
  }
  return {};
}

} // namespace

// Sizes and dates are written as the interface language writes them, whatever the session's
// locale: day and month in the language's order, its decimal comma or point.
TEST_F(ExplorerTest, SizesAndDatesFollowTheInterfaceLanguage) {
  const QString big = Touch("big.pas");
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(20000, 'x'));
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 17), QTime(8, 23)), QFileDevice::FileModificationTime));
  }
  QDir().mkpath(world.prog + "languages");
  for (const char *name : {"english.ini", "pt-br.ini"})
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(VEL_FIXTURES) + "/../../languages/" + name, world.prog + "languages/" + name));
  const struct {
    QString language;
    const char *day, *size;
  } cases[] = {
      {world.prog + "languages/pt-br.ini", "17/12/2026", "19,5"},
      {world.prog + "languages/english.ini", "12/17/2026", "19.5"},
      {"deutsch.ini", "17.12.2026", "19,5"},
  };
  // A session that speaks none of them: each writes as its language does.
  const QLocale session;
  QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
  TFExplorer *e = Open();
  Shown(e);
  for (const auto &c : cases) {
    config->WriteStringU("Options", "Language", c.language);
    e->SetLanguage();
    const QString date = ShownIndex(e, big, 3).data().toString();
    const QString size = ShownIndex(e, big, 1).data().toString();
    EXPECT_TRUE(date.startsWith(QLatin1String(c.day))) << date.toStdString() << " in " << c.language.toStdString();
    EXPECT_TRUE(date.contains(QLatin1String("8:23"))) << date.toStdString();
    EXPECT_TRUE(size.startsWith(QLatin1String(c.size))) << size.toStdString() << " in " << c.language.toStdString();
  }
  QLocale::setDefault(session);
}

// The details columns are as wide as what they show: a long name is not cut while the list has
// room, the names take the room the others leave, and in a narrow list a name is shown whole
// by scrolling.
TEST_F(ExplorerTest, ColumnsFitWhatTheyShow) {
  const QString longName = Touch("a_rather_long_file_name_for_a_unit_of_the_course.pas");
  TFExplorer *e = Open();
  host.window.show();
  e->show();
  Shown(e);
  auto *view = qobject_cast<QTreeView *>(e->StShellListView->CurrentView());
  ASSERT_NE(view, nullptr);
  for (const int width : {900, 420}) {
    host.window.resize(width, 500);
    e->resize(width, 460);
    for (int i = 0; i < 5; ++i)
      QApplication::processEvents();
    QTest::qWait(50);
    QHeaderView *header = view->header();
    for (const QString &path : {longName, files.filePath("a.pas"), files.filePath("sub")})
      for (int c = 0; c < 4; ++c) {
        const QModelIndex i = ShownIndex(e, path, c);
        EXPECT_LE(view->sizeHintForIndex(i).width(), header->sectionSize(c))
            << "column " << c << " of " << path.toStdString() << " at " << width;
      }
    const int viewport = view->viewport()->width();
    if (header->length() < viewport + 2) {
      EXPECT_GE(header->length(), viewport - 2) << "the names take the rest at " << width;
    }
  }
}

// An entry whose name is no UTF-8 is listed after the others with its odd bytes shown, filtered
// as they are; opening it, by a double click or Enter, says why it does not open, naming it.
TEST_F(ExplorerTest, ANameThatIsNoUtf8IsListedAndRefusedByName) {
  const OddNamedFile first(files.path(), "bad\xFF\xFEname.pas"), second(files.path(), "other\xFF.xyz");
  ASSERT_TRUE(first.made && second.made);
  const QString bad = QStringLiteral("bad\\xFF\\xFEname.pas"), other = QStringLiteral("other\\xFF.xyz");
  TFExplorer *e = Open();
  Shown(e);
  const auto listed = [e] {
    auto *view = static_cast<QAbstractItemView *>(e->StShellListView->CurrentView());
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
      out << view->model()->index(r, 0, view->rootIndex()).data().toString();
    return out;
  };
  EXPECT_TRUE(listed().contains(bad)) << listed().join(u' ').toStdString();
  EXPECT_FALSE(listed().contains(other)); // the filter of the program's documents leaves it out
  EXPECT_TRUE(listed().contains("a.pas"));
  e->CBFilter->setCurrentIndex(e->CBFilter->findText("Alle Dateien (*.*)"));
  e->CBFilterSelect();
  EXPECT_TRUE(listed().contains(other));

  auto *view = static_cast<QAbstractItemView *>(e->StShellListView->CurrentView());
  const QModelIndex entry = view->model()->index(int(listed().indexOf(bad)), 0, view->rootIndex());
  ASSERT_TRUE(entry.isValid());
  EXPECT_EQ(view->model()->index(entry.row(), 2, view->rootIndex()).data().toString(), "PAS-Datei");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk).AnswerMessage(mrOk);
  emit view->doubleClicked(entry);
  view->setCurrentIndex(entry);
  view->selectionModel()->select(entry, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  EXPECT_TRUE(e->StShellListView->SelectedPaths().isEmpty()); // no path names it
  QTest::keyRelease(view, Qt::Key_Return);
  EXPECT_TRUE(host.opened.isEmpty()) << host.opened.join(u' ').toStdString();
  ASSERT_EQ(dialogs.questions.size(), 2);
  for (const auto &q : dialogs.questions)
    EXPECT_TRUE(q.text.contains(files.path() + "/" + bad)) << q.text.toStdString();
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}

namespace {

// The details view's delegate, counting the rows measured for the columns' widths.
class TMeasureCounter : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  mutable int Measured = 0;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    ++Measured;
    return QStyledItemDelegate::sizeHint(option, index);
  }
};

} // namespace

// In a folder of many files the columns are measured when the listing changes, not at each
// resize of the window: a resize only gives the names the room. A file that comes in with a
// longer name widens them.
TEST_F(ExplorerTest, AResizeMeasuresNoRowsAndANewFileIsMeasured) {
  constexpr int Files = 10000;
  for (int i = 0; i < Files; ++i)
    Touch(QStringLiteral("unit%1.pas").arg(i).toLatin1().constData());
  TFExplorer *e = Open();
  host.window.show();
  e->show();
  auto *view = qobject_cast<QTreeView *>(e->StShellListView->CurrentView());
  ASSERT_NE(view, nullptr);
  const auto rows = [view] { return view->model()->rowCount(view->rootIndex()); };
  for (int i = 0; i < 200 && rows() < Files; ++i)
    QTest::qWait(50);
  ASSERT_GE(rows(), Files);
  auto *counter = new TMeasureCounter(view);
  view->setItemDelegate(counter);
  QTest::qWait(300); // the model sorts what it has read
  QHeaderView *header = view->header();
  for (const int width : {700, 900, 500, 800}) {
    counter->Measured = 0;
    host.window.resize(width, 500);
    e->resize(width, 460);
    for (int i = 0; i < 3; ++i)
      QApplication::processEvents();
    EXPECT_LT(counter->Measured, 100) << "rows measured at a resize to " << width;
    if (header->length() < view->viewport()->width() + 2) {
      EXPECT_GE(header->length(), view->viewport()->width() - 2) << "the names take the rest at " << width;
    }
  }
  // Where the list is short enough to be measured whole.
  e->StShellListView->SetRootFolder(files.filePath("sub"));
  for (int i = 0; i < 100 && rows() != 1; ++i)
    QTest::qWait(50);
  const QString longName = Touch("sub/a_name_much_longer_than_any_other_in_this_folder_of_units.java");
  const auto cut = [&] {
    const QModelIndex shown = ShownIndex(e, longName, 0);
    return !shown.isValid() || view->sizeHintForIndex(shown).width() > header->sectionSize(0);
  };
  for (int i = 0; i < 100 && cut(); ++i)
    QTest::qWait(50);
  EXPECT_FALSE(cut());
}

namespace {

std::atomic<int> folderReads{0}, readsOnTheGuiThread{0};

// Reads a folder as the list does, counting the reads and those made on the GUI thread.
QList<FolderEntries::TEntry> CountedRead(const QString &folder) {
  ++folderReads;
  if (QThread::currentThread() == QCoreApplication::instance()->thread())
    ++readsOnTheGuiThread;
  return FolderEntries::Read(folder);
}

} // namespace

// A folder of many files, one with a Latin-1 name, is read once and not on the GUI thread: the
// window shows at once and the rows follow. The Latin-1 name is listed with the others from that
// read, by its bytes; a change of filter reads nothing, and reading again keeps the selection.
TEST_F(ExplorerTest, AFolderIsReadOnceOffTheGuiThreadItsLatin1NameWithTheRest) {
  constexpr int Files = 10000;
  for (int i = 0; i < Files; ++i)
    Touch(QStringLiteral("unit%1.pas").arg(i).toLatin1().constData());
  const OddNamedFile latin1(files.path(), "caf\xE9.pas");
  ASSERT_TRUE(latin1.made);
  folderReads = readsOnTheGuiThread = 0;
  auto *e = new TFExplorer(&host.window);
  TFolderModel *m = e->StShellListView->Model();
  m->SetReader(&CountedRead);
  e->New(files.path(), QString());
  EXPECT_EQ(m->rowCount(), 0); // nothing of the folder yet: it is read in the background
  const QStringList shown = Shown(e);
  EXPECT_EQ(shown.size(), Files + 12) << "the program's documents, the folder and the Latin-1 name";
  EXPECT_TRUE(shown.contains("caf\\xE9.pas"));
  EXPECT_TRUE(shown.contains("unit9999.pas"));
  EXPECT_EQ(folderReads, 1);
  EXPECT_EQ(readsOnTheGuiThread, 0);

  const auto rowOf = [m](const QString &name) {
    for (int r = 0; r < m->rowCount(); ++r)
      if (m->index(r, 0).data().toString() == name)
        return r;
    return -1;
  };
  const FolderEntries::TEntry *entry = m->Entry(m->index(rowOf("caf\\xE9.pas"), 0));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Native, QByteArray("caf\xE9.pas"));
  EXPECT_FALSE(entry->Text);

  for (const char *filter : {"Alle Dateien (*.*)", "Textdatei (*.txt)", "Velmora"}) {
    e->CBFilter->setCurrentIndex(e->CBFilter->findText(QString::fromUtf8(filter)));
    e->CBFilterSelect();
  }
  EXPECT_EQ(Shown(e).size(), Files + 12);
  EXPECT_EQ(folderReads, 1) << "a filter chooses among what was read";

  auto *view = static_cast<QAbstractItemView *>(e->StShellListView->CurrentView());
  for (const char *name : {"caf\\xE9.pas", "unit5.pas"})
    view->selectionModel()->select(m->index(rowOf(name), 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  Touch("aaa_new.pas");
  QFile::remove(files.filePath("unit7.pas"));
  e->StShellListView->Refresh();
  const QStringList again = Shown(e);
  EXPECT_TRUE(again.contains("aaa_new.pas"));
  EXPECT_FALSE(again.contains("unit7.pas"));
  EXPECT_EQ(readsOnTheGuiThread, 0);
  EXPECT_EQ(e->StShellListView->SelectedPaths(), QStringList({files.filePath("unit5.pas")}));
  EXPECT_EQ(e->StShellListView->SelectedUnnamed(), QStringList({files.path() + "/caf\\xE9.pas"}));
}

// Folders come first and names go as the language orders them, without regard to case; a click
// on a column sorts by it, a second click the other way round.
TEST_F(ExplorerTest, TheListSortsFoldersFirstAndByTheColumnClicked) {
  const auto write = [this](const char *name, int bytes) {
    QFile f(Touch(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  };
  write("B.pas", 3000);
  write("c.pas", 10);
  write("a.pas", 200);
  TFExplorer *e = Open();
  e->CBFilter->setCurrentIndex(e->CBFilter->findText("Pascal (*.pas;*.pp;*.lpr;*.dpr;*.inc)"));
  e->CBFilterSelect();
  Shown(e);
  auto *view = qobject_cast<QTreeView *>(e->StShellListView->CurrentView());
  ASSERT_NE(view, nullptr);
  const auto order = [view] {
    QStringList names;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      const QString n = view->model()->index(r, 0).data().toString();
      if (n.endsWith(".pas") || n == "sub")
        names << n;
    }
    return names;
  };
  const struct {
    int column;
    Qt::SortOrder order;
    QStringList names;
  } cases[] = {
      {0, Qt::AscendingOrder, {"sub", "a.pas", "B.pas", "c.pas"}},
      {0, Qt::DescendingOrder, {"c.pas", "B.pas", "a.pas", "sub"}},
      {1, Qt::AscendingOrder, {"sub", "c.pas", "a.pas", "B.pas"}},
      {1, Qt::DescendingOrder, {"B.pas", "a.pas", "c.pas", "sub"}},
  };
  for (const auto &c : cases) {
    view->sortByColumn(c.column, c.order);
    EXPECT_EQ(order(), c.names) << "column " << c.column << (c.order == Qt::AscendingOrder ? " up" : " down");
  }
}

// Delete on an entry whose name is no UTF-8 moves it to the trash by its bytes, after asking with
// its shown name; the trash's record says where it stood, so it can be put back.
TEST_F(ExplorerTest, DeleteMovesANameThatIsNoUtf8ToTheTrashByItsBytes) {
  const QByteArray trash = QFile::encodeName(world.tmp.path()) + "/xdgdata/Trash";
  const struct Remove {
    QByteArray trash;
    ~Remove() {
      ::unlink((trash + "/files/caf\xE9.pas").constData());
      ::unlink((trash + "/info/caf\xE9.pas.trashinfo").constData());
    }
  } remove{trash};
  const OddNamedFile latin1(files.path(), "caf\xE9.pas", "program p; end.");
  ASSERT_TRUE(latin1.made);
  TFExplorer *e = Open();
  TFolderModel *m = e->StShellListView->Model();
  Shown(e);
  auto *view = static_cast<QAbstractItemView *>(e->StShellListView->CurrentView());
  for (int r = 0; r < m->rowCount(); ++r)
    if (m->index(r, 0).data().toString() == "caf\\xE9.pas")
      view->selectionModel()->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_EQ(e->StShellListView->SelectedUnnamed().size(), 1);
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes);
  QTest::keyRelease(view, Qt::Key_Delete);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(dialogs.questions[0].text.contains("\"caf\\xE9.pas\"")) << dialogs.questions[0].text.toStdString();
  struct stat st;
  EXPECT_NE(::lstat(latin1.path.constData(), &st), 0) << "still in the folder";
  EXPECT_EQ(::lstat((trash + "/files/caf\xE9.pas").constData(), &st), 0) << "not in the trash";
  QFile record; // named by bytes that are no UTF-8: opened by them
  const int fd = ::open((trash + "/info/caf\xE9.pas.trashinfo").constData(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(record.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
  const QByteArray text = record.readAll();
  EXPECT_TRUE(text.startsWith("[Trash Info]\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("Path=" + latin1.path.toPercentEncoding("/") + "\n")) << text.toStdString();
  EXPECT_TRUE(text.contains("DeletionDate=")) << text.toStdString();
  EXPECT_FALSE(Shown(e).contains("caf\\xE9.pas"));
}
