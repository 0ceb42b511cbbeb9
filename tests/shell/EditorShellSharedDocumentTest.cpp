// The document of a file belongs to the document list and every view of the file shares it,
// whichever view comes first: a comparison opened before the editor, both sides of one
// comparison, two comparisons. It lives while a view holds it, so the views that stay keep the
// unsaved edits, and the file is read from disk again once the last view has gone; the file's
// time on disk is the document's, so a change made outside is asked about once.
#include "EditorShellSupport.h"

#include "SharedDocumentSupport.h"
#include "compare/TSynEditExDiff.h"
#include "document/TTextDocuments.h"
#include "platform/ScriptedDialogs.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPointer>

using namespace SharedDocument;

namespace {

// The file's time a few seconds after the document last saw it: a change made outside.
void ChangeOutside(const QString &path, const QByteArray &content) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(content);
  f.close();
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
}

} // namespace

class SharedDocumentTest : public EditorShellTest {
protected:
  QString f, g;
  ScriptedDialogs dialogs;
  void SetUp() override {
    EditorShellTest::SetUp();
    f = File(QStringLiteral("shared.pas"), "unit shared;\ninterface\nimplementation\nend.\n");
    g = File(QStringLiteral("other.pas"), "unit other;\nend.\n");
  }
  // A comparison made through "Textvergleich" with no editor in front, of the files in order.
  TFTextDiff *Compare(const QStringList &files) {
    dialogs.AnswerOpen(files);
    java->NewTextDiff(nullptr, nullptr);
    return qobject_cast<TFTextDiff *>(java->ActiveTDIChild);
  }
  TFEditForm *Editor() {
    if (!java->Open(f))
      return nullptr;
    return qobject_cast<TFEditForm *>(java->GibTDIFensterTyp(f, QStringLiteral("%E%")));
  }
  static void Type(TSynEditEx *view, int line, const QString &text) {
    view->SetCaretXY(1, line);
    view->insert(text);
  }
  static void Gone() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

struct TOrderCase {
  const char *name;
  bool compareFirst;
  int side; // the file's side: 1 left, 2 right, 0 both
};

const TOrderCase OrderCases[] = {
    {"CompareFirstLeft", true, 1}, {"CompareFirstRight", true, 2}, {"CompareFirstBothSides", true, 0},
    {"EditorFirstLeft", false, 1}, {"EditorFirstRight", false, 2}, {"EditorFirstBothSides", false, 0},
};

class SharedDocumentOrderTest : public SharedDocumentTest, public ::testing::WithParamInterface<TOrderCase> {};

// Whichever opens first, the editor and every side of the file show one document from the
// moment both are open: the compare's unsaved edit is in the editor at once, marked modified.
TEST_P(SharedDocumentOrderTest, EditorAndComparisonShowOneDocumentFromTheStart) {
  const TOrderCase &c = GetParam();
  const QStringList files = c.side == 0 ? QStringList{f, f} : c.side == 1 ? QStringList{f, g} : QStringList{g, f};
  TFEditForm *e = c.compareFirst ? nullptr : Editor();
  TFTextDiff *diff = Compare(files);
  ASSERT_TRUE(diff);
  QList<TSynEditExDiff *> sides;
  if (c.side != 2)
    sides << diff->CodeEdit1;
  if (c.side != 1)
    sides << diff->CodeEdit2;
  TTextDocument *document = sides.first()->BoundDocument();
  ASSERT_TRUE(document);
  for (TSynEditExDiff *s : sides)
    EXPECT_EQ(s->BoundDocument(), document);
  if (c.compareFirst) {
    Type(sides.first(), 1, QStringLiteral("XX"));
    e = Editor();
  }
  ASSERT_TRUE(e);
  // No event is handled between: shared from the start, not bound later.
  EXPECT_EQ(e->Document.get(), document);
  EXPECT_EQ(java->TextDocuments().Find(f), document);
  const QString first = c.compareFirst ? QStringLiteral("XXunit shared;") : QStringLiteral("unit shared;");
  EXPECT_EQ(EditorLines(e).value(0), first);
  EXPECT_EQ(e->Modified(), c.compareFirst);
  Type(e->Editor, 4, QStringLiteral("YY"));
  for (TSynEditExDiff *s : sides)
    EXPECT_EQ(FileLines(s), (QStringList{first, "interface", "implementation", "YYend."}));
  EXPECT_EQ(Messages(dialogs), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, SharedDocumentOrderTest, ::testing::ValuesIn(OrderCases),
                         [](const ::testing::TestParamInfo<TOrderCase> &info) { return info.param.name; });

// Two views of the file without an editor: both sides of one comparison, or the sides of two
// comparisons. An edit in one is in the other at once; the comparison closed last writes it,
// once, and one closed before it writes nothing.
TEST_F(SharedDocumentTest, ComparedViewsOfOneFileShareItsDocument) {
  for (const bool twoWindows : {false, true}) {
    SCOPED_TRACE(twoWindows ? "two comparisons" : "both sides of one comparison");
    WriteFile(f, "a\nb\nc\n");
    TFTextDiff *first = Compare(twoWindows ? QStringList{f, g} : QStringList{f, f});
    TFTextDiff *second = twoWindows ? Compare({g, f}) : first;
    ASSERT_TRUE(first && second);
    TSynEditExDiff *one = first->CodeEdit1, *other = second->CodeEdit2;
    ASSERT_TRUE(one->BoundDocument());
    EXPECT_EQ(one->BoundDocument(), other->BoundDocument());
    Type(one, 2, QStringLiteral("new "));
    EXPECT_EQ(FileLines(other), (QStringList{"a", "new b", "c"}));
    Type(other, 3, QStringLiteral("more "));
    EXPECT_EQ(FileLines(one), (QStringList{"a", "new b", "more c"}));
    QApplication::processEvents();
    EXPECT_TRUE(one->Modified());
    EXPECT_TRUE(other->Modified());
    if (twoWindows) {
      ASSERT_TRUE(first->Close());
      Gone();
      EXPECT_EQ(Read(f), QByteArray("a\nb\nc\n")) << "a view that is not the last writes nothing";
      EXPECT_EQ(FileLines(other), (QStringList{"a", "new b", "more c"}));
    }
    ASSERT_TRUE(second->Close());
    Gone();
    EXPECT_EQ(Read(f), QByteArray("a\nnew b\nmore c\n"));
    EXPECT_FALSE(java->TextDocuments().Find(f));
  }
  EXPECT_EQ(Messages(dialogs), 0);
}

// The document lives while a view holds it: a view of the file opened meanwhile shows its
// unsaved edits, and once the last view has gone a view opened later reads the file from disk.
TEST_F(SharedDocumentTest, TheLastViewClosingReleasesTheDocument) {
  struct TCase {
    const char *name;
    bool editorClosesFirst;
  };
  for (const TCase &c : {TCase{"the editor closes first", true}, TCase{"the comparison closes first", false}}) {
    SCOPED_TRACE(c.name);
    WriteFile(f, "a\nb\n");
    TFTextDiff *diff = Compare({f, g});
    TFEditForm *e = Editor();
    ASSERT_TRUE(diff && e);
    QPointer<TTextDocument> document = e->Document.get();
    ASSERT_EQ(diff->CodeEdit1->BoundDocument(), document.data());
    if (c.editorClosesFirst) {
      Type(diff->CodeEdit1, 1, QStringLiteral("kept "));
      ASSERT_TRUE(e->Close());
      Gone();
      ASSERT_TRUE(document);
      EXPECT_EQ(java->TextDocuments().Find(f), document.data());
      // The editor opened again shows the document the comparison kept, edit and mark.
      e = Editor();
      ASSERT_TRUE(e);
      EXPECT_EQ(e->Document.get(), document.data());
      EXPECT_EQ(EditorLines(e), (QStringList{"kept a", "b"}));
      EXPECT_TRUE(e->Modified());
      e->GiveUpChanges();
      ASSERT_TRUE(diff->Close());
      Gone();
      ASSERT_TRUE(document) << "the editor still holds it";
      ASSERT_TRUE(e->Close());
    } else {
      ASSERT_TRUE(diff->Close());
      Gone();
      ASSERT_TRUE(document) << "the editor still holds it";
      ASSERT_TRUE(e->Close());
    }
    Gone();
    EXPECT_FALSE(document) << "the last view released it";
    EXPECT_FALSE(java->TextDocuments().Find(f));
    WriteFile(f, "from disk\n");
    TFTextDiff *again = Compare({f, g});
    ASSERT_TRUE(again);
    EXPECT_EQ(FileLines(again->CodeEdit1), QStringList{"from disk"});
    EXPECT_FALSE(again->CodeEdit1->Modified());
    ASSERT_TRUE(again->Close());
    Gone();
  }
}

// A file changed outside while only the comparison had it open: the editor opened then shows the
// document with the compare's edit, and its file-age check asks once; "Ja" reads the file into
// every view. With the editor and both sides open the main window's check asks once too.
TEST_F(SharedDocumentTest, AChangeMadeOutsideIsAskedAboutOnce) {
  struct TCase {
    const char *name;
    bool editorOpensAfterTheChange;
  };
  for (const TCase &c : {TCase{"the editor opens after the change", true}, TCase{"three views open", false}}) {
    SCOPED_TRACE(c.name);
    WriteFile(f, "a\nb\n");
    TFEditForm *e = c.editorOpensAfterTheChange ? nullptr : Editor();
    TFTextDiff *diff = Compare({f, f});
    ASSERT_TRUE(diff);
    Type(diff->CodeEdit1, 1, QStringLiteral("mine "));
    ChangeOutside(f, "a\nb\nfrom outside\n");
    if (c.editorOpensAfterTheChange)
      e = Editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(EditorLines(e), (QStringList{"mine a", "b"}));
    dialogs.AnswerMessage(mrYes);
    const int before = Messages(dialogs);
    e->OpenWindow();
    java->EditorAgeTimerTimer();
    QApplication::processEvents();
    EXPECT_EQ(Messages(dialogs) - before, 1);
    const QStringList disk{"a", "b", "from outside"};
    EXPECT_EQ(EditorLines(e), disk);
    for (TSynEditExDiff *s : {diff->CodeEdit1, diff->CodeEdit2}) {
      EXPECT_EQ(FileLines(s), disk);
      EXPECT_FALSE(s->Modified());
    }
    EXPECT_FALSE(e->Modified());
    ASSERT_TRUE(diff->Close());
    ASSERT_TRUE(e->Close());
    Gone();
    EXPECT_EQ(Read(f), QByteArray("a\nb\nfrom outside\n"));
  }
}

// A comparison alone on the file writes its side itself, as it always does: the document then
// holds what was written, so an editor opened afterwards shows it unmodified and its save asks
// nothing; an edit after the save reaches the editor opened later.
TEST_F(SharedDocumentTest, TheComparisonsOwnSaveIsTheDocumentsSave) {
  WriteFile(f, "a\nb\n");
  TFTextDiff *diff = Compare({f, g});
  ASSERT_TRUE(diff);
  TSynEditExDiff *side = diff->CodeEdit1;
  Type(side, 1, QStringLiteral("saved "));
  side->setFocus();
  diff->Save(false);
  EXPECT_EQ(Read(f), QByteArray("saved a\nb\n"));
  EXPECT_FALSE(side->Modified());
  Type(side, 2, QStringLiteral("later "));
  TFEditForm *e = Editor();
  ASSERT_TRUE(e);
  EXPECT_EQ(EditorLines(e), (QStringList{"saved a", "later b"}));
  EXPECT_TRUE(e->Modified());
  EXPECT_TRUE(java->DoSave(e, false));
  EXPECT_EQ(Read(f), QByteArray("saved a\nlater b\n"));
  EXPECT_EQ(Messages(dialogs), 0) << (dialogs.questions.isEmpty() ? "" : dialogs.questions.last().text.toStdString());
  QApplication::processEvents();
  EXPECT_FALSE(side->Modified());
}

// The views closed one after the other with no event between ("Alle schließen", the end of
// the program): a closed view no longer holds the document, so the last one to close writes the
// edits of all of them.
TEST_F(SharedDocumentTest, ViewsClosedTogetherWriteTheEditsOnce) {
  struct TCase {
    const char *name;
    bool editor;      // an editor and one comparison, else two comparisons
    bool editorFirst; // the editor (or the first comparison) closes first
  };
  const TCase cases[] = {{"editor, then comparison", true, true},
                         {"comparison, then editor", true, false},
                         {"two comparisons", false, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(f, "a\nb\n");
    TFTextDiff *diff = Compare({f, g});
    TFEditForm *e = c.editor ? Editor() : nullptr;
    TFTextDiff *second = c.editor ? nullptr : Compare({g, f});
    ASSERT_TRUE(diff && (e || second));
    Type(diff->CodeEdit1, 1, QStringLiteral("one "));
    Type(e ? static_cast<TSynEditEx *>(e->Editor) : second->CodeEdit2, 2, QStringLiteral("two "));
    TFFormular *views[] = {e ? static_cast<TFFormular *>(e) : second, diff};
    if (!c.editorFirst)
      std::swap(views[0], views[1]);
    for (TFFormular *v : views)
      ASSERT_TRUE(v->Close());
    Gone();
    EXPECT_EQ(Read(f), QByteArray("one a\ntwo b\n"));
    EXPECT_FALSE(java->TextDocuments().Find(f));
  }
  EXPECT_EQ(Messages(dialogs), 0);
}
