// Structogram documents in the main window: opening by extension and window record, the New
// command with its Save As, structograms from Pascal text, export and the saving rule.
#include "ShellTestSupport.h"

#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"
#include "tests/structogram/LongPascal.h"

#include "platform/ScriptedDialogs.h"
#include "shell/TTabBar.h"
#include "structogram/TFStructogram.h"
#include "structogram/core/TStrElement.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include "common/TestDir.h"
#include "structogram/core/StructogramTag.h"

namespace {
class StructogramInMainWindow : public ShellTest {
protected:
  void SetUp() override {
    RegisterStructogramKind();
    ShellTest::SetUp();
  }
  TTestDir folder;
  QString Path(const QString &name) const { return folder.filePath(name); }
  QList<TFStructogram *> Structograms() const {
    QList<TFStructogram *> out;
    for (TFFormular *f : java->TDIFormsList)
      if (auto *s = qobject_cast<TFStructogram *>(f))
        out << s;
    return out;
  }
  static QStringList Texts(const TFStructogram *s) {
    QStringList l;
    for (TStrElement *e = s->getAlgorithm()->next; e; e = e->next)
      l << e->text;
    return l;
  }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString MakeFile(const QString &name, const QString &pascal) {
    java->StructogramFromText(pascal, Path(name));
    TFStructogram *s = Structograms().last();
    s->Close();
    return Path(name);
  }
};
} // namespace

TEST_F(StructogramInMainWindow, StructogramFilesOpenByExtensionAndByWindowRecord) {
  const QString jsg = MakeFile("a.jsg", "x := 1;");
  QFile::copy(jsg, Path("b.NSD"));
  ASSERT_TRUE(Structograms().isEmpty());
  java->OpenFileList({jsg, Path("b.NSD")}, false);
  ASSERT_EQ(Structograms().size(), 2);
  EXPECT_EQ(Structograms()[0]->Pathname, jsg);
  EXPECT_EQ(Structograms()[1]->FormTag, TagStructogram);
  EXPECT_EQ(java->myTabBar->count(), 2);
  // An open file comes to the front instead of opening again.
  EXPECT_FALSE(java->Open(jsg));
  EXPECT_EQ(Structograms().size(), 2);
  EXPECT_EQ(java->getActiveForm(), Structograms()[0]);
  Structograms()[0]->Close();
  Structograms()[0]->Close();
  QApplication::processEvents();
  java->OpenFileWithState(QStringLiteral("W0)0)600)400)2)%S%") + jsg);
  ASSERT_EQ(Structograms().size(), 1);
  EXPECT_EQ(Texts(Structograms()[0]), QStringList{"x = 1"});
}

