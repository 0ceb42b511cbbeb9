// A source saved under another kind's name: the structure window shows the outline a file of
// that kind with the same text shows when opened anew: a Pascal file's classes, none for a text
// or a Java file.
#include "EditorShellSupport.h"

#include "platform/ScriptedDialogs.h"
#include "shell/TFFileStructure.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>

namespace {

void Collect(QTreeWidgetItem *item, int depth, QStringList &out) {
  out << QString(depth, u' ') + item->text(0);
  for (int i = 0; i < item->childCount(); ++i)
    Collect(item->child(i), depth + 1, out);
}

// Every line of the structure window, indented by its depth.
QStringList StructureLines() {
  QStringList out;
  if (!FFileStructure)
    return out;
  QTreeWidget *tree = FFileStructure->TVFileStructure;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    Collect(tree->topLevelItem(i), 0, out);
  return out;
}

const QByteArray PascalUnit = "unit u;\ninterface\ntype\n  TShape = class\n    FSize: Integer;\n    procedure Draw;\n"
                              "  end;\nimplementation\nprocedure TShape.Draw;\nbegin\nend;\nend.\n";

} // namespace

TEST_F(EditorShellTest, ASourceSavedAsAnotherKindShowsThatKindsOutline) {
  const struct {
    const char *from, *to;
    QByteArray text;
    bool outlineBefore, outlineAfter;
  } rows[] = {
      {"a.pp", "b.txt", PascalUnit, true, false},
      {"c.txt", "d.pas", PascalUnit, false, true},
      {"e.pas", "f.java", PascalUnit, true, false},
      {"g.pas", "h.txt", PascalUnit, true, false},
  };
  java->Init();
  java->Timer->stop();
  java->OpenFiles();
  ASSERT_NE(FFileStructure, nullptr);
  ScriptedDialogs dialogs;
  // The outline once the parses are through, a Java file's at idle time too.
  const auto settled = [&](bool expectLines) {
    SettleParses();
    if (expectLines)
      (void)QTest::qWaitFor([] { return !StructureLines().isEmpty(); }, 10000);
    for (int i = 0; i < 10; ++i) {
      java->AppOnIdle();
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    SettleParses();
    return StructureLines();
  };
  for (const auto &r : rows) {
    SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
    const QString fresh = File(QStringLiteral("fresh_") + QString::fromLatin1(r.to), r.text);
    ASSERT_TRUE(java->Open(fresh));
    const QStringList expected = settled(r.outlineAfter);
    EXPECT_EQ(!expected.isEmpty(), r.outlineAfter) << expected.join(u'\n').toStdString();
    java->ActiveTDIChild->Close();
    QApplication::processEvents();

    ASSERT_TRUE(java->Open(File(QString::fromLatin1(r.from), r.text)));
    auto *e = qobject_cast<TFEditForm *>(java->ActiveTDIChild);
    ASSERT_NE(e, nullptr);
    const QStringList before = settled(r.outlineBefore);
    if (r.outlineBefore) {
      EXPECT_FALSE(before.isEmpty());
    }
    const QString target = files.filePath(QString::fromLatin1(r.to));
    dialogs.AnswerSave(target);
    java->MISaveAsClick();
    ASSERT_EQ(e->Pathname, target);
    ASSERT_EQ(java->ActiveTDIChild, e);
    if (r.outlineAfter)
      (void)QTest::qWaitFor([&] { return StructureLines() == expected; }, 10000);
    EXPECT_EQ(settled(false).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    // and so it stays when the document comes to the front again
    e->OpenWindow();
    EXPECT_EQ(settled(false).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
    e->Close();
    QApplication::processEvents();
  }
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join(u'\n').toStdString();
}
