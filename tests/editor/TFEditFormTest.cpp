#include "editor/TFEditForm.h"
#include "editor/TSynEditEx.h"

#include "platform/ScriptedDialogs.h"
#include "util/SilentLog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include "common/TestDir.h"
#include <gtest/gtest.h>

#include "tests/common/TestBytes.h"
#include <memory>

namespace {

// Installs itself as the log while it lives and keeps each entry, exceptions as "place: message".
// The destructor sets the log to null and not to the one before, so only one may be alive at a
// time.
class RecordingLog : public ISilentLog {
public:
  QStringList records;
  RecordingLog() { SetSilentLog(this); }
  ~RecordingLog() override { SetSilentLog(nullptr); }
  void LogExceptionSilent(const QString &message, const QString &place) override {
    records << place + QStringLiteral(": ") + message;
  }
  void LogSilent(const QString &text) override { records << text; }
};

class EditFormTest : public ::testing::Test {
protected:
  TTestDir dir;
  // Declared after dir and therefore destroyed before it, so the forms are gone when the directory
  // goes. The vector may move its pointers as it grows, but the forms themselves stay where they
  // are.
  std::vector<std::unique_ptr<TFEditForm>> forms;

  QString Path(const QString &name) { return dir.filePath(name); }
  void Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    // A failed ASSERT leaves only this function, and the calling test goes on. It also needs a
    // void function, which is why Read, returning the bytes, uses EXPECT.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  QByteArray Read(const QString &path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
  }
  TFEditForm *Open(const QString &path, const QString &state = QString()) {
    forms.push_back(std::make_unique<TFEditForm>());
    TFEditForm *f = forms.back().get();
    f->resize(700, 500);
    // Shown before loading, because isVisible on the form's parts is true only once the window
    // itself is visible.
    f->show();
    f->Open(path, state);
    return f;
  }
  TFEditForm *OpenBytes(const QString &name, const QByteArray &bytes) {
    Write(Path(name), bytes);
    return Open(Path(name));
  }
  // Moves the file's time so that the age check sees a change.
  void Touch(const QString &path, int secondsLater) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(path).lastModified().addSecs(secondsLater), QFileDevice::FileModificationTime));
  }
};

} // namespace

// The status bar shows the encoding and line break each file was read with; the window's text
// goes back with them (the document's tests hold every case of the writing).
TEST_F(EditFormTest, TheStatusBarShowsTheEncodingAndLineBreakAsRead) {
  struct Case {
    const char *name;
    QByteArray in;
    const char *status; // the status bar's encoding panel
  };
  // A byte order mark decides first. Without one the bytes are UTF-8 if they are valid as such,
  // which plain ASCII is too; in ansi.txt 0xE4 is followed by a line feed, which is no valid
  // sequence, so the file counts as ANSI.
  const Case cases[] = {
      {"be.txt", Bytes({0xFE, 0xFF, 0, 'a', 0, 0xE4, 0, '\r', 0, '\n'}), " UTF-16/Dos "},
      {"le.txt", Bytes({0xFF, 0xFE, 'a', 0, '\n', 0}), " UTF-16/Unix "},
      {"bom.pas", Bytes({0xEF, 0xBB, 0xBF, 0xC3, 0xA4, '\n'}), " UTF-8 BOM/Unix "},
      {"utf8.pas", Bytes({0xC3, 0xA4, '\n'}), " UTF-8/Unix "},
      {"ascii.pas", "begin\r\nend.\r\n", " UTF-8/Dos "},
      {"mac.txt", "a\rb", " UTF-8/Mac "},
      {"ansi.txt", Bytes({'x', 0xE4, '\n'}), " ANSI/Unix "},
  };
  for (const Case &c : cases) {
    TFEditForm *f = OpenBytes(QString::fromLatin1(c.name), c.in);
    EXPECT_EQ(f->StatusText(3).toStdString(), c.status) << c.name;
  }
  // This is be.txt, read as big-endian UTF-16. Saving keeps UTF-16 and the Dos line break but
  // writes little-endian, with the mark FF FE.
  TFEditForm *f = forms.front().get();
  f->Editor->SetText(QStringLiteral("b\u00E4\r\n"), true);
  f->Save(false);
  EXPECT_EQ(Read(f->Pathname).toHex().toStdString(),
            Bytes({0xFF, 0xFE, 'b', 0, 0xE4, 0, '\r', 0, '\n', 0}).toHex().toStdString());
}

