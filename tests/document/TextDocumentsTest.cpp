// The text documents of the open files, headless: every view that asks for a file gets its one
// document, however the path is spelled; the document goes with the last view that holds it,
// and a file asked for after that is a new document; a document saved under another name is
// the one of that name from then on.
#include "document/TTextDocument.h"
#include "document/TTextDocuments.h"

#include "common/TestDir.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>

namespace {

class TextDocumentsTest : public ::testing::Test {
protected:
  TTestDir dir;
  TTextDocuments texts;
  QString Write(const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
  }
  // The document of path for a view, loaded when it is new.
  TTextDocuments::THold Open(const QString &path) {
    bool made = false;
    TTextDocuments::THold document = texts.Hold(path, &made);
    if (made)
      document->Load(path);
    return document;
  }
};

} // namespace

// Every spelling of one file that the program tells apart by its parts gives the one document;
// another file, or the same name in other letters, another.
TEST_F(TextDocumentsTest, EveryRequestForOneFileGetsOneDocument) {
  const QString path = Write(QStringLiteral("unit1.pas"), "unit unit1;\n");
  Write(QStringLiteral("Unit1.pas"), "unit Unit1;\n");
  Write(QStringLiteral("unit2.pas"), "unit unit2;\n");
  QDir().mkpath(dir.filePath(QStringLiteral("sub")));
  const QString folder = dir.path();
  const TTextDocuments::THold first = Open(path);
  ASSERT_TRUE(first);
  const struct {
    QString path;
    bool same;
  } cases[] = {
      {path, true},
      {folder + QStringLiteral("/./unit1.pas"), true},
      {folder + QStringLiteral("//unit1.pas"), true},
      {folder + QStringLiteral("/sub/../unit1.pas"), true},
      {folder + QStringLiteral("/Unit1.pas"), false},
      {folder + QStringLiteral("/unit2.pas"), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    bool made = true;
    const TTextDocuments::THold again = texts.Hold(c.path, &made);
    EXPECT_EQ(again == first, c.same);
    EXPECT_EQ(made, !c.same);
    EXPECT_EQ(texts.Find(c.path) == first.get(), c.same);
  }
  // A name that is no file's yet never finds another document.
  EXPECT_NE(texts.Hold(QString()), texts.Hold(QString()));
  EXPECT_FALSE(texts.Find(QString()));
}

// The views hold the document: it stays while one does, whichever goes first, and goes with the
// last one; the file asked for later is read again, as it is on disk then.
TEST_F(TextDocumentsTest, TheDocumentGoesWithTheLastViewThatHoldsIt) {
  const QString path = Write(QStringLiteral("a.pas"), "old\n");
  for (const bool firstGoesFirst : {true, false}) {
    SCOPED_TRACE(firstGoesFirst ? "the first view goes first" : "the second view goes first");
    TTextDocuments::THold first = Open(path), second = Open(path);
    QPointer<TTextDocument> document = first.get();
    EXPECT_EQ(texts.Views(document), 2);
    document->Lines().SetLine(0, QStringLiteral("edited"));
    (firstGoesFirst ? first : second).reset();
    ASSERT_TRUE(document);
    EXPECT_EQ(texts.Views(document), 1);
    EXPECT_EQ(Open(path)->Text(), QStringLiteral("edited\n")) << "a view opened meanwhile shares the edit";
    (firstGoesFirst ? second : first).reset();
    EXPECT_FALSE(document);
    EXPECT_FALSE(texts.Find(path));
    EXPECT_TRUE(texts.Documents().isEmpty());
  }
  Write(QStringLiteral("a.pas"), "new\n");
  bool made = false;
  const TTextDocuments::THold later = texts.Hold(path, &made);
  EXPECT_TRUE(made);
  later->Load(path);
  EXPECT_EQ(later->Text(), QStringLiteral("new\n"));
  EXPECT_FALSE(later->Modified());
}

// Saved under another name, a document is the one of that name; the old name has none until a
// view reads that file again. Of two documents of one name, the one that took it last answers.
TEST_F(TextDocumentsTest, ADocumentSavedUnderAnotherNameAnswersForThatName) {
  const QString a = Write(QStringLiteral("a.pas"), "a\n"), b = Write(QStringLiteral("b.pas"), "b\n");
  const TTextDocuments::THold moving = Open(a), other = Open(b);
  ASSERT_EQ(moving->SaveAs(b), TDocument::TSaveResult::Written);
  EXPECT_FALSE(texts.Find(a));
  EXPECT_EQ(texts.Find(b), moving.get());
  EXPECT_EQ(texts.Hold(b), moving);
  EXPECT_EQ(texts.Views(other.get()), 1) << "the other one stays with its view";
  ASSERT_EQ(other->SaveAs(b), TDocument::TSaveResult::Written);
  EXPECT_EQ(texts.Find(b), other.get());
  bool made = false;
  EXPECT_NE(texts.Hold(a, &made), moving);
  EXPECT_TRUE(made);
}

// The list may go before the views (the main window goes before its windows): the documents
// stay with the views that hold them.
TEST(TextDocumentsLife, DocumentsOutliveTheirList) {
  TTextDocuments::THold held;
  {
    TTextDocuments texts;
    held = texts.Hold(QString());
    held->SetText(QStringLiteral("kept"));
  }
  EXPECT_EQ(held->Text(), QStringLiteral("kept"));
}
