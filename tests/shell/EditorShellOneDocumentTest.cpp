// One text behind every view of a file: a side of the text compare and the source editor of a
// file show one document, whichever opened first, so an edit in either view is in the other at
// once, closing a view that is not the last writes nothing, and the editor's save writes every
// edit without a question about a change made outside.
#include "EditorShellSupport.h"
#include "SharedDocumentSupport.h"

#include "compare/TSynEditExDiff.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>

using namespace SharedDocument;

namespace {

struct TViewsCase {
  const char *name;
  bool editorFirst;       // the editor is open before the comparison
  int side;               // the file's side: 1 left, 2 right, 0 both
  bool compareTypesFirst; // "XX" in the comparison before "YY" in the editor
  bool editorClosesFirst; // the editor is closed before the comparison, which keeps the document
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
    const QByteArray before = Read(f);
    TTextDocument *document = e->Document.get();
    ASSERT_TRUE(e->Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    e = nullptr;
    for (TSynEditExDiff *s : sides)
      EXPECT_EQ(s->BoundDocument(), document) << "the comparison keeps the document";
    EXPECT_EQ(FileLines(side), both);
    EXPECT_TRUE(side->Modified());
    EXPECT_EQ(Read(f), before) << "closing a view that is not the last writes nothing";
    // The last view: the comparison writes its side on closing, as it always does.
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
  EXPECT_EQ(QString::fromUtf8(Read(f)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), both.join(u'\n') + u'\n');
  EXPECT_EQ(Messages(dialogs), 0) << (dialogs.questions.isEmpty() ? "" : dialogs.questions.last().text.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Views, OneDocumentTest, ::testing::ValuesIn(ViewsCases),
                         [](const ::testing::TestParamInfo<TViewsCase> &info) { return info.param.name; });

namespace {

// The row of the first line with that text in a view, 0-based; -1 when there is none.
int RowWith(TSynEditEx *view, const QString &text) {
  for (int i = 0, n = int(view->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT)); i < n; ++i)
    if (view->Line(i) == text)
      return i;
  return -1;
}

void Select(TSynEditEx *view, long from, long to) { view->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to); }
long Start(TSynEditEx *view, int row) { return view->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, row); }
long End(TSynEditEx *view, int row) { return view->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, row); }

struct TEditCase {
  const char *name;
  std::function<void(TSynEditEx *view)> edit;
  QStringList expected; // the file's lines afterwards
};

// The first file, compared with "a b c x y z e": its side has filler rows below "d".
const QStringList FileLinesBefore{"a", "b", "c", "d", "e"};

const TEditCase EditCases[] = {
    {"TypeInALine",
     [](TSynEditEx *v) {
       v->SetCaretXY(2, RowWith(v, "b") + 1);
       v->insert(QStringLiteral("+"));
     },
     {"a", "b+", "c", "d", "e"}},
    {"SplitALine",
     [](TSynEditEx *v) {
       v->SetCaretXY(1, RowWith(v, "c") + 1);
       v->insert(QStringLiteral("new\n"));
     },
     {"a", "b", "new", "c", "d", "e"}},
    {"JoinTwoLines",
     [](TSynEditEx *v) {
       Select(v, End(v, RowWith(v, "a")), Start(v, RowWith(v, "b")));
       v->removeSelectedText();
     },
     {"ab", "c", "d", "e"}},
    {"DeleteTwoWholeLines",
     [](TSynEditEx *v) {
       Select(v, Start(v, RowWith(v, "b")), Start(v, RowWith(v, "d")));
       v->removeSelectedText();
     },
     {"a", "d", "e"}},
    {"PasteLinesBelowTheFillerRows",
     [](TSynEditEx *v) {
       v->SetCaretXY(1, RowWith(v, "e") + 1);
       v->insert(QStringLiteral("p1\np2\n"));
     },
     {"a", "b", "c", "d", "p1", "p2", "e"}},
    {"DeleteTheLineAboveTheFillerRows",
     [](TSynEditEx *v) {
       Select(v, Start(v, RowWith(v, "d")), Start(v, RowWith(v, "d") + 1));
       v->removeSelectedText();
     },
     {"a", "b", "c", "e"}},
    {"ChangeTheLastLine",
     [](TSynEditEx *v) {
       Select(v, Start(v, RowWith(v, "e")), End(v, RowWith(v, "e")));
       v->replaceSelectedText(QStringLiteral("E1\nE2"));
     },
     {"a", "b", "c", "d", "E1", "E2"}},
    {"TypeAndUndo",
     [](TSynEditEx *v) {
       v->SetCaretXY(1, RowWith(v, "a") + 1);
       v->insert(QStringLiteral("zz"));
       v->undo();
     },
     {"a", "b", "c", "d", "e"}},
};

struct TEditInView {
  TEditCase edit;
  bool inCompare; // made in the comparison's side, else in the editor
};

std::vector<TEditInView> EditsInViews() {
  std::vector<TEditInView> all;
  for (const TEditCase &c : EditCases)
    for (const bool inCompare : {true, false})
      all.push_back({c, inCompare});
  return all;
}

} // namespace

