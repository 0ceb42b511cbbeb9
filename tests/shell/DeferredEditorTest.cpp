// A source editor opened behind others at the start makes its view when it first comes to the
// front; until then it answers what the main window and the other kinds ask of it from its
// document, as it answers once shown.
#include "EditorShellSupport.h"

#include "document/TDocumentKinds.h"
#include "document/TOpenDocuments.h"
#include "document/TTextDocument.h"
#include "platform/ScriptedDialogs.h"
#include "platform/StringList.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <functional>

namespace {

struct TAsk {
  const char *what;
  std::function<QString(TFEditForm *)> answer;
};

QString Yes(bool b) { return b ? QStringLiteral("yes") : QStringLiteral("no"); }

// What the main window, the search in files, the class editor and the other kinds ask of an
// editor, each as a text; the state last, since a view not yet made builds itself for it.
const TAsk kAsks[] = {
    {"path", [](TFEditForm *e) { return QString(e->Pathname); }},
    {"form type", [](TFEditForm *e) { return e->getFormType(); }},
    {"proposed name", [](TFEditForm *e) { return e->GetSaveAsName(); }},
    {"modified", [](TFEditForm *e) { return Yes(e->Modified()); }},
    {"text", [](TFEditForm *e) { return e->TextDocument()->Text(); }},
    {"text of the open documents",
     [](TFEditForm *e) {
       QString text;
       return OpenDocuments::EditorText(e->Pathname, nullptr, text) ? text : QStringLiteral("-");
     }},
    {"encoding", [](TFEditForm *e) { return e->TextDocument()->EncodingChoice(); }},
    {"lines", [](TFEditForm *e) { return QString::number(e->TextDocument()->Lines().LineCount()); }},
    {"caret", [](TFEditForm *e) { return QStringLiteral("%1,%2").arg(e->CurrentRow()).arg(e->CurrentCol()); }},
    {"font", [](TFEditForm *e) { return e->GetFont().toString(); }},
    {"written unasked", [](TFEditForm *e) { return Yes(DocumentKinds().MayWriteFileUnasked(*e)); }},
    {"exports", [](TFEditForm *e) { return Yes(DocumentKinds().ViewCommandEnabled(*e, TCommand::Export)); }},
    {"searches", [](TFEditForm *e) { return Yes(DocumentKinds().ViewCommandEnabled(*e, TCommand::Search)); }},
    {"classes",
     [](TFEditForm *e) {
       StringList names;
       e->CollectClasses(&names);
       return names.Text();
     }},
    {"line of a text", [](TFEditForm *e) { return QString::number(e->getLineNumberWith(QStringLiteral("mark"))); }},
    {"its class in the model, as the outline and the class diagram ask",
     [](TFEditForm *e) {
       return Yes(e->SourceContainsClass(QStringLiteral("T") + QFileInfo(e->Pathname).baseName().toUpper()));
     }},
    {"state", [](TFEditForm *e) { return e->getState(); }},
};

} // namespace

TEST_F(EditorShellTest, AnEditorBehindAnswersEveryQuestionAsItDoesShown) {
  const QStringList paths = StartWithUnits(QStringLiteral("d"), 4);
  const auto editor = [this](const QString &path) { return qobject_cast<TFEditForm *>(java->GibTDIFenster(path)); };
  // Behind: as read; edited through its lines (as the class editor writes), unsaved.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(paths[i].toStdString());
    TFEditForm *e = editor(paths[i]);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Editor, nullptr) << "behind, its view is still to be made";
    if (i == 1) {
      e->TextDocument()->Lines().InsertText(1, 0, QStringLiteral("// inserted mark\n"));
      e->SetModified(true);
    }
    if (i == 2)
      e->TextDocument()->Lines().DeleteLine(4);
    QStringList behind;
    for (const TAsk &a : kAsks)
      behind << a.answer(e);
    e->OpenWindow();
    QApplication::processEvents();
    ASSERT_NE(e->Editor, nullptr);
    for (int k = 0; k < int(std::size(kAsks)); ++k)
      EXPECT_EQ(kAsks[k].answer(e).toStdString(), behind[k].toStdString()) << kAsks[k].what;
  }
}

// Saved behind and saved shown, an editor writes the same bytes, and neither asks about the file.
TEST_F(EditorShellTest, AnEditorBehindSavesAndClosesAsItDoesShown) {
  const QStringList paths = StartWithUnits(QStringLiteral("s"), 4);
  ScriptedDialogs dialogs;
  const auto editor = [this](const QString &path) { return qobject_cast<TFEditForm *>(java->GibTDIFenster(path)); };
  // The two files differ only in their number, 0 and 1.
  const auto read = [](const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().replace('0', 'N').replace('1', 'N') : QByteArray();
  };
  // Each way leaves the file at its path, or at the new name for Save As.
  const struct {
    const char *what;
    std::function<void(TFEditForm *)> run;
  } ways[] = {
      {"saved", [](TFEditForm *e) { e->Save(false); }},
      {"saved as", [](TFEditForm *e) { e->SaveAs(e->Pathname + QStringLiteral(".pas")); }},
      {"closed", [](TFEditForm *e) { EXPECT_TRUE(e->Close()); }},
  };
  TFEditForm *behind = editor(paths[0]);
  TFEditForm *shown = editor(paths[1]);
  ASSERT_NE(behind, nullptr);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(behind->Editor, nullptr);
  shown->OpenWindow();
  QApplication::processEvents();
  for (const auto &way : ways) {
    SCOPED_TRACE(way.what);
    for (TFEditForm *e : {behind, shown}) {
      e->TextDocument()->Lines().InsertText(2, 0, QStringLiteral("// %1\n").arg(QString::fromLatin1(way.what)));
      e->SetModified(true);
    }
    const bool renames = way.what == std::string("saved as");
    const QString behindFile = behind->Pathname + (renames ? QStringLiteral(".pas") : QString());
    const QString shownFile = shown->Pathname + (renames ? QStringLiteral(".pas") : QString());
    if (way.what == std::string("closed")) {
      EXPECT_EQ(behind->Editor, nullptr) << "still behind";
    }
    way.run(behind);
    way.run(shown);
    QApplication::processEvents();
    EXPECT_EQ(read(behindFile), read(shownFile));
    EXPECT_TRUE(read(behindFile).contains(way.what));
    EXPECT_TRUE(dialogs.questions.isEmpty());
    if (way.what != std::string("closed")) {
      EXPECT_EQ(behind->Pathname, behindFile);
      EXPECT_FALSE(behind->Modified());
      EXPECT_FALSE(shown->Modified());
    }
  }
}