TEST_F(EditFormTest, TheSaveAsChoiceSetsEncodingAndLineBreak) {
  TFEditForm *f = OpenBytes(QStringLiteral("a.txt"), "one\ntwo\n");
  f->SetEncoding(QStringLiteral("UTF-16/Dos"));
  EXPECT_EQ(f->Document->Encoding, QStringLiteral("UTF-16"));
  EXPECT_EQ(f->StatusText(3), QStringLiteral(" UTF-16/Dos "));
  f->Save(false);
  // Each LF of the file has become CR LF, and each character takes two bytes with the low one
  // first, after the mark.
  EXPECT_EQ(Read(f->Pathname),
            Bytes({0xFF, 0xFE, 'o', 0, 'n', 0, 'e', 0, '\r', 0, '\n', 0, 't', 0, 'w', 0, 'o', 0, '\r', 0, '\n', 0}));
  // Starts from the UTF-16 state set above: the mark and the zero bytes must disappear again, and
  // each line ends in a single CR.
  f->SetEncoding(QStringLiteral("ANSI/Mac"));
  f->Save(false);
  EXPECT_EQ(Read(f->Pathname), QByteArray("one\rtwo\r"));
}

// The main window's Save As sets the choice on the document: the view's status bar and the line
// break its control types follow, whoever set it.
TEST_F(EditFormTest, TheViewFollowsTheEncodingSetOnItsDocument) {
  TFEditForm *f = OpenBytes(QStringLiteral("a.txt"), "one\ntwo\n");
  struct Case {
    const char *choice, *status;
    QsciScintilla::EolMode eol;
  } cases[] = {{"UTF-16/Dos", " UTF-16/Dos ", QsciScintilla::EolWindows},
               {"ANSI/Mac", " ANSI/Mac ", QsciScintilla::EolMac},
               {"UTF-8/Unix", " UTF-8/Unix ", QsciScintilla::EolUnix}};
  // The file opens as UTF-8/Unix, so that choice comes last; as the first case it would hold even
  // if the view ignored its document.
  for (const Case &c : cases) {
    f->TextDocument()->SetEncoding(QString::fromLatin1(c.choice));
    EXPECT_EQ(f->StatusText(3), QString::fromLatin1(c.status)) << c.choice;
    EXPECT_EQ(f->Editor->eolMode(), c.eol) << c.choice;
  }
}

TEST_F(EditFormTest, ANewFileGetsLFAndTabsAreExpandedOnOpening) {
  forms.push_back(std::make_unique<TFEditForm>());
  TFEditForm *f = forms.back().get();
  f->New(Path(QStringLiteral("Datei1.pas")));
  f->Editor->SetText(QStringLiteral("program p;\nbegin\nend."));
  f->Save(false);
  // The text is written exactly as entered, with neither a mark in front nor a line break added at
  // the end.
  EXPECT_EQ(Read(f->Pathname), QByteArray("program p;\nbegin\nend."));

  TFEditForm *g = OpenBytes(QStringLiteral("tabs.pas"), "\tx;\r\n");
  EXPECT_EQ(g->Editor->Text(), QStringLiteral("  x;\r\n"));
  // Expanding the tab changes the text but is part of loading: the file does not count as
  // modified, and undo cannot bring the tab back.
  EXPECT_FALSE(g->GetModified());
  EXPECT_FALSE(g->Editor->isUndoAvailable());
}

TEST_F(EditFormTest, AReadOnlyFileIsNeverWrittenUntilSavedUnderAnotherName) {
  const QString path = Path(QStringLiteral("ro.pas"));
  Write(path, "keep\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
  TFEditForm *f = Open(path);
  EXPECT_TRUE(f->Editor->isReadOnly());
  EXPECT_EQ(f->windowTitle(), path + QStringLiteral(" (schreibgeschützt)"));
  EXPECT_EQ(f->StatusText(1), QStringLiteral(" schreibgeschützt "));
  // Marks the form as changed so that Save has a reason to write; the file must keep its bytes all
  // the same, and no ro.~as may appear next to it.
  f->SetModified(true);
  f->Save(true);
  EXPECT_EQ(Read(path), QByteArray("keep\n"));
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("ro.~as"))));

  const QString copy = Path(QStringLiteral("copy.java"));
  // Saving under another name lifts the write protection and moves the path, title and extension
  // to the copy. As a .java file it also loses the structure button, as the tool button test
  // expects for Java.
  f->SaveAs(copy);
  EXPECT_FALSE(f->Editor->isReadOnly());
  EXPECT_EQ(Read(copy), QByteArray("keep\n"));
  EXPECT_EQ(f->Pathname, copy);
  EXPECT_EQ(f->windowTitle(), copy);
  EXPECT_EQ(f->FileExtension, QStringLiteral(".java"));
  EXPECT_FALSE(f->TBStructure->isVisible());
}