// The editor of a file and a comparison of it with a second file, made by "Textvergleich" with the
// editor in front: its side shows the editor's document.
class OneDocumentShellTest : public EditorShellTest {
protected:
  struct TCompared {
    QString path;
    TFEditForm *editor = nullptr;
    TFTextDiff *diff = nullptr;
    TSynEditExDiff *side = nullptr;
  };
  TCompared CompareOpenFile(const QByteArray &text, const QByteArray &otherText) {
    TCompared c;
    c.path = File(QStringLiteral("one.pas"), text);
    const QString other = File(QStringLiteral("two.pas"), otherText);
    if (!java->Open(c.path))
      return c;
    c.editor = qobject_cast<TFEditForm *>(java->GibTDIFensterTyp(c.path, QStringLiteral("%E%")));
    java->Open(other);
    if (!c.editor)
      return c;
    c.editor->OpenWindow();
    java->MICompareClick();
    c.diff = qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
    if (c.diff)
      c.side = c.diff->CodeEdit1->Pathname == c.path ? c.diff->CodeEdit1 : c.diff->CodeEdit2;
    return c;
  }
};

// Lines typed, split, joined, deleted, pasted and undone in one view stand in the other as the
// same lines of the file, also where the comparison shows filler rows between them.
class OneDocumentEditsTest : public OneDocumentShellTest, public ::testing::WithParamInterface<TEditInView> {};

TEST_P(OneDocumentEditsTest, TheOtherViewShowsTheSameLines) {
  const TEditInView &c = GetParam();
  const auto [f, e, diff, side] = CompareOpenFile("a\nb\nc\nd\ne\n", "a\nb\nc\nx\ny\nz\ne\n");
  ASSERT_TRUE(e && diff && side);
  ASSERT_EQ(side->BoundDocument(), e->Document.get());
  ASSERT_TRUE(side->MitFarbigenZeilen);
  ASSERT_EQ(FileLines(side), FileLinesBefore);
  ASSERT_GT(side->RowCount(), FileLinesBefore.size()) << "filler rows";

  c.edit.edit(c.inCompare ? static_cast<TSynEditEx *>(side) : e->Editor);
  EXPECT_EQ(EditorLines(e), c.edit.expected);
  EXPECT_EQ(FileLines(side), c.edit.expected);
  QApplication::processEvents();
  EXPECT_EQ(side->Modified(), e->Modified());
  const QByteArray disk = Read(f);
  // The comparison compares the document as it stands and writes nothing.
  diff->Compare();
  EXPECT_EQ(FileLines(side), c.edit.expected);
  EXPECT_EQ(Read(f), disk);
  EXPECT_EQ(diff->Lines1.Count() + diff->Lines2.Count(), c.edit.expected.size() + 7);
}

INSTANTIATE_TEST_SUITE_P(Edits, OneDocumentEditsTest, ::testing::ValuesIn(EditsInViews()),
                         [](const ::testing::TestParamInfo<TEditInView> &info) {
                           return std::string(info.param.edit.name) +
                                  (info.param.inCompare ? "InTheCompare" : "InTheEditor");
                         });

// The document's reload question belongs to the document: after "Ja" both views show the file as
// it is on disk, unmodified; the side asks nothing itself.
TEST_F(OneDocumentShellTest, AReloadOfTheDocumentReachesTheComparedSide) {
  const auto [f, e, diff, side] = CompareOpenFile("a\nb\nc\n", "a\nx\nc\n");
  ASSERT_TRUE(e && diff && side);
  ASSERT_TRUE(side->BoundDocument());
  side->SetCaretXY(1, 1);
  side->insert(QStringLiteral("mine "));
  // Changed outside, a second later than the document knows it.
  File(QStringLiteral("one.pas"), "a\nb\nc\nfrom outside\n");
  QFile touched(f);
  ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
  touched.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
  touched.close();
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes);
  e->OpenWindow();
  e->CheckAge();
  EXPECT_EQ(Messages(dialogs), 1);
  QApplication::processEvents();
  const QStringList disk{"a", "b", "c", "from outside"};
  EXPECT_EQ(EditorLines(e), disk);
  EXPECT_EQ(FileLines(side), disk);
  EXPECT_FALSE(side->Modified());
  EXPECT_FALSE(e->Modified());
}

// A block copied over the file's lines from filler rows deletes those lines: from the document as
// well as from the side, which keeps an empty filler row in their place.
TEST_F(OneDocumentShellTest, AnEmptyBlockCopiedOverTheFilesLinesDeletesThemFromTheDocument) {
  const auto [f, e, diff, side] = CompareOpenFile("a\nb\nc\nd\ne\n", "a\ne\n");
  ASSERT_TRUE(e && diff && side == diff->CodeEdit1);
  diff->CodeEdit2->setFocus();
  QApplication::processEvents();
  diff->CodeEdit2->SetCaretXY(1, 3); // a filler row opposite "c"
  diff->CopyBlockLeftClick();
  const QStringList left{"a", "e"};
  EXPECT_EQ(FileLines(side), left);
  EXPECT_EQ(EditorLines(e), left);
  EXPECT_TRUE(e->Modified());
}

// The editor's document saved under another name takes its edits there: the side of the old file
// shows that file as it is on disk, unmodified, and closing the comparison writes nothing.
TEST_F(OneDocumentShellTest, SavedUnderAnotherNameTheSideShowsItsOwnFileAgain) {
  const auto [f, e, diff, side] = CompareOpenFile("a\nb\n", "a\nc\n");
  ASSERT_TRUE(e && diff && side);
  side->SetCaretXY(1, 1);
  side->insert(QStringLiteral("edit "));
  const QString renamed = files.filePath(QStringLiteral("renamed.pas"));
  e->SaveAs(renamed);
  QApplication::processEvents();
  EXPECT_NE(side->BoundDocument(), e->Document.get()) << "the side shows its own file";
  EXPECT_EQ(FileLines(side), (QStringList{"a", "b"}));
  EXPECT_FALSE(side->Modified());
  EXPECT_TRUE(Read(renamed).startsWith("edit a"));
  ASSERT_TRUE(diff->Close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Read(f), QByteArray("a\nb\n"));
}
