// Every document kind with a file against what the disk does: a full disk, a file that another
// program changed or deleted, a file that is not of its kind, a folder without write rights.
#include "ShellTestSupport.h"
#include "tests/config/ConfigSandbox.h"

#include "config/TFKonfiguration.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "tests/common/SmallDisk.h"

namespace {

const QByteArray SequenceText = "\xEF\xBB\xBF[Participants]\r\n# Object | x-position\r\nActor1 | 20\r\nKasse | 200\r\n\r\n"
                                "[Messages]\r\nActor1 -> Kasse | bezahle\r\n\r\n[Diagram]\r\nTop=30\r\n"
                                "FontName=Segoe UI\r\nFontSize=12\r\n";
const QByteArray DiagramText = "\xEF\xBB\xBF[Diagram]\r\nOffsetX=0\r\nOffsetY=0\r\n\r\n";

class DiskFilesTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    config = new TFKonfiguration(nullptr, {}, world.prog);
    config->Init();
  }
  void TearDown() override {
    ShellTest::TearDown();
    delete config;
  }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A file of each kind with a document's content.
  QStringList MakeFiles(const QString &folder) {
    const QString pas = WriteFile(folder + QStringLiteral("/u.pas"), "unit u;\ninterface\nimplementation\nend.\n");
    const QString uml = WriteFile(folder + QStringLiteral("/d.uml"), DiagramText);
    const QString jsd = WriteFile(folder + QStringLiteral("/s.jsd"), SequenceText);
    const QString jsg = folder + QStringLiteral("/g.jsg");
    java->StructogramFromText(QStringLiteral("x := 1;"), jsg);
    java->ActiveTDIChild->Close(); // its close writes the file
    QApplication::processEvents();
    return {pas, uml, jsd, jsg};
  }
  TFFormular *OpenModified(const QString &path) {
    if (!java->Open(path))
      return nullptr;
    TFFormular *f = java->ActiveTDIChild;
    if (f)
      f->setModified(true);
    return f;
  }
  // Closes the document without a save.
  static void Forget(TFFormular *f) {
    if (!f)
      return;
    f->setModified(false);
    f->AlreadySavedAs = true;
    f->Close();
    QApplication::processEvents();
  }
  // Moves the file's time, as another program's write would.
  static void ChangeOnDisk(const QString &path, const QByteArray &bytes) {
    const QDateTime before = QFileInfo(path).lastModified();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    ASSERT_TRUE(f.setFileTime(before.addSecs(10), QFileDevice::FileModificationTime));
  }
  ConfigSandbox world; // the registry and the user's folders, before the configuration exists
  TFKonfiguration *config = nullptr;
};

} // namespace

// A save onto a full disk: the message says why, the file and its backup stay as they were and
// the document keeps its edit marked, for every kind.
TEST_F(DiskFilesTest, AFullDiskKeepsEveryKindsFileAndModifiedMark) {
  TSmallDisk disk(512);
  SKIP_WITHOUT_SMALL_DISK(disk);
  for (const QString &path : MakeFiles(disk.Path(QString()))) {
    SCOPED_TRACE(path.toStdString());
    const QByteArray before = Read(path);
    TFFormular *f = OpenModified(path);
    ASSERT_NE(f, nullptr);
    disk.Fill();
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    f->Save(true);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].text.contains(QStringLiteral("Datenträger voll")))
        << dialogs.questions[0].text.toStdString();
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(Read(path), before);
    disk.Free();
    Forget(f);
  }
}
