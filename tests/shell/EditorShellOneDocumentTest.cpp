// One text behind every view of a file: a side of the text compare on a file that a source
// editor has open shows the editor's document, so an edit in either view is in the other at
// once, closing a view writes nothing, and the editor's save writes every edit without a
// question about a change made outside.
#include "EditorShellSupport.h"

#include "compare/TSynEditExDiff.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>

namespace {

QByteArray Read(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int Messages(const ScriptedDialogs &dialogs) {
  int n = 0;
  for (const ScriptedDialogs::Question &q : dialogs.questions)
    n += q.kind == ScriptedDialogs::Kind::Message;
  return n;
}

// The file's lines as the side shows them: its rows without the filler rows.
QStringList FileLines(const TSynEditExDiff *side) {
  QStringList lines;
  for (const int row : side->FileRowIndices())
    lines << side->Row(row);
  return lines;
}

struct TViewsCase {
  const char *name;
  bool editorFirst;       // the editor is open before the comparison
  int side;               // the file's side: 1 left, 2 right, 0 both
  bool compareTypesFirst; // "XX" in the comparison before "YY" in the editor
  bool editorClosesFirst; // the editor is closed (and saves) before the comparison
};

const TViewsCase ViewsCases[] = {
    {"EditorThenCompareLeftCompareTypesFirst", true, 1, true, false},
    {"EditorThenCompareLeftEditorTypesFirst", true, 1, false, false},
    {"EditorThenCompareRight", true, 2, true, false},
    {"CompareThenEditorLeft", false, 1, true, false},
    {"CompareThenEditorRightEditorTypesFirst", false, 2, false, false},
    {"BothSidesTheFile", true, 0, true, false},
    {"BothSidesTheFileCompareFirst", false, 0, false, false},
    {"EditorClosedBeforeTheCompare", true, 1, true, true},
    {"EditorClosedBeforeTheCompareCompareFirst", false, 2, false, true},
};

} // namespace

class OneDocumentTest : public EditorShellTest, public ::testing::WithParamInterface<TViewsCase> {};

TEST_P(OneDocumentTest, EveryEditReachesTheFileThroughTheEditorsSave) {
  const TViewsCase &c = GetParam();
  const QString f = File(QStringLiteral("inifiles.pp"), "unit inifiles;\ninterface\nimplementation\nend.\n");
  const QString g = File(QStringLiteral("other.pp"), "unit other;\ninterface\nend.\n");
  ScriptedDialogs dialogs;
  TFEditForm *e = nullptr;
  TFTextDiff *diff = nullptr;
  const auto openEditor = [&] {
    ASSERT_TRUE(java->Open(f));
    e = qobject_cast<TFEditForm *>(java->GibTDIFensterTyp(f, QStringLiteral("%E%")));
    QApplication::processEvents();
  };
  const auto openCompare = [&] {
    dialogs.AnswerOpen(c.side == 0 ? QStringList{f, f} : c.side == 1 ? QStringList{f, g} : QStringList{g, f});
    java->NewTextDiff(nullptr, nullptr);
    diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
    QApplication::processEvents();
  };
  if (c.editorFirst) {
    openEditor();
    openCompare();
  } else {
    openCompare();
    openEditor();
  }
  ASSERT_TRUE(e && diff);
  TSynEditExDiff *side = c.side == 2 ? diff->CodeEdit2 : diff->CodeEdit1;
  QList<TSynEditExDiff *> sides{side};
  if (c.side == 0)
    sides << diff->CodeEdit2;
  for (TSynEditExDiff *s : sides)
    ASSERT_EQ(s->BoundDocument(), e->Document.get());

  const auto typeInCompare = [&] {
    side->setFocus();
    side->SetCaretXY(1, 1);
    side->insert(QStringLiteral("XX"));
    EXPECT_TRUE(e->Editor->Text().startsWith(QStringLiteral("XXunit inifiles;"))) << "at once in the editor";
    EXPECT_TRUE(e->Modified());
  };
  const auto typeInEditor = [&] {
    e->Editor->SetCaretXY(1, 4);
    e->Editor->insert(QStringLiteral("YY"));
    for (TSynEditExDiff *s : sides)
      EXPECT_EQ(FileLines(s).value(3), QStringLiteral("YYend.")) << "at once on the side";
  };
  if (c.compareTypesFirst) {
    typeInCompare();
    typeInEditor();
  } else {
    typeInEditor();
    typeInCompare();
  }
  const QStringList both{"XXunit inifiles;", "interface", "implementation", "YYend."};
  for (TSynEditExDiff *s : sides)
    EXPECT_EQ(FileLines(s), both);
  QApplication::processEvents();
  for (TSynEditExDiff *s : sides)
    EXPECT_TRUE(s->Modified()) << "the document's mark";

  if (c.editorClosesFirst) {
    ASSERT_TRUE(e->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    e = nullptr;
    EXPECT_FALSE(side->BoundDocument());
    EXPECT_FALSE(side->Modified()) << "saved by the editor";
    ASSERT_TRUE(diff->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  } else {
    const QByteArray before = Read(f);
    ASSERT_TRUE(diff->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Read(f), before) << "closing the comparison writes nothing";
    ASSERT_EQ(java->GibTDIFensterTyp(f, QStringLiteral("%E%")), e);
    EXPECT_EQ(e->Editor->Text(), both.join(u'\n') + u'\n');
    EXPECT_TRUE(e->Modified());
    EXPECT_FALSE(e->WatchedFile().HasNews(f)) << "no change from outside";
    EXPECT_TRUE(java->DoSave(e, false));
    EXPECT_FALSE(e->Modified());
    e->CheckAge();
  }
  EXPECT_EQ(QString::fromUtf8(Read(f)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
            both.join(u'\n') + u'\n');
  EXPECT_EQ(Messages(dialogs), 0) << (dialogs.questions.isEmpty() ? "" : dialogs.questions.last().text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Views, OneDocumentTest, ::testing::ValuesIn(ViewsCases),
                         [](const ::testing::TestParamInfo<TViewsCase> &info) { return info.param.name; });