TEST_F(EditFormTest, AFileThatCannotBeReadIsReportedAndLogged) {
  // The log and the scripted answer come before Open, since the failure is reported during that
  // call. Afterwards the form still exists, with an empty text and OpenFailed set.
  RecordingLog log;
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrOk);
  TFEditForm *f = Open(Path(QStringLiteral("missing.pas")));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].type, TMsgDlgType::mtError);
  ASSERT_EQ(log.records.size(), 1);
  EXPECT_TRUE(log.records[0].startsWith(QStringLiteral("TFEditForm.Open: ") + Path(QStringLiteral("missing.pas"))));
  EXPECT_TRUE(f->Editor->Text().isEmpty());
  EXPECT_TRUE(f->OpenFailed());
}

TEST_F(EditFormTest, StateStringRestoresPositionOptionsAndToggles) {
  QByteArray text;
  for (int i = 1; i <= 200; ++i)
    text += "line " + QByteArray::number(i) + "\n";
  TFEditForm *f = OpenBytes(QStringLiteral("s.txt"), text);
  f->Editor->SetShowLineNumbers(true);
  f->GotoLine(50);
  f->Editor->SetCaretXY(3, 60);
  f->Parameter = QStringLiteral(" -x ");
  f->StartOption = 4;
  const QString state = f->getState();
  EXPECT_TRUE(state.endsWith(QStringLiteral("#)"))) << state.toStdString();
  // The blanks around the parameter are trimmed. Then follow O with the start option, T with the
  // top line, X and Y with the caret's column and line, and the toggles, where # stands for the
  // line numbers.
  EXPECT_TRUE(state.contains(QStringLiteral("P-x%P%O4T50)X3)Y60)#)"))) << state.toStdString();

  // Not the saved string itself: a P is added before the #, and the form must then show special
  // characters as well as line numbers.
  TFEditForm *g = Open(f->Pathname, QStringLiteral("P-x%P%O4T50)X3)Y60)P#)"));
  EXPECT_EQ(g->Parameter, QStringLiteral("-x"));
  EXPECT_EQ(g->StartOption, 4);
  EXPECT_EQ(g->Editor->CaretY(), 60);
  EXPECT_EQ(g->Editor->CaretX(), 3);
  EXPECT_EQ(g->Editor->TopLine(), 50);
  EXPECT_TRUE(g->Editor->ShowLineNumbers());
  EXPECT_TRUE(g->Editor->Options() & eoShowSpecialChars);

  const std::tuple<const char *, int, int> cases[] = {
      {"O3", 3, 1},        // no parameter part: the digit after "O"
      {"X1)Y5)", 0, 1},    // no "T": no position
      {"Tx)X1)Y5)", 0, 1}, // a malformed number restores nothing
      {"P%P%O2T1)X1)Y9)W0)M#)", 2, 9},
  };
  for (const auto &[s, option, line] : cases) {
    TFEditForm *h = Open(f->Pathname);
    QString st = QString::fromLatin1(s);
    h->setState(st);
    EXPECT_EQ(h->StartOption, option) << s;
    EXPECT_EQ(h->Editor->CaretY(), line) << s;
  }
}

TEST_F(EditFormTest, ToolButtonsFontSizeAndGotoLine) {
  TFEditForm *java = OpenBytes(QStringLiteral("A.java"), "class A {}\n");
  EXPECT_FALSE(java->TBStructure->isVisible());
  EXPECT_FALSE(java->TBClassOpen->isVisible());
  EXPECT_TRUE(java->TBComment->isVisible());
  for (QAction *a : java->HiddenToolButtons)
    EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
  TFEditForm *pas = OpenBytes(QStringLiteral("u.pas"), "unit u;\nend.\n");
  EXPECT_TRUE(pas->TBStructure->isVisible());
  EXPECT_TRUE(pas->TBClassOpen->isVisible());

  QFont small = pas->GetFont();
  small.setPointSize(7);
  pas->SetFont(small);
  // Starting from 7, the first step gives 6 and the second changes nothing, as 6 is the smallest
  // size. The gutter's font has to follow the text's.
  pas->SetFontSize(-1);
  pas->SetFontSize(-1);
  EXPECT_EQ(pas->GetFont().pointSize(), 6);
  EXPECT_EQ(pas->Editor->GutterFont().pointSize(), 6);

  pas->Editor->SetCaretXY(3, 2);
  pas->GotoLine(0);
  EXPECT_EQ(pas->Editor->CaretY(), 2);
  EXPECT_EQ(pas->Editor->CaretX(), 3);
  pas->GotoLine(1);
  EXPECT_EQ(pas->Editor->CaretY(), 1);
  EXPECT_EQ(pas->Editor->CaretX(), 1);
}

