#pragma once
// What every kind's document keeps, whatever it holds, checked on one kind at a time: a file
// loaded names the document and is known on disk; an edit marks it once; a save writes the edit,
// clears the mark and is no change from outside; a change made outside is news that Reload (or
// TakeWrittenFile) takes in; a file the kind refuses, a file gone and a write that fails leave
// the document as it was.
#include "document/base/TDocument.h"
#include "platform/Exception.h"
#include "platform/ScriptedDialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "common/TestDir.h"
#include <gtest/gtest.h>

#include <functional>
#include <memory>

struct TDocumentKindCase {
  const char *Kind;
  QString Extension; // ".jsg"
  std::function<std::unique_ptr<TDocument>()> Make;
  // Two files the kind reads, which hold different things.
  QByteArray FileA, FileB;
  // A file the kind refuses.
  QByteArray Refused;
  // What the document holds, as the user sees it.
  std::function<QString(TDocument &)> Content;
  // A change the user makes.
  std::function<void(TDocument &)> Edit;
};

namespace DocumentContract {

inline void Write(const QString &path, const QByteArray &bytes, int secondsLater = 0) {
  const QDateTime before = QFileInfo(path).lastModified();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  // Written out first: the buffered bytes reaching the file at close would set its time to now,
  // which the coarse clock of the file system may give as the time of the document's own save.
  ASSERT_TRUE(f.flush());
  // A later time than the one the document knows, as another program's write gives it.
  if (secondsLater) {
    const QDateTime base = before.isValid() ? before : QDateTime::currentDateTime();
    ASSERT_TRUE(f.setFileTime(base.addSecs(secondsLater), QFileDevice::FileModificationTime));
  }
}

inline std::string ContentOfFile(const TDocumentKindCase &c, const QString &path) {
  std::unique_ptr<TDocument> doc = c.Make();
  doc->Load(path);
  return c.Content(*doc).toStdString();
}

// In a temporary folder of its own, or in folder (a test's own, where the kind's files need
// files beside them).
inline void Check(const TDocumentKindCase &c, const QString &folder = QString()) {
  SCOPED_TRACE(c.Kind);
  TTestDir own;
  const QDir dir(folder.isEmpty() ? own.path() : folder);
  const QString a = dir.filePath(QStringLiteral("a") + c.Extension);
  const QString b = dir.filePath(QStringLiteral("b") + c.Extension);
  Write(a, c.FileA);
  Write(b, c.FileB);
  const std::string contentA = ContentOfFile(c, a), contentB = ContentOfFile(c, b);
  const auto content = [&c](TDocument &d) { return c.Content(d).toStdString(); };
  ASSERT_NE(contentA, contentB) << "the two files must differ in what they hold";

  std::unique_ptr<TDocument> doc = c.Make();
  int marks = 0;
  QObject::connect(doc.get(), &TDocument::ModifiedChanged, [&marks] { ++marks; });

  // Loaded: named, unmodified, its file's time known, nothing new on disk.
  doc->Load(a);
  EXPECT_EQ(doc->Pathname, a);
  EXPECT_FALSE(doc->Modified());
  EXPECT_TRUE(doc->DiskFile.Known(a));
  EXPECT_FALSE(doc->DiskFile.HasNews(a));
  EXPECT_EQ(content(*doc), contentA);

  // An edit marks the document, once.
  marks = 0;
  c.Edit(*doc);
  const std::string edited = content(*doc);
  EXPECT_NE(edited, contentA);
  EXPECT_TRUE(doc->Modified());
  doc->SetModified(true);
  EXPECT_EQ(marks, 1);

  // Saved: the edit is on disk, the mark is gone, the own write is no news.
  EXPECT_EQ(doc->Save(false), TDocument::TSaveResult::Written);
  EXPECT_FALSE(doc->Modified());
  EXPECT_FALSE(doc->DiskFile.HasNews(a));
  EXPECT_EQ(ContentOfFile(c, a), edited);

  // Another program writes the file: news, and Reload shows what the file holds now.
  Write(a, c.FileB, 10);
  EXPECT_TRUE(doc->DiskFile.HasNews(a));
  c.Edit(*doc);
  EXPECT_TRUE(doc->Reload());
  EXPECT_EQ(content(*doc), contentB);
  EXPECT_FALSE(doc->Modified());

  // A window that wrote the file hands it over: read at once, nothing new left to tell.
  Write(a, c.FileA, 20);
  EXPECT_TRUE(doc->TakeWrittenFile());
  EXPECT_EQ(content(*doc), contentA);
  EXPECT_FALSE(doc->Modified());
  EXPECT_FALSE(doc->DiskFile.HasNews(a));

  // A refused file leaves the document as it was, by Load and by Reload.
  c.Edit(*doc);
  const std::string kept = content(*doc);
  {
    ScriptedDialogs dialogs; // a kind may say why before it raises
    for (int i = 0; i < 4; ++i)
      dialogs.AnswerMessage(mrOk);
    if (!c.Refused.isNull()) {
      const QString refused = dir.filePath(QStringLiteral("refused") + c.Extension);
      Write(refused, c.Refused);
      EXPECT_THROW(doc->Load(refused), Exception);
      EXPECT_EQ(doc->Pathname, a);
      EXPECT_EQ(content(*doc), kept);
      EXPECT_TRUE(doc->Modified());
      Write(a, c.Refused, 30);
      EXPECT_FALSE(doc->Reload());
      EXPECT_EQ(content(*doc), kept);
      EXPECT_TRUE(doc->Modified());
    }
    // A file gone: nothing to read, the document keeps what it holds.
    QFile::remove(a);
    EXPECT_FALSE(doc->Reload());
    EXPECT_EQ(content(*doc), kept);
    EXPECT_TRUE(doc->Modified());
  }

  // A write that fails says why and keeps the mark and the document's name.
  {
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrOk);
    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/a") + c.Extension);
    doc->Pathname = nowhere;
    EXPECT_EQ(doc->Save(false), TDocument::TSaveResult::Failed);
    EXPECT_TRUE(doc->Modified());
    EXPECT_EQ(doc->Pathname, nowhere);
    EXPECT_FALSE(QFileInfo::exists(nowhere));
  }
}

} // namespace DocumentContract
