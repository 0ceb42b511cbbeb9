// The open documents as the parsers, search and compare see them: a snapshot of every document
// with its text, and the open text of a path read before the file on disk.
#include "RecordingHost.h"
#include "TestKinds.h"
#include "document/TOpenDocuments.h"
#include "document/TTextDocument.h"

#include <QThread>
#include <gtest/gtest.h>

namespace {

// A window that is a view of a text document.
class TTextDoc : public TFFormular {
public:
  // The base constructor has finished before this body runs, so the tag and path are not yet set
  // while the form is being created. SetText leaves the document unmodified, so a test that wants
  // the mark sets it afterwards.
  TTextDoc(QWidget *owner, int tag, const QString &path, const QString &text) : TFFormular(owner) {
    text_.Window = this;
    text_.Encoding = QStringLiteral("UTF-8");
    text_.SetText(text);
    SetShownDocument(&text_);
    FormTag = tag;
    Pathname = path;
  }
  TTextDocument *TextDocument() override { return &text_; }

private:
  TTextDocument text_;
};

class OpenDocumentsTest : public ::testing::Test {
protected:
  TRecordingHost host;
  void SetUp() override {
    kinds.RegisterTextKind();
    SetDocumentHost(&host);
  }
  // The constructor saves the program's kinds before SetUp adds the text kind, and the destructor
  // puts them back after TearDown.
  TScopedKinds kinds;
  void TearDown() override {
    // The host drops a form from docs when told that it goes, so the loop walks a copy. The host
    // is withdrawn only after the last delete.
    for (TFFormular *f : QList<TFFormular *>(host.docs))
      delete f;
    SetDocumentHost(nullptr);
  }
};

TEST_F(OpenDocumentsTest, SnapshotListsEveryDocumentWithItsText) {
  auto *editor = new TTextDoc(host.panel, TagEditor, QStringLiteral("/p/a.pas"), QStringLiteral("unit a;"));
  editor->setModified(true);
  auto *diagram = new TFFormular(host.panel);
  diagram->FormTag = TagUML;
  diagram->Pathname = QStringLiteral("/p/a.uml");
  const QList<TOpenDocument> docs = OpenDocuments::All();
  ASSERT_EQ(docs.size(), 2);
  EXPECT_EQ(docs[0].Pathname, QStringLiteral("/p/a.pas"));
  EXPECT_EQ(docs[0].Tag, TagEditor);
  EXPECT_TRUE(docs[0].Modified);
  EXPECT_TRUE(docs[0].HasText);
  EXPECT_EQ(docs[0].Text, QStringLiteral("unit a;"));
  EXPECT_EQ(docs[0].Encoding, QStringLiteral("UTF-8"));
  EXPECT_EQ(docs[0].Form, editor);
  EXPECT_EQ(docs[1].Tag, TagUML);
  // A form without a text document is still listed, with its tag and path but no text.
  EXPECT_FALSE(docs[1].HasText);
  EXPECT_TRUE(docs[1].Text.isEmpty());
}

TEST_F(OpenDocumentsTest, EditorTextOfAPathComesFromItsSourceEditorOnly) {
  // The compare window is created first with the same path, so a lookup that took the first match
  // by path alone would give "compare copy".
  new TTextDoc(host.panel, TagTextDiff, QStringLiteral("/p/a.pas"), QStringLiteral("compare copy"));
  new TTextDoc(host.panel, TagEditor, QStringLiteral("/p/a.pas"), QStringLiteral("editor text"));
  auto *other = new TTextDoc(host.panel, TagEditor, QStringLiteral("/p/b.pas"), QStringLiteral("b text"));
  struct Case {
    const char *path;
    QObject *form;
    bool found;
    const char *text;
  } cases[] = {
      {"/p/a.pas", nullptr, true, "editor text"},
      {"/p/A.pas", nullptr, false, ""}, // file names are case-sensitive
      {"/p/c.pas", nullptr, false, ""},
      {"/p/a.pas", other, true, "b text"},             // the given window wins over the path
      {"/p/a.pas", &host.window, true, "editor text"}, // no document: by path
  };
  for (const Case &c : cases) {
    // Fresh for each row, so a lookup that finds nothing must leave it empty.
    QString text;
    EXPECT_EQ(OpenDocuments::EditorText(QString::fromUtf8(c.path), c.form, text), c.found) << c.path;
    EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.path;
  }
}

TEST_F(OpenDocumentsTest, OtherThreadsReadTheDisk) {
  new TTextDoc(host.panel, TagEditor, QStringLiteral("/p/a.pas"), QStringLiteral("editor text"));
  // Both start at values the checks reject, so a thread body that never ran would fail the test.
  bool found = true;
  int count = -1;
  QThread *t = QThread::create([&] {
    QString text;
    found = OpenDocuments::EditorText(QStringLiteral("/p/a.pas"), nullptr, text);
    count = int(OpenDocuments::All().size());
  });
  t->start();
  // The lambda writes to locals by reference, so the thread must end before they are read and
  // before it is deleted.
  t->wait();
  delete t;
  EXPECT_FALSE(found);
  EXPECT_EQ(count, 0);
}

} // namespace
