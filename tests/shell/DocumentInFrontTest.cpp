// The document in front stays the one the user or the window records chose: a file read in the
// background at the start does not push itself to the front when its text has come, and a quit
// that stops at a file that cannot be written leaves the document in front as it was.
#include "EditorShellSupport.h"

#include "document/TTextDocument.h"
#include "platform/ScriptedDialogs.h"
#include "shell/ShellConfig.h"
#include "util/Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <future>

namespace {

QByteArray BigUnit() {
  QByteArray bytes = "unit big;\ninterface\nimplementation\n";
  for (int i = 0; bytes.size() <= TFEditForm::BackgroundLoadSize; ++i)
    bytes += "// line " + QByteArray::number(i) + " of a big unit\n";
  return bytes + "end.\n";
}

struct FrontCase {
  int background;   // the big file's place in the records
  int current;      // the record named current
  int chosenByUser; // the tab the user clicks while the big file loads, or -1
};

} // namespace

class DocumentInFrontTest : public EditorShellTest, public ::testing::WithParamInterface<FrontCase> {};

TEST_P(DocumentInFrontTest, AFileLoadedInTheBackgroundStaysBehindTheDocumentChosen) {
  const FrontCase c = GetParam();
  const QByteArray big = BigUnit();
  QStringList paths;
  for (int i = 0; i < 3; ++i)
    paths << (i == c.background ? File(QStringLiteral("big%1.pas").arg(i), big)
                                : File(QStringLiteral("small%1.pas").arg(i),
                                       QStringLiteral("unit small%1;\nend.\n").arg(i).toUtf8()));
  const QString window = QStringLiteral("Window");
  ShellConfig::WriteIntegerU(window, QStringLiteral("Wins"), 3);
  for (int i = 0; i < 3; ++i)
    ShellConfig::WriteStringU(window, QStringLiteral("Win%1").arg(i + 1), QStringLiteral("%E%") + paths[i]);
  ShellConfig::WriteStringU(window, QStringLiteral("Current"), QStringLiteral("%E%") + paths[c.current]);
  java->CommandLineFiles.clear();
  // The read waits until the start is through, however fast the machine reads.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  TTextDocument::BeforeBackgroundRead = [released] { released.wait(); };
  java->OpenFiles();
  TTextDocument::BeforeBackgroundRead = nullptr;
  QApplication::processEvents();
  auto *loading = qobject_cast<TFEditForm *>(java->GibTDIFenster(paths[c.background]));
  if (!loading || !loading->Document->Loading())
    release.set_value();
  ASSERT_NE(loading, nullptr);
  ASSERT_TRUE(loading->Document->Loading());
  QString chosen = paths[c.current];
  if (c.chosenByUser >= 0) {
    QTest::mouseClick(java->myTabBar, Qt::LeftButton, {}, java->myTabBar->tabRect(c.chosenByUser).center());
    QApplication::processEvents();
    chosen = paths[c.chosenByUser];
  }
  release.set_value();
  QElapsedTimer waited;
  waited.start();
  while (loading->Document->Loading() && waited.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(loading->Document->Loading());
  for (int i = 0; i < 5; ++i)
    QApplication::processEvents();
  EXPECT_EQ(loading->Editor->Text().toUtf8(), big);
  ASSERT_NE(java->ActiveTDIChild, nullptr);
  EXPECT_EQ(java->ActiveTDIChild->Pathname.toStdString(), chosen.toStdString());
  ASSERT_NE(ShownDocument(), nullptr);
  EXPECT_EQ(ShownDocument()->Pathname.toStdString(), chosen.toStdString());
  EXPECT_EQ(TabPaths().value(java->myTabBar->currentIndex()).toStdString(), chosen.toStdString());
  EXPECT_EQ(java->windowTitle().toStdString(), ("Velmora - " + chosen).toStdString());
  // and the keyboard is in the text of the document chosen
  auto *front = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(java->focusWidget(), front->Editor);
}

INSTANTIATE_TEST_SUITE_P(EveryPlaceOfTheBigFile, DocumentInFrontTest,
                         ::testing::Values(
                             // the records' current document, the big one or another
                             FrontCase{0, 0, -1}, FrontCase{0, 2, -1}, FrontCase{1, 1, -1}, FrontCase{1, 0, -1},
                             FrontCase{1, 2, -1}, FrontCase{2, 2, -1}, FrontCase{2, 0, -1},
                             // the user switches to another document while the big one loads
                             FrontCase{0, 0, 1}, FrontCase{0, 2, 1}, FrontCase{1, 1, 2}, FrontCase{1, 0, 2},
                             FrontCase{2, 2, 0}, FrontCase{2, 0, 1}, FrontCase{1, 0, 1}));

// A quit that stops because a file could not be written: the document in front is the one that
// was, or the one whose file was refused, never a third. Among the documents a new one, whose
// Save As on the way out shows it.
TEST_F(EditorShellTest, AQuitStoppedByAFileThatCannotBeWrittenLeavesTheDocumentInFront) {
  // {the document in front, the file made read-only}; 3 is the new document
  const QList<QPair<int, int>> cases{{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {1, 1}, {3, 0}, {3, 2}};
  for (const auto &[active, readOnly] : cases) {
    SCOPED_TRACE(QStringLiteral("active %1 read-only %2").arg(active).arg(readOnly).toStdString());
    QStringList paths;
    for (int i = 0; i < 3; ++i)
      paths << File(QStringLiteral("q%1.pas").arg(i), QStringLiteral("unit q%1;\nend.\n").arg(i).toUtf8());
    java->CommandLineFiles = paths;
    java->OpenFiles();
    QApplication::processEvents();
    java->MINewClick(1);
    QApplication::processEvents();
    ASSERT_NE(java->ActiveTDIChild, nullptr);
    ASSERT_TRUE(java->ActiveTDIChild->DefaultFilename());
    QList<TFEditForm *> docs;
    for (int i = 0; i < 3; ++i)
      docs << qobject_cast<TFEditForm *>(java->GibTDIFenster(paths[i]));
    docs << qobject_cast<TFEditForm *>(java->ActiveTDIChild);
    for (TFEditForm *e : docs) {
      ASSERT_NE(e, nullptr);
      e->OpenWindow();
      QApplication::processEvents();
      QTest::keyClicks(e->Editor, QStringLiteral("x"));
      ASSERT_TRUE(e->GetModified());
    }
    QFile::setPermissions(paths[readOnly], QFile::ReadOwner);
    ASSERT_TRUE(IsReadOnlyFile(paths[readOnly]));
    docs[active]->OpenWindow();
    QApplication::processEvents();
    ASSERT_EQ(java->ActiveTDIChild, docs[active]);
    const QString named = files.filePath(QStringLiteral("named%1%2.pas").arg(active).arg(readOnly));
    {
      ScriptedDialogs dialogs;
      dialogs.AnswerMessage(mrYes).AnswerSave(named);
      for (int k = 0; k < 6; ++k)
        dialogs.AnswerMessage(mrOk);
      EXPECT_FALSE(java->close());
      QApplication::processEvents();
      EXPECT_TRUE(QFileInfo::exists(named));
    }
    ASSERT_NE(java->ActiveTDIChild, nullptr);
    const QString front = java->ActiveTDIChild->Pathname;
    EXPECT_TRUE(front == docs[active]->Pathname || front == paths[readOnly]) << front.toStdString();
    ASSERT_NE(ShownDocument(), nullptr);
    EXPECT_EQ(ShownDocument()->Pathname.toStdString(), front.toStdString());
    EXPECT_EQ(TabPaths().value(java->myTabBar->currentIndex()).toStdString(), front.toStdString());
    EXPECT_EQ(java->windowTitle().toStdString(), ("Velmora - " + front).toStdString());
    QFile::setPermissions(paths[readOnly], QFile::ReadOwner | QFile::WriteOwner);
    // the next quit writes all and ends
    {
      ScriptedDialogs dialogs;
      for (int k = 0; k < 6; ++k)
        dialogs.AnswerMessage(mrOk);
      EXPECT_TRUE(java->close());
    }
    delete java;
    java = new TFJava();
    java->resize(1000, 700);
    java->show();
    QApplication::processEvents();
  }
}