TEST_F(StructogramInMainWindow, NewStructogramsAreNamedByTheirSaveAs) {
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(Path("Neu")).AnswerSave(QString());
  ASSERT_TRUE(java->Menus.MINewStructogram->isEnabled());
  java->Menus.MINewStructogram->trigger();
  ASSERT_EQ(Structograms().size(), 1);
  TFStructogram *s = Structograms()[0];
  EXPECT_EQ(s->Pathname, Path("Neu.jsg"));
  EXPECT_EQ(s->getAlgorithm()->text, "Algorithmus Neu");
  EXPECT_TRUE(Read(Path("Neu.jsg")).contains("Algorithmus Neu"));
  EXPECT_FALSE(s->Modified());
  EXPECT_EQ(java->myTabBar->count(), 1);
  // Cancelled, the new window goes again.
  java->Menus.TBStructogram->trigger();
  QApplication::processEvents();
  EXPECT_EQ(Structograms().size(), 1);
  EXPECT_EQ(java->myTabBar->count(), 1);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

TEST_F(StructogramInMainWindow, PascalTextRenewsAnOpenStructogramAndAsksBeforeOverwritingAFile) {
  const QString path = Path("p.jsg");
  java->StructogramFromText("a := 1;", path);
  ASSERT_EQ(Structograms().size(), 1);
  EXPECT_TRUE(Read(path).contains("a = 1"));
  // The open window is renewed without a question.
  ScriptedDialogs dialogs;
  java->StructogramFromText("b := 2;", path);
  ASSERT_EQ(Structograms().size(), 1);
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_TRUE(Read(path).contains("b = 2"));
  Structograms()[0]->Close();
  QApplication::processEvents();
  // A file of that name that no window shows is replaced only on Yes.
  dialogs.AnswerMessage(mrNo).AnswerMessage(mrYes);
  java->StructogramFromText("c := 3;", path);
  EXPECT_TRUE(Structograms().isEmpty());
  EXPECT_TRUE(Read(path).contains("b = 2"));
  java->StructogramFromText("c := 3;", path);
  ASSERT_EQ(Structograms().size(), 1);
  EXPECT_TRUE(Read(path).contains("c = 3"));
  EXPECT_TRUE(dialogs.questions[0].text.contains(path));
}

TEST_F(StructogramInMainWindow, ExportAndSavingGoThroughTheStructogram) {
  const QString path = MakeFile("e.jsg", "a := 1;");
  java->Open(path);
  TFStructogram *s = Structograms()[0];
  EXPECT_TRUE(java->Menus.MIExport->isEnabled());
  EXPECT_TRUE(java->Menus.MICopy->isEnabled());
  EXPECT_TRUE(java->Menus.MICopyNormal->isEnabled());
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(Path("e.png"));
  java->Menus.MIExport->trigger();
  EXPECT_TRUE(QFileInfo::exists(Path("e.png")));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].request.filter, "PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|WMF (*.wmf)|*.wmf|");
  // the picture is proposed under the diagram's name, in its folder
  EXPECT_EQ(dialogs.questions[0].request.fileName, Path("e"));
  EXPECT_EQ(dialogs.questions[0].request.initialDir, folder.path());

  // A file that took the window's name on disk meanwhile is not the window's own: saving asks.
  s->Pathname = Path("other.jsg");
  QFile::copy(path, Path("other.jsg"));
  QFile::resize(Path("other.jsg"), 3);
  s->SetFontSize(1);
  dialogs.AnswerMessage(mrNo);
  java->Menus.MISave->trigger();
  EXPECT_EQ(QFileInfo(Path("other.jsg")).size(), 3);
  EXPECT_TRUE(s->Modified());
  dialogs.AnswerMessage(mrYes);
  java->Menus.MISave->trigger();
  EXPECT_FALSE(s->Modified());
  EXPECT_GT(QFileInfo(Path("other.jsg")).size(), 3);
  // Now the file is the window's own and saves without a question.
  s->SetFontSize(1);
  java->Menus.MISave->trigger();
  EXPECT_FALSE(s->Modified());
  EXPECT_EQ(dialogs.questions.size(), 3);
}