TEST_F(EditFormTest, StatusBarShowsPositionModifiedAndInsertMode) {
  TFEditForm *f = OpenBytes(QStringLiteral("st.txt"), "abc\ndef\n");
  f->Editor->SetCaretXY(2, 2);
  EXPECT_EQ(f->StatusText(0), QStringLiteral("Zeile:    2  Spalte:   2"));
  // The panel is empty for an unchanged, writable file, and saving has to empty it again.
  EXPECT_EQ(f->StatusText(1), QString());
  EXPECT_EQ(f->StatusText(2), QStringLiteral("Einf"));
  f->Editor->insert(QStringLiteral("x"));
  EXPECT_EQ(f->StatusText(1), QStringLiteral("verändert"));
  f->Save(false);
  EXPECT_EQ(f->StatusText(1), QString());
}

TEST_F(EditFormTest, CommentToggleAndBookmarks) {
  TFEditForm *f = OpenBytes(QStringLiteral("c.pas"), "a;\n//b;\n  c;\nd;\n");
  f->Editor->setSelection(0, 0, 2, 0); // ends at column 1 of the third line
  f->SBCommentClick();
  // Each line is toggled by itself: "a;" gains the slashes and "//b;" loses them. The third line
  // counts although the selection ends before its first character, and its slashes go in front of
  // the indentation.
  EXPECT_EQ(f->Editor->Text(), QStringLiteral("//a;\nb;\n//  c;\nd;\n"));
  EXPECT_TRUE(f->GetModified());

  TFEditForm *g = OpenBytes(QStringLiteral("b.txt"), QByteArray("x\n").repeated(12));
  for (int line = 1; line <= 11; ++line)
    g->SetDeleteBookmark(1, line);
  int x = 0, y = 0;
  EXPECT_TRUE(g->Editor->GetBookmark(9, x, y));
  EXPECT_EQ(y, 10);
  EXPECT_EQ(g->Editor->BookmarkOnLine(11), -1); // an eleventh is not set
  g->SetDeleteBookmark(1, 3);                   // clears the bookmark on line 3
  EXPECT_EQ(g->Editor->BookmarkOnLine(3), -1);
  g->Bookmark = 2;
  g->GotoBookmark(); // number 2 was on line 3 and is gone: number 3 on line 4
  EXPECT_EQ(g->Editor->CaretY(), 4);
  // Bookmark holds the number to try next: the jump went to 3, so it now stands at 4.
  EXPECT_EQ(g->Bookmark, 4);
}

// A big file is read off the GUI thread: the window is there at once, says that it is loading
// and takes no keys meanwhile; the text comes whole, unmodified and editable, and is saved back
// as it was read.
TEST_F(EditFormTest, ABigFileComesWhileTheWindowAnswers) {
  QByteArray bytes;
  // Adds lines until the size is just above the limit, since only a file larger than that is
  // loaded in the background. The ä takes two bytes, so sizes in bytes and in characters differ.
  for (int i = 0; bytes.size() <= TFEditForm::BackgroundLoadSize; ++i)
    bytes += "procedure P" + QByteArray::number(i) + "; begin writeln('\xC3\xA4'); end;\n";
  TFEditForm *f = OpenBytes(QStringLiteral("big.pas"), bytes);
  // Holds only because no events have been processed since Open returned; the finished text is
  // taken over while the loop below processes them.
  EXPECT_TRUE(f->Document->Loading());
  EXPECT_TRUE(f->Editor->isReadOnly());
  EXPECT_EQ(f->StatusText(1), u' ' + TFEditForm::LNGLoading + u' ');
  QElapsedTimer waited;
  waited.start();
  // The time limit turns a load that never finishes into a failure at the ASSERT instead of a test
  // that hangs.
  while (f->Document->Loading() && waited.elapsed() < 60000)
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  ASSERT_FALSE(f->Document->Loading());
  EXPECT_FALSE(f->Editor->isReadOnly());
  EXPECT_FALSE(f->GetModified());
  EXPECT_EQ(f->Editor->Text().toUtf8(), bytes);
  EXPECT_EQ(f->StatusText(3), QStringLiteral(" UTF-8/Unix "));
  f->SetModified(true);
  f->Save(false);
  // Compared as a plain truth value, so that a failure does not print two copies of the big file.
  EXPECT_TRUE(Read(f->Pathname) == bytes);
}
