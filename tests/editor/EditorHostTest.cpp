// The source editor against a host that records what it asks of the main window: the commands
// it enables by id, its tab's modified mark, and its text as an open document for the parsers.
#include "document/RecordingHost.h"

#include "document/TOpenDocuments.h"
#include "editor/TFEditForm.h"
#include "parsers/TFileProvider.h"

#include <QFile>
#include "common/TestDir.h"
#include "editor/EditorCommands.h"
#include <gtest/gtest.h>
#include "editor/core/EditorTag.h"
#include "explorer/core/ExplorerTag.h"
#include "uml/core/UMLTag.h"

namespace {

class EditorHostTest : public ::testing::Test {
protected:
  TRecordingHost host;
  TTestDir dir;

  void SetUp() override {
    // The program's kind of texts: the parsers read the open texts of its windows.
    RegisterEditorKind();
    SetDocumentHost(&host);
    host.window.resize(800, 600);
    host.window.show();
  }
  void TearDown() override {
    for (TFFormular *f : QList<TFFormular *>(host.docs))
      delete f;
    SetDocumentHost(nullptr);
  }
  TFEditForm *Open(const QString &name, const QByteArray &bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    auto *e = new TFEditForm(host.panel);
    e->Open(dir.filePath(name), QString());
    return e;
  }
};

TEST_F(EditorHostTest, SelectionAndHistoryEnableTheMainWindowsCommands) {
  TFEditForm *e = Open(QStringLiteral("a.pas"), "program a;\nbegin\nend.\n");
  const TCommand selectionCommands[] = {TCommand::Cut,
                                        TCommand::Copy,
                                        EditorCommand::CopyRTF,
                                        EditorCommand::CopyHTML,
                                        EditorCommand::CopyNumbered,
                                        EditorCommand::CopyRtfNumbered};
  struct Case {
    const char *what;
    bool select, edit;
  } cases[] = {{"fresh", false, false}, {"selected", true, false}, {"edited", false, true}};
  for (const Case &c : cases) {
    if (c.edit)
      e->Editor->insertAt(QStringLiteral("x"), 0, 0);
    if (c.select)
      e->Editor->selectAll();
    else
      e->Editor->setSelection(-1, -1, -1, -1);
    e->UpdateState();
    for (TCommand cmd : selectionCommands)
      EXPECT_EQ(host.CommandEnabled(cmd), c.select) << c.what << " command " << cmd.Name();
    EXPECT_EQ(host.CommandEnabled(TCommand::Undo), c.edit) << c.what;
    EXPECT_FALSE(host.CommandEnabled(TCommand::Redo)) << c.what;
  }
}

TEST_F(EditorHostTest, TheEditedTextIsTheOpenDocumentTheParsersRead) {
  TFEditForm *e = Open(QStringLiteral("b.pas"), "unit b;\n");
  const QString path = dir.filePath(QStringLiteral("b.pas"));
  host.calls.clear();
  e->Editor->SetText(QStringLiteral("unit b2;\n"));
  e->SetModified(true);
  e->EditorStatusChange(scModified);
  EXPECT_TRUE(host.calls.contains(QStringLiteral("modified %1 1").arg(e->Number)))
      << host.calls.join(u',').toStdString();

  const QList<TOpenDocument> docs = OpenDocuments::All();
  ASSERT_EQ(docs.size(), 1);
  EXPECT_EQ(docs[0].Pathname, path);
  EXPECT_EQ(docs[0].Tag, TagEditor);
  EXPECT_TRUE(docs[0].Modified);
  EXPECT_EQ(docs[0].Text, QStringLiteral("unit b2;\n"));
  EXPECT_EQ(docs[0].Encoding, e->Document->Encoding);

  ASSERT_NE(OpenEditorTexts(), nullptr);
  QString text;
  EXPECT_TRUE(OpenEditorTexts()->EditorText(path, nullptr, text));
  EXPECT_EQ(text, QStringLiteral("unit b2;\n"));
  EXPECT_FALSE(OpenEditorTexts()->EditorText(dir.filePath(QStringLiteral("other.pas")), nullptr, text));
}

// The editor opens the other kinds' documents by their tag, whatever the file's extension: its
// folder in the explorer, the class diagram beside a Pascal file.
TEST_F(EditorHostTest, OtherKindsOpenThroughTheHostByTheirTag) {
  TFEditForm *e = Open(QStringLiteral("c.pas"), "unit c;\n");
  QFile uml(dir.filePath(QStringLiteral("c.uml")));
  ASSERT_TRUE(uml.open(QIODevice::WriteOnly));
  uml.close();
  e->TBExplorer->trigger();
  e->TBClassOpen->trigger();
  EXPECT_EQ(host.openedAs, (QStringList{QStringLiteral("%1 %2").arg(TagExplorer).arg(dir.path()),
                                        QStringLiteral("%1 %2").arg(TagUML).arg(uml.fileName())}));
  EXPECT_TRUE(host.opened.isEmpty()); // not by the extension
}

// The editor's popup runs the main window's font dialog, and a sequence diagram of a file
// without a folder asks for Save As first, whatever the main menu's items show.
TEST_F(EditorHostTest, ItsMenuRunsTheFontAndSaveAsCommands) {
  TFEditForm *e = Open(QStringLiteral("d.pas"), "unit d;\n");
  e->MIFont->trigger();
  e->Pathname = QStringLiteral("d.pas");
  e->MICreateSequencediagram->trigger();
  EXPECT_EQ(host.run, (QList<TCommand>{TCommand::Font, TCommand::SaveAs}));
}

} // namespace
