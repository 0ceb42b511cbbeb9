// The document base under the text document, and a view of a document: the view's path, mark
// and disk age are its document's, the main window's tab follows the document's mark, and a
// document that goes before its view leaves the view its name.
#include "document/TFFormular.h"
#include "document/TTextDocument.h"

#include "RecordingHost.h"
#include "document/base/DocumentContract.h"

#include <gtest/gtest.h>

namespace {

TEST(DocumentBase, TheTextDocumentKeepsWhatEveryDocumentKeeps) {
  TDocumentKindCase c;
  c.Kind = "text";
  c.Extension = QStringLiteral(".pas");
  c.Make = [] { return std::make_unique<TTextDocument>(); };
  c.FileA = "program a;\nbegin\nend.\n";
  c.FileB = "unit b;\ninterface\nimplementation\nend.\n";
  c.Content = [](TDocument &d) { return static_cast<TTextDocument &>(d).Text(); };
  c.Edit = [](TDocument &d) {
    // As an editor's control reports its first change.
    auto &text = static_cast<TTextDocument &>(d);
    text.SetModified(true);
    text.Lines().InsertText(0, 0, QStringLiteral("{ edited }"));
  };
  DocumentContract::Check(c);
}

using DocumentViewTest = TRecordingHostTest;

// A view of a kind's document, as the kinds make theirs.
class TDocView : public TFFormular {
public:
  explicit TDocView(QWidget *owner, TDocument *doc) : TFFormular(owner) {
    if (doc)
      SetShownDocument(doc);
  }
  using TFFormular::SetShownDocument;
};

TEST_F(DocumentViewTest, TheViewsPathMarkAndDiskAgeAreItsDocuments) {
  for (bool ownDocument : {false, true}) {
    SCOPED_TRACE(ownDocument ? "the view's plain document" : "a kind's document");
    TTestDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    DocumentContract::Write(path, "x");
    auto doc = std::make_unique<TDocument>();
    auto *view = new TDocView(host.panel, ownDocument ? nullptr : doc.get());
    TDocument *shown = view->ShownDocument();
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown == doc.get(), !ownDocument);
    view->ShowDoc();
    host.calls.clear();

    view->Pathname = path;
    EXPECT_EQ(shown->Pathname, path);
    shown->Pathname = path + QStringLiteral(".bak");
    EXPECT_EQ(QString(view->Pathname), path + QStringLiteral(".bak"));
    shown->Pathname = path;

    // The document's mark is the view's, and the tab follows it once per change.
    shown->SetModified(true);
    shown->SetModified(true);
    EXPECT_TRUE(view->Modified());
    view->setModified(false);
    EXPECT_FALSE(shown->Modified());
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("modified %1 1").arg(view->Number),
                                       QStringLiteral("modified %1 0").arg(view->Number)}));

    // The view's disk age is the document's.
    view->NoteDiskAge();
    EXPECT_TRUE(shown->DiskFile.Known(path));
    EXPECT_FALSE(view->DefaultFilename());
    delete view;
  }
}

TEST_F(DocumentViewTest, AViewWhoseDocumentGoesFirstKeepsItsNameAndNoLongerHearsIt) {
  auto doc = std::make_unique<TDocument>();
  doc->Pathname = QStringLiteral("/somewhere/a.jsg");
  auto *view = new TDocView(host.panel, doc.get());
  view->ShowDoc();
  doc.reset();
  EXPECT_EQ(QString(view->Pathname), QStringLiteral("/somewhere/a.jsg"));
  host.calls.clear();
  view->setModified(true);
  EXPECT_TRUE(view->Modified());
  EXPECT_EQ(host.calls, QStringList{QStringLiteral("modified %1 1").arg(view->Number)});
  delete view;
}

TEST_F(DocumentViewTest, ANameGivenBeforeTheDocumentCameStaysAndADocumentsOwnNameWins) {
  auto *view = new TDocView(host.panel, nullptr);
  view->Pathname = QStringLiteral("/a/Datei1.jsd");
  TDocument unnamed, named;
  named.Pathname = QStringLiteral("/b/b.jsd");
  view->SetShownDocument(&unnamed);
  EXPECT_EQ(QString(view->Pathname), QStringLiteral("/a/Datei1.jsd"));
  view->SetShownDocument(&named);
  EXPECT_EQ(QString(view->Pathname), QStringLiteral("/b/b.jsd"));
  // The document left behind is not heard any more.
  host.calls.clear();
  unnamed.SetModified(true);
  EXPECT_FALSE(view->Modified());
  EXPECT_TRUE(host.calls.isEmpty());
  delete view;
}

} // namespace