// A write-protected structogram stays as it is: Save As writes the new file, closing asks what
// becomes of the changes, and neither the tab nor the program is kept open for good.
TEST_F(StructogramInMainWindow, AWriteProtectedStructogramSavesUnderANewNameAndNeverBlocksClosing) {
  const QString ro = MakeFile("ro.jsg", "a := 1;");
  const QByteArray original = Read(ro);
  QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  const auto open = [&] {
    java->Open(ro);
    TFStructogram *s = Structograms().last();
    EXPECT_TRUE(s->ReadOnly);
    s->SetFontSize(1);
    EXPECT_TRUE(s->Modified());
    return s;
  };
  ScriptedDialogs dialogs;
  // Save As writes the new file, which the window may write from then on.
  TFStructogram *s = open();
  dialogs.AnswerSave(Path("copy.jsg"));
  java->MISaveAsClick();
  EXPECT_EQ(s->Pathname, Path("copy.jsg"));
  EXPECT_TRUE(Read(Path("copy.jsg")).contains("Algorithmus"));
  EXPECT_FALSE(s->Modified());
  EXPECT_FALSE(s->ReadOnly);
  s->SetFontSize(1);
  java->Menus.MISave->trigger();
  EXPECT_FALSE(s->Modified());
  s->Close();
  QApplication::processEvents();
  // Closing the tab asks: Cancel keeps it, No closes it and leaves the file.
  s = open();
  dialogs.AnswerMessage(mrCancel);
  EXPECT_FALSE(s->Close());
  EXPECT_EQ(Structograms().size(), 1);
  dialogs.AnswerMessage(mrNo);
  EXPECT_TRUE(s->Close());
  QApplication::processEvents();
  EXPECT_TRUE(Structograms().isEmpty());
  // Quitting asks the same: Cancel keeps the program, which says so, Yes saves under a new name
  // and quits.
  s = open();
  dialogs.AnswerMessage(mrCancel).AnswerMessage(mrOk);
  EXPECT_FALSE(java->close());
  EXPECT_EQ(Structograms().size(), 1);
  dialogs.AnswerMessage(mrYes).AnswerSave(Path("kept.jsg"));
  EXPECT_TRUE(java->close());
  EXPECT_TRUE(Read(Path("kept.jsg")).contains("Algorithmus"));
  EXPECT_EQ(Read(ro), original);
  for (const auto &q : dialogs.questions) {
    if (q.kind == ScriptedDialogs::Kind::Message) {
      EXPECT_TRUE(q.text.contains(ro)) << q.text.toStdString();
    }
  }
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

// A long procedure selected in the editor becomes a structogram far wider than a picture may be:
// it opens with its title in view and is drawn wherever the user scrolls it.
TEST_F(StructogramInMainWindow, AWideStructogramFromTheEditorOpensAtItsStartAndIsDrawnToItsEnd) {
  const QString pas =
      WriteFile(Path("Wide.pas"), ("unit Wide;\r\nimplementation\r\n" + WideProcedure() + "\r\nend.\r\n").toUtf8());
  ASSERT_TRUE(java->Open(pas));
  TFEditForm *editor = java->EditorForm;
  ASSERT_NE(editor, nullptr);
  ASSERT_GT(editor->Editor->lines(), 1700);
  editor->Editor->selectAll();
  editor->MICreateStructogram->trigger();
  ASSERT_EQ(Structograms().size(), 1);
  TFStructogram *s = Structograms()[0];
  EXPECT_EQ(s->Pathname, Path("Wide.jsg"));
  const TStrAlgorithm *a = s->getAlgorithm();
  ASSERT_GT(a->PictureSize().width(), 65535);
  QApplication::processEvents();
  QWidget *viewport = s->ScrollBox->viewport();
  ASSERT_TRUE(viewport->isVisible());
  QScrollBar *h = s->ScrollBox->horizontalScrollBar();
  const auto inView = [&](QPoint p) {
    return a->ImagePos + p - QPoint(h->value(), s->ScrollBox->verticalScrollBar()->value());
  };
  const auto dark = [](const QImage &image, const QRect &r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        n += image.rect().contains(x, y) && qGray(image.pixel(x, y)) < 128;
    return n;
  };
  // The head: the title in view and written.
  QImage shown = viewport->grab().toImage();
  const QRect title(inView(a->textPos), QSize(a->TextWidth(a->text), a->LineHeight));
  EXPECT_TRUE(shown.rect().contains(title)) << title.x() << "," << title.y();
  EXPECT_GT(dark(shown, title), 30);
  // The far right: the right border line down the view.
  h->setValue(h->maximum());
  QApplication::processEvents();
  shown = viewport->grab().toImage();
  const QPoint right = inView(QPoint(a->next->rct.Right, a->next->rct.Top));
  ASSERT_TRUE(shown.rect().contains(right)) << right.x();
  const int rows = std::min(shown.height() - right.y(), a->next->rct.Height());
  EXPECT_EQ(dark(shown, QRect(right, QSize(1, rows))), rows);
  EXPECT_GT(dark(shown, shown.rect()), 2000) << "drawn content, not a blank area";
}

// Quitting with a modified structogram whose file changed on disk and a modified write-protected
// one: No to both questions lets the quit go on and leaves both files as they are; Cancel keeps
// the program open, says which document keeps it, and leaves that document modified.
TEST_F(StructogramInMainWindow, NoToTheClosingQuestionsLetsTheQuitGoOnAndAStopIsSaid) {
  const QString changed = MakeFile("changed.jsg", "a := 1;");
  const QString ro = MakeFile("ro.jsg", "b := 2;");
  QFile::setPermissions(ro, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  const auto openBoth = [&] {
    java->Open(changed);
    java->Open(ro);
    for (TFStructogram *s : Structograms()) {
      s->SetFontSize(1);
      EXPECT_TRUE(s->Modified());
    }
    // another program writes the first file meanwhile
    QFile f(changed);
    EXPECT_TRUE(f.open(QIODevice::Append));
    f.write("\r\n");
    f.close();
    EXPECT_TRUE(f.open(QIODevice::Append));
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
  };
  openBoth();
  const QByteArray onDisk = Read(changed), original = Read(ro);
  ScriptedDialogs dialogs;
  // Cancel to the first question: the program stays and says so; nothing is lost.
  dialogs.AnswerMessage(mrCancel).AnswerMessage(mrNo).AnswerMessage(mrOk);
  EXPECT_FALSE(java->close());
  ASSERT_EQ(Structograms().size(), 2);
  ASSERT_EQ(dialogs.questions.size(), 3);
  EXPECT_TRUE(dialogs.questions[0].text.contains(changed));
  EXPECT_TRUE(dialogs.questions[0].buttons & mbCancel);
  EXPECT_TRUE(dialogs.questions[1].text.contains(ro));
  EXPECT_TRUE(dialogs.questions[2].text.contains(changed)) << dialogs.questions[2].text.toStdString();
  EXPECT_FALSE(dialogs.questions[2].text.contains(ro)) << "the write-protected one was given up";
  EXPECT_EQ(dialogs.questions[2].type, TMsgDlgType::mtInformation);
  for (TFStructogram *s : Structograms())
    EXPECT_TRUE(s->Modified()) << s->Pathname.toStdString();
  // No to both: the quit goes on, both files as they were.
  dialogs.AnswerMessage(mrNo).AnswerMessage(mrNo);
  EXPECT_TRUE(java->close());
  EXPECT_EQ(dialogs.questions.size(), 5);
  EXPECT_EQ(Read(changed), onDisk);
  EXPECT_EQ(Read(ro), original);
  EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join('\n').toStdString();
}

// "Pascalcode erzeugen" over a source file that is open in an editor: once the overwrite is
// agreed, the editor shows the new text at once, unmodified, as the file holds it.
TEST_F(StructogramInMainWindow, GeneratedPascalReachesTheOpenEditorOfItsFile) {
  const QString jsg = MakeFile("Sum.jsg", "procedure Sum;\nbegin\n  total := 1;\nend;\n");
  java->Open(jsg);
  TFStructogram *s = Structograms().last();
  ASSERT_TRUE(s);
  const QString name = s->getAlgorithm()->getAlgorithmName();
  const QString pas = Path((name.isEmpty() ? QStringLiteral("Sum") : name) + QStringLiteral(".pas"));
  QFile old(pas);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the old text\n");
  old.close();
  java->Open(pas);
  auto *editor = qobject_cast<TFEditForm *>(java->GibTDIFensterTyp(pas, QStringLiteral("%E%")));
  ASSERT_TRUE(editor);
  s->OpenWindow();
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes);
  s->BBGeneratePascalClick();
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(Read(pas).contains("total:= 1;")) << Read(pas).constData();
  EXPECT_TRUE(editor->Editor->Text().contains("total:= 1;")) << editor->Editor->Text().toStdString();
  EXPECT_FALSE(editor->Editor->Text().contains("the old text"));
  EXPECT_FALSE(editor->Modified());
  EXPECT_EQ(java->getActiveForm(), editor);
}
