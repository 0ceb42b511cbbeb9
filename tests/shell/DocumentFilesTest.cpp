// New documents, saving, export, window records and the file history of the main window, with
// real source editors and a configuration in a throw-away world.
#include "ShellTestSupport.h"
#include "tests/config/ConfigSandbox.h"

#include "config/TFKonfiguration.h"
#include "document/TDocumentKinds.h"
#include "shell/ProgramKinds.h"
#include "editor/TFEditForm.h"
#include "platform/ScriptedDialogs.h"
#include "platform/widgets/QtDialogService.h"
#include "shell/TExtDialogs.h"
#include "shell/TTabBar.h"
#include "shell/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include "common/TestDir.h"
#include <QTimer>
#include <QToolBar>
#include <functional>
#include "uml/core/UMLTag.h"

namespace {

// Runs the main window with source editors over a temporary folder and compares what reaches the
// disk, the stored configuration, the tabs and the clipboard. Answers for dialogs are queued in a
// ScriptedDialogs before the action that asks, and its list of questions grows over the whole
// test, so later counts include earlier questions. Restart ends one run and begins the next on the
// same stored configuration, which is how the records written at closing are read back. Exported
// RTF and HTML are turned back into plain text by two small decoders and compared with the source.
// ReadAll gives an empty array for a file that cannot be opened, so comparing it with expected
// content also proves that the file exists.
QByteArray ReadAll(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The text of an RTF document: groups of destinations and tables are skipped, \par and \line
// end lines, \tab, \'hh and \uN with its replacement character are decoded.
QString RtfToText(const QByteArray &rtf) {
  QString out;
  // One flag for each open group, with a bottom entry for the text outside all groups, so that
  // last() is valid from the first character on.
  QList<bool> skip{false};
  int skipChars = 0;
  for (int i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '{') {
      // An inner group inherits the flag: in {\fonttbl{\f0 Arial;}} the font name is skipped along
      // with the table around it.
      skip.append(skip.last());
    } else if (c == '}') {
      // The bottom entry stays even when there are more closing than opening braces.
      if (skip.size() > 1)
        skip.removeLast();
    } else if (c == '\\') {
      // A backslash at the very end yields 0 and is then read as a control word without a name.
      const char n = i + 1 < rtf.size() ? rtf[i + 1] : 0;
      if (n == '\\' || n == '{' || n == '}') {
        if (!skip.last())
          out += QChar(n);
        ++i;
        continue;
      }
      if (n == '*') {
        // The mark applies to the group it stands in; the closing brace drops the flag and brings
        // back that of the surrounding group.
        skip.last() = true;
        ++i;
        continue;
      }
      if (n == '\'') {
        // For \'e9 the two digits after the quote give 0xE9, an e with an acute accent.
        if (!skip.last())
          out += QChar(rtf.mid(i + 2, 2).toInt(nullptr, 16));
        // Three characters here and one from the loop step over the four of \'hh.
        i += 3;
        continue;
      }
      int j = i + 1;
      // The cast is needed because isalpha is undefined for negative values, which bytes above 127
      // have where char is signed.
      while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j])))
        ++j;
      const QByteArray word = rtf.mid(i + 1, j - i - 1);
      int k = j;
      // A number may follow the letters directly, with a minus sign; without one, number below
      // becomes 0.
      if (k < rtf.size() && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
        ++k;
        while (k < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[k])))
          ++k;
      }
      const int number = rtf.mid(j, k - j).toInt();
      // A single blank after a control word belongs to the word. A second blank is text and stays.
      if (k < rtf.size() && rtf[k] == ' ')
        ++k;
      // One less than the next unread position, since the loop adds one.
      i = k - 1;
      if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info")
        skip.last() = true;
      else if (skip.last())
        continue;
      else if (word == "par" || word == "line")
        out += u'\n';
      else if (word == "tab")
        out += u'\t';
      else if (word == "u") {
        // The number is a signed 16-bit value, so code units from 0x8000 on arrive negative: -3913
        // becomes 61623, which is 0xF0B7.
        out += QChar(ushort(qint16(number)));
        // The next plain character is the replacement for readers without Unicode and is dropped
        // in the last branch below.
        skipChars = 1;
      }
    } else if (c == '\r' || c == '\n') {
      // Raw line breaks only lay out the RTF source; line ends of the text come from \par and
      // \line.
      continue;
    } else if (!skip.last()) {
      if (skipChars > 0)
        --skipChars;
      else
        out += QChar(c);
    }
  }
  return out;
}

// The text inside the HTML document's <pre>, tags taken out and entities decoded.
QString PreText(const QString &html) {
  // The search for the bracket starts at "<pre", so attributes inside that tag are passed over as
  // well.
  const int start = int(html.indexOf(u'>', html.indexOf(QLatin1String("<pre")))) + 1;
  const int end = int(html.indexOf(QLatin1String("</pre>")));
  QString s = html.mid(start, end - start);
  // Tags go before the entities are decoded; the other way round, a source text such as <tag>
  // would be removed as if it were markup.
  s.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  // The ampersand is decoded last. Otherwise the source text &lt;, written as &amp;lt;, would be
  // decoded twice and end as a bare bracket.
  return s.replace(QLatin1String("&lt;"), QLatin1String("<"))
      .replace(QLatin1String("&gt;"), QLatin1String(">"))
      .replace(QLatin1String("&quot;"), QLatin1String("\""))
      .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Adds a configuration and a temporary folder to the shell fixture. world is a member and so
// exists before SetUp creates the configuration from it. config is owned here and deleted by hand,
// after the base class has taken down its own part.
class DocumentFilesTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    config = NewConfiguration();
  }
  void TearDown() override {
    ShellTest::TearDown();
    delete config;
  }
  TFKonfiguration *NewConfiguration() {
    auto *c = new TFKonfiguration(nullptr, {}, world.prog);
    c->Init();
    // New documents get their default names in this folder, which is why the tests can expect
    // Datei1.pas and the like under files.
    c->Sourcepath = files.path();
    return c;
  }
  // Ends the run as the program does and starts the next one in the same world.
  void Restart() {
    // The old window goes before its configuration, and pending events run before their successors
    // are built. What the new run knows of the old one therefore comes from the stored
    // configuration.
    delete java;
    delete config;
    QApplication::processEvents();
    config = NewConfiguration();
    java = new TFJava();
    java->resize(1000, 700);
    java->show();
    java->ReadHistory();
    java->OpenFiles();
  }
  QString File(const QString &name, const QByteArray &content = "x\n") {
    return WriteFile(files.filePath(name), content);
  }
  QString Path(const QString &name) { return files.filePath(name); }
  QString Stored(const char *section, const QString &key) {
    // The fallback text tells a missing key from one stored empty, as Current is when no document
    // was open.
    return config->ReadStringU(QString::fromLatin1(section), key, QStringLiteral("<none>"));
  }
  int StoredInt(const char *section, const char *key) {
    // A missing number reads as -1, so a stored 0 can be told apart from nothing stored.
    return config->ReadIntegerU(QString::fromLatin1(section), QString::fromLatin1(key), -1);
  }
  // Null when no document is active and also when the active one is not a source editor.
  TFEditForm *Active() { return qobject_cast<TFEditForm *>(java->getActiveForm()); }
  QStringList TabPaths() {
    QStringList out;
    for (int i = 0; i < java->myTabBar->count(); ++i)
      out << java->myTabBar->Data(i)->path;
    return out;
  }
  void ExpectNoProblems(const ScriptedDialogs &d) {
    EXPECT_TRUE(d.problems.isEmpty()) << d.problems.join(u'\n').toStdString();
  }
  ConfigSandbox world; // the registry and the user's folders, before the configuration exists
  TTestDir files;
  TFKonfiguration *config = nullptr;
};

} // namespace

// --- window records ---

TEST_F(DocumentFilesTest, OpenDocumentsComeBackWithTheirStateAtTheNextStart) {
  const QString a = File(QStringLiteral("a.pas"), "program a;\nbegin\n  writeln;\nend.\n");
  const QString b = File(QStringLiteral("b.txt"), "one\ntwo\n");
  java->Open(a);
  TFEditForm *ea = Active();
  // Both settings differ from those of a freshly opened file, so finding them after the restart
  // shows that the record carried them.
  ea->Editor->SetCaretXY(3, 3);
  ea->Editor->SetShowLineNumbers(true);
  java->Open(b);
  // b was opened last but a is in front, so Current has to follow the active document and not the
  // order of opening.
  java->WechsleZumFenster(a); // a is the active one at the end
  ASSERT_TRUE(java->close());
  EXPECT_EQ(StoredInt("Window", "Wins"), 2);
  const QString win1 = Stored("Window", QStringLiteral("Win1"));
  EXPECT_TRUE(win1.startsWith(u'W')) << win1.toStdString();
  // A record is the state, then the tag of the kind, then the full path, which runs to the end of
  // the string.
  EXPECT_TRUE(win1.endsWith(QStringLiteral("#)%E%") + a)) << win1.toStdString();
  EXPECT_TRUE(Stored("Window", QStringLiteral("Win2")).endsWith(QStringLiteral("%E%") + b));
  EXPECT_EQ(Stored("Window", QStringLiteral("Current")), win1);

  Restart();
  EXPECT_EQ(TabPaths(), (QStringList{a, b}));
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->Pathname, a);
  EXPECT_EQ(Active()->Editor->CaretX(), 3);
  EXPECT_EQ(Active()->Editor->CaretY(), 3);
  EXPECT_TRUE(Active()->Editor->ShowLineNumbers());
}

// A file behind another at the start keeps its record's state through a quit before it was
// ever shown, and shows it when it comes to the front at the start after.
TEST_F(DocumentFilesTest, AFileNeverShownKeepsItsStateThroughAStartAndAQuit) {
  const QString a = File(QStringLiteral("a.pas"), "program a;\nbegin\n  writeln;\nend.\n");
  const QString b = File(QStringLiteral("b.txt"), "one\ntwo\n");
  java->Open(a);
  Active()->Editor->SetCaretXY(3, 3);
  Active()->Editor->SetShowLineNumbers(true);
  java->Open(b);
  ASSERT_TRUE(java->close());
  // Kept as the yardstick: the second quit has to write exactly this string for a file whose tab
  // was never brought forward.
  const QString record = Stored("Window", QStringLiteral("Win1"));
  ASSERT_TRUE(record.endsWith(QStringLiteral("#)%E%") + a)) << record.toStdString();

  Restart();
  ASSERT_EQ(TabPaths(), (QStringList{a, b}));
  // With b in front, the caret and line numbers of a have not been shown yet and exist only as the
  // state read from its record.
  ASSERT_EQ(Active()->Pathname, b);
  ASSERT_TRUE(java->close());
  EXPECT_EQ(Stored("Window", QStringLiteral("Win1")), record);

  Restart();
  java->WechsleZumFenster(a);
  ASSERT_EQ(Active()->Pathname, a);
  EXPECT_EQ(Active()->Editor->CaretX(), 3);
  EXPECT_EQ(Active()->Editor->CaretY(), 3);
  EXPECT_TRUE(Active()->Editor->ShowLineNumbers());
  // The text is checked too, since coming to the front has to bring the content as well as the
  // state.
  EXPECT_EQ(Active()->Editor->Text(), QStringLiteral("program a;\nbegin\n  writeln;\nend.\n"));
}

TEST_F(DocumentFilesTest, WithLoadFilesOffRecordsAreWrittenButNotRead) {
  const QString a = File(QStringLiteral("a.pas"));
  java->Open(a);
  // The field governs the running program, the stored option the configuration that Restart
  // creates afterwards; both have to be off.
  config->DateienLaden = false;
  config->WriteBoolU(QStringLiteral("Options"), QStringLiteral("LoadFiles"), false);
  ASSERT_TRUE(java->close());
  EXPECT_TRUE(Stored("Window", QStringLiteral("Win1")).endsWith(QStringLiteral("%E%") + a));
  Restart();
  EXPECT_TRUE(TabPaths().isEmpty());
}

TEST_F(DocumentFilesTest, RecordsFindTheirTagBeforeThePathAndSkipWhatIsGone) {
  // The folder and the file name themselves hold tags, so the reader has to stop at the tag before
  // the path and leave later ones alone.
  QDir(files.path()).mkpath(QStringLiteral("%E%dir"));
  const QString odd = File(QStringLiteral("%E%dir/x%U%.pas"));
  const struct {
    QString record;
    bool opens;
  } cases[] = {
      {QStringLiteral("W0)0)600)400)2)%E%") + odd, true},
      {QStringLiteral("%E%") + odd, true}, // no state at all
      {QStringLiteral("W0)0)600)400)2)%E%") + Path(QStringLiteral("gone.pas")), false},
      {QStringLiteral("W0)0)600)400)2)%G%") + odd, false}, // a known tag of no kind
      // run parameters are free text, also when they hold a tag
      {QStringLiteral("W0)0)600)400)0)Prun %U% 50%Q%%P%O0T1)X1)Y1))%E%") + odd, true},
      {QStringLiteral("W0)0)600)400)2)") + odd.left(odd.indexOf(QLatin1String("%E%"))) + QStringLiteral("x.pas"),
       false}, // no tag before the path
  };
  for (const auto &c : cases) {
    java->OpenFileWithState(c.record);
    // Each row closes what it opened, so the count is 1 or 0 and never a sum over rows.
    EXPECT_EQ(java->TDIEditFormCount(), c.opens ? 1 : 0) << c.record.toStdString();
    // In the row with run parameters the text between P and %P% has to come back whole, with the
    // tags %U% and %Q% inside it unread.
    if (c.record.contains(QLatin1String("%P%")) && Active()) {
      EXPECT_EQ(Active()->Parameter, QStringLiteral("run %U% 50%Q%"));
    }
    if (TFFormular *f = java->getActiveForm())
      f->Close();
  }
}

// A kind the main window has never heard of: opening by extension, window records and the file
// history reach it through its registration alone, and its open document comes to the front.
TEST_F(DocumentFilesTest, OpeningRecordsAndTheHistoryReachAKindThroughItsRegistration) {
  constexpr int TagFake = 90;
  QStringList calls; // "path|state" of each factory call
  TDocumentKind kind;
  kind.Tag = TagFake;
  kind.FormType = QStringLiteral("%Z%");
  kind.Extensions = {QStringLiteral(".zzz")};
  // Each call is noted with its path and state, which shows both how often the main window asked
  // for a window and what it handed over.
  kind.Factory = [this, &calls](const QString &path, const QString &state) -> TFFormular * {
    calls << path + u'|' + state;
    return AddDoc(path, TagFake, QStringLiteral("%Z%"));
  };
  DocumentKinds().Register(kind);
  // The registered kinds outlive this test, while the factory refers to the local list of calls.
  // The destructor brings back the regular kinds even when an ASSERT leaves the test early.
  struct Restore {
    ~Restore() {
      DocumentKinds().Clear();
      RegisterDocumentKinds();
    }
  } restore;
  const QString z = File(QStringLiteral("a.ZZZ"));
  const auto closeAll = [this] {
    // Each pass closes the active document and asks for the next, until none is left.
    while (TFFormular *f = java->getActiveForm())
      f->Close();
    QApplication::processEvents();
  };

  EXPECT_TRUE(java->Open(z));  // the extension without regard to case
  EXPECT_FALSE(java->Open(z)); // open already: to the front, no second window
  // Opening by name passes an empty state, so nothing follows the separator. The second Open added
  // no call.
  EXPECT_EQ(calls, QStringList{z + u'|'});
  ASSERT_NE(java->getActiveForm(), nullptr);
  EXPECT_EQ(java->getActiveForm()->FormTag, TagFake);
  closeAll();

  const QString state = QStringLiteral("W0)0)600)400)2)");
  java->OpenFileWithState(state + QStringLiteral("%Z%") + z);
  java->OpenFileWithState(state + QStringLiteral("%Z%") + z); // the current record of an open one
  java->OpenFileWithState(state + QStringLiteral("%Z%") + Path(QStringLiteral("gone.zzz")));
  // Of the three records only the first reaches the factory: the second names an open document,
  // the third a missing file. With the call from Open that makes two.
  EXPECT_EQ(calls.size(), 2);
  EXPECT_EQ(calls.value(1), z + u'|' + state);
  closeAll();

  java->RearrangeFileHistory(z);
  // The history's first entry is the path just added, and triggering it goes through the same
  // factory.
  java->Menus.MIReopen->actions().first()->trigger();
  EXPECT_EQ(calls.size(), 3);
  EXPECT_EQ(java->TDIFormsList.size(), 1);
  closeAll();

  // Every other file still opens in the source editor.
  EXPECT_TRUE(java->Open(File(QStringLiteral("notes.qqq"))));
  // Active() is not null only for a source editor, so this also tells which kind of window opened.
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(calls.size(), 3);
}

TEST_F(DocumentFilesTest, UnsavedDiagramRecordPointsIntoTheTemporaryFolder) {
  // getFilename supplies a default name, so the document counts as not yet saved and is offered a
  // Save As while the records are built.
  TFakeDoc *uml = AddDoc(java->getFilename(QStringLiteral(".uml")), TagUML, QStringLiteral("%U%"));
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(QString()); // its Save As is offered and cancelled; it holds no changes
  const Workspace::Records r = Workspace::BuildWindowRecords(java);
  ASSERT_FALSE(r.Cancelled);
  ASSERT_EQ(r.List.size(), 1);
  // The listed record names the temporary folder, while CurrentRecord still carries the document's
  // own path.
  EXPECT_EQ(r.List[0].Path, config->TempDir + QStringLiteral("Datei1.uml"));
  EXPECT_EQ(r.CurrentRecord.Path, uml->Pathname);
  EXPECT_TRUE(r.List[0].StateAndTag.endsWith(QStringLiteral("%U%")));
  ExpectNoProblems(dialogs);
}

TEST_F(DocumentFilesTest, TheMainWindowsPlaceIsStoredAtExit) {
  java->showNormal();
  java->setGeometry(50, 60, 900, 650);
  QApplication::processEvents();
  // Read back after the events have run, because the window system may not grant exactly the
  // bounds asked for.
  const QRect normal = java->geometry();
  java->showMaximized();
  QApplication::processEvents();
  // Without a real difference between the two sizes the checks below could not tell which one was
  // stored.
  ASSERT_NE(java->geometry(), normal);
  java->Menus.MainToolBar->hide();
  ASSERT_TRUE(java->close());
  EXPECT_EQ(Stored("Program", QStringLiteral("WindowState")), QStringLiteral("2"));
  // a maximized window keeps the bounds it returns to
  EXPECT_EQ(StoredInt("Program", "Width"), normal.width());
  EXPECT_EQ(StoredInt("Program", "Height"), normal.height());
  EXPECT_EQ(StoredInt("Program", "Left"), normal.left());
  EXPECT_FALSE(config->ReadBoolU(QStringLiteral("Program"), QStringLiteral("Toolbar"), true));
  // Without documents the record section is still written: a count of 0 and an empty Current, not
  // missing keys.
  EXPECT_EQ(StoredInt("Window", "Wins"), 0);
  EXPECT_EQ(Stored("Window", QStringLiteral("Current")), QString());
}

// --- shutdown ---

// Quitting with a changed new document asks Save / Discard / Cancel as for any changed file:
// "Abbrechen" keeps the program (without a further message), "Nein" ends it without writing
// anything, and "Ja" offers the Save As, whose cancelling does not stop the end either.
TEST_F(DocumentFilesTest, QuittingWithAChangedNewDocumentAsksSaveDiscardOrCancel) {
  // Makes a new document and sets the modified mark itself, so that closing has something to ask
  // about.
  const auto changedNewDocument = [&] {
    java->MINewClick(1);
    TFEditForm *e = Active();
    e->Editor->setText(QStringLiteral("program p;\n"));
    e->setModified(true);
    return e;
  };
  TFEditForm *e = changedNewDocument();
  ScriptedDialogs dialogs;
  // The answer has to be queued before close() runs, since the question comes up inside that call.
  dialogs.AnswerMessage(mrCancel);
  EXPECT_FALSE(java->close());
  // After a cancelled close the program runs on, so the closing flag and the menu update counter
  // have to be back at their resting values.
  EXPECT_FALSE(java->IsClosing());
  EXPECT_EQ(java->TDIFormsList.size(), 1);
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(java->Menus.UpdateMenuItemsCount, 0);
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
  EXPECT_TRUE(dialogs.questions[0].text.startsWith(e->Pathname + QStringLiteral(" ist neu und nicht gespeichert.")))
      << dialogs.questions[0].text.toStdString();
  // Copied because the document no longer exists once the second close has gone through.
  const QString name = e->Pathname;
  dialogs.AnswerMessage(mrNo);
  EXPECT_TRUE(java->close());
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(name));
  ExpectNoProblems(dialogs);

  Restart();
  e = changedNewDocument();
  dialogs.AnswerMessage(mrYes).AnswerSave(QString());
  EXPECT_TRUE(java->close());
  // The same dialogs object is used across the restart: one question for the cancel, one for the
  // no, and two here for the yes and its Save As, which is therefore at index 3.
  EXPECT_EQ(dialogs.questions.size(), 4);
  EXPECT_EQ(dialogs.questions[3].kind, ScriptedDialogs::Kind::Save);
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  ExpectNoProblems(dialogs);
}

// A document of a default name that is a file on disk (opened, or saved under that name) is the
// user's file: saving writes it without a Save As, closing it asks nothing new.
TEST_F(DocumentFilesTest, AFileOnDiskWithADefaultNameIsSavedAsItIs) {
  const QString path = File(QStringLiteral("Datei1.pas"), "program p;\n");
  ASSERT_TRUE(java->Open(path));
  TFEditForm *e = Active();
  ASSERT_TRUE(e);
  // The name matches the generated pattern, but the file was loaded from disk, and that decides.
  EXPECT_FALSE(e->DefaultFilename());
  e->Editor->setText(QStringLiteral("program q;\n"));
  e->setModified(true);
  ScriptedDialogs dialogs;
  // No answers are queued in this test, so the empty list of questions at the end shows that
  // neither saving nor closing asked.
  java->MISaveClick();
  EXPECT_EQ(ReadAll(path), QByteArray("program q;\n"));
  EXPECT_FALSE(e->Modified());
  e->Editor->setText(QStringLiteral("program r;\n"));
  e->setModified(true);
  // Closing the changed file writes it first, so the last text is on disk although no save was
  // called.
  java->MICloseClick();
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  EXPECT_EQ(ReadAll(path), QByteArray("program r;\n"));
  EXPECT_TRUE(dialogs.questions.isEmpty());
  ExpectNoProblems(dialogs);
}

// Closing the tab of a new document with typed text: "Ja" and then cancelling its Save As keeps
// it open with the text; the next close asks again.
TEST_F(DocumentFilesTest, CancellingTheSaveAsOfAChangedNewDocumentKeepsItsTab) {
  java->MINewClick(1);
  TFEditForm *e = Active();
  ASSERT_NE(e, nullptr);
  // Becomes null when the window is destroyed, so its survival can be checked without touching a
  // deleted object.
  const QPointer<TFEditForm> watch(e);
  e->Editor->setText(QStringLiteral("program p;\n"));
  e->setModified(true);
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes).AnswerSave(QString());
  java->MICloseClick();
  // A deleteLater takes effect here. Without it, a window already scheduled for deletion would
  // still look alive and the check below would prove nothing.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(watch.isNull());
  EXPECT_EQ(java->TDIFormsList.size(), 1);
  EXPECT_EQ(e->Editor->text(), QStringLiteral("program p;\n"));
  EXPECT_TRUE(e->Modified());
  const QString target = Path(QStringLiteral("p.pas"));
  dialogs.AnswerMessage(mrYes).AnswerSave(target);
  java->MICloseClick();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(watch.isNull());
  // Two closes with two questions each: the message and the Save As.
  EXPECT_EQ(dialogs.questions.size(), 4);
  EXPECT_EQ(ReadAll(target), QByteArray("program p;\n"));
  ExpectNoProblems(dialogs);
}

TEST_F(DocumentFilesTest, TheActiveDocumentStaysCurrentWhenALaterNewDocumentIsSavedAtShutdown) {
  const QString a = File(QStringLiteral("a.pas"));
  java->Open(a);
  java->MINewClick(1);
  Active()->Editor->setText(QStringLiteral("program p;\n"));
  Active()->setModified(true);
  // a is in front when the quit begins. Saving the other document brings that one forward
  // meanwhile, but Current still has to name a, the first record.
  java->WechsleZumFenster(a);
  ScriptedDialogs dialogs;
  const QString target = Path(QStringLiteral("p.pas"));
  dialogs.AnswerMessage(mrYes).AnswerSave(target); // its Save As brings the new document to the front
  ASSERT_TRUE(java->close());
  EXPECT_TRUE(Stored("Window", QStringLiteral("Win2")).endsWith(QStringLiteral("%E%") + target));
  EXPECT_EQ(Stored("Window", QStringLiteral("Current")), Stored("Window", QStringLiteral("Win1")));
  Restart();
  ASSERT_NE(Active(), nullptr);
  EXPECT_EQ(Active()->Pathname, a);
  ExpectNoProblems(dialogs);
}

TEST_F(DocumentFilesTest, AnUnchangedNewDocumentDoesNotStopTheShutdown) {
  java->MINewClick(1);
  ScriptedDialogs dialogs;
  // No text was typed, so the message with Save / Discard / Cancel is left out and the Save As is
  // the one question; cancelling it does not hold up the end.
  dialogs.AnswerSave(QString());
  EXPECT_TRUE(java->close());
  EXPECT_EQ(dialogs.questions.size(), 1);
  EXPECT_TRUE(java->TDIFormsList.isEmpty());
  ExpectNoProblems(dialogs);
}

// --- default names and saving ---

TEST_F(DocumentFilesTest, DefaultNamesSkipOpenDocumentsAndFilesOnDisk) {
  // Occupies the first .pas number on disk, so the new documents get 2 and 3. Numbers are counted
  // for each extension, which leaves 1 free for the HTML file.
  File(QStringLiteral("Datei1.pas"), "keep\n");
  java->MINewClick(1);
  java->MINewClick(1);
  java->MINewClick(3);
  EXPECT_EQ(TabPaths(), (QStringList{Path(QStringLiteral("Datei2.pas")), Path(QStringLiteral("Datei3.pas")),
                                     Path(QStringLiteral("Datei1.html"))}));
  // Closing the unsaved Datei2.pas frees its number. The lowest free one is handed out again,
  // although Datei3.pas is still open.
  java->TDIFormsList[0]->Close();
  EXPECT_EQ(java->getFilename(QStringLiteral(".pas")), Path(QStringLiteral("Datei2.pas")));
  EXPECT_EQ(java->getFilename(QStringLiteral(".txt")), Path(QStringLiteral("Datei1.txt")));
}

TEST_F(DocumentFilesTest, AcceptedDefaultNameAsksBeforeWritingOverAFileThatAppeared) {
  // With this option a save goes straight to the default name instead of through the Save As.
  config->AcceptDefaultname = true;
  java->MINewClick(1);
  TFEditForm *e = Active();
  e->Editor->setText(QStringLiteral("new\n"));
  const QString name = e->Pathname;
  // The file appears after the name was given out, when the check for names in use is already
  // past.
  File(QFileInfo(name).fileName(), "someone else's\n");
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrNo);
  java->MISaveClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].text, name + QStringLiteral(" existiert schon. Überschreiben?"));
  EXPECT_EQ(ReadAll(name), QByteArray("someone else's\n"));
  // Refusing leaves both sides alone: the file keeps its text and the document stays modified.
  EXPECT_TRUE(e->Modified());
  // Once the document wrote its file, saving it again asks nothing.
  dialogs.AnswerMessage(mrYes);
  java->MISaveClick();
  java->MISaveClick();
  // One question for the refusal and one for the yes; the third save adds none, as the file now
  // belongs to the document.
  EXPECT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(ReadAll(name), QByteArray("new\n"));
  ExpectNoProblems(dialogs);
}

TEST_F(DocumentFilesTest, SaveAndSaveAllBackUpOnlyWhenBackupsAreOn) {
  for (const bool backups : {true, false}) {
    config->BAKDateienAnlegen = backups;
    const QString a = File(QStringLiteral("a.pas"), "old a\n"), b = File(QStringLiteral("b.pas"), "old b\n");
    // The backup's name replaces the first letter of the extension by a tilde: a.pas becomes
    // a.~as.
    const QString backupA = Path(QStringLiteral("a.~as")), backupB = Path(QStringLiteral("b.~as"));
    // Backups from the first pass would otherwise still be there in the second, which expects
    // none.
    QFile::remove(backupA);
    QFile::remove(backupB);
    java->Open(a);
    TFEditForm *ea = Active();
    java->Open(b);
    TFEditForm *eb = Active();
    ea->Editor->setText(QStringLiteral("new a\n"));
    eb->Editor->setText(QStringLiteral("new b\n"));
    java->MISaveClick(); // the active one, b
    EXPECT_EQ(ReadAll(b), QByteArray("new b\n"));
    // Save writes the active document only; a keeps its old content until Save All.
    EXPECT_EQ(ReadAll(a), QByteArray("old a\n"));
    EXPECT_EQ(QFileInfo::exists(backupB), backups);
    java->MISaveAllClick();
    EXPECT_EQ(ReadAll(a), QByteArray("new a\n"));
    EXPECT_EQ(QFileInfo::exists(backupA), backups);
    if (backups) {
      // The backup holds what was on disk before the save, not the new text.
      EXPECT_EQ(ReadAll(backupA), QByteArray("old a\n"));
    }
    EXPECT_FALSE(ea->Modified());
    // With no changed document left, the menu item and the button are both off.
    EXPECT_FALSE(java->Menus.MISave->isEnabled());
    EXPECT_FALSE(java->Menus.TBSave->isEnabled());
    ea->Close();
    eb->Close();
  }
}

TEST_F(DocumentFilesTest, SaveAsChecksTheChosenName) {
  const QString closed = File(QStringLiteral("closed.pas"), "old\n");
  const QString ro = File(QStringLiteral("ro.pas"), "ro\n");
  QFile::setPermissions(ro, QFile::ReadOwner);
  File(QStringLiteral("form.pas"));
  // The form file that goes with form.pas is write-protected, and that alone blocks the name
  // although form.pas itself could be written.
  const QString jfm = File(QStringLiteral("form.jfm"));
  QFile::setPermissions(jfm, QFile::ReadOwner);
  const QString open = File(QStringLiteral("open.pas"));
  java->Open(open);
  // Each row is one name chosen in the dialog. Refused names leave nothing saved, an existing file
  // depends on the answer, and in the last row the blank is dropped and the extension added: "my
  // class" becomes myclass.pas.
  const struct {
    QString chosen;
    int answer;      // to the message box that follows; 0 for none
    QString message; // empty: no message
    QString savedAs; // empty: nothing saved
  } cases[] = {
      {Path(QStringLiteral("1abc.pas")), mrOk, QStringLiteral("Ungültiger Klassenname: 1abc"), {}},
      {Path(QStringLiteral("-x.pas")), mrOk, QStringLiteral("Ungültiger Klassenname: -x"), {}},
      {Path(QStringLiteral(" .pas")), mrOk, QStringLiteral("Ungültiger Klassenname: "), {}}, // no name
      {open, mrOk, open + QStringLiteral(" schon geöffnet!"), {}},
      {ro, mrOk, ro + QStringLiteral(" schreibgeschützt"), {}},
      {Path(QStringLiteral("form.pas")), mrOk, jfm + QStringLiteral(" schreibgeschützt"), {}},
      {closed, mrNo, closed + QStringLiteral(" existiert schon. Überschreiben?"), {}},
      {closed, mrYes, closed + QStringLiteral(" existiert schon. Überschreiben?"), closed},
      {Path(QStringLiteral("my class")), 0, {}, Path(QStringLiteral("myclass.pas"))},
  };
  for (const auto &c : cases) {
    java->MINewClick(1);
    TFEditForm *e = Active();
    e->Editor->setText(QStringLiteral("text\n"));
    ScriptedDialogs dialogs;
    dialogs.AnswerSave(c.chosen);
    if (c.answer)
      dialogs.AnswerMessage(c.answer);
    java->MISaveAsClick();
    // The Save As dialog is one question and a message, where the row expects one, the second.
    ASSERT_EQ(dialogs.questions.size(), c.message.isEmpty() ? 1 : 2) << c.chosen.toStdString();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(dialogs.questions[1].text, c.message);
    }
    if (c.savedAs.isEmpty()) {
      // A refused name must not stick: the document still counts as having its default name.
      EXPECT_TRUE(e->DefaultFilename()) << c.chosen.toStdString();
    } else {
      EXPECT_EQ(e->Pathname, c.savedAs);
      EXPECT_EQ(ReadAll(c.savedAs), QByteArray("text\n"));
      // A successful Save As puts the new path at the top of the file history.
      EXPECT_EQ(java->HistoryFiles().value(0), c.savedAs);
    }
    ExpectNoProblems(dialogs);
    // The mark is cleared so that closing asks nothing and the next row starts without open
    // leftovers.
    e->setModified(false);
    e->Close();
  }
  EXPECT_EQ(ReadAll(ro), QByteArray("ro\n"));
}

TEST_F(DocumentFilesTest, SaveAsUnderTheLoadedNameAsksNothingAndTakesTheChosenEncoding) {
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  java->Open(a);
  TFEditForm *e = Active();
  // A character outside ASCII and two line ends, so that both halves of the chosen encoding show
  // in the bytes.
  e->Editor->setText(QStringLiteral("ä\nb\n"));
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(a, 1, QStringLiteral("UTF-16/Unix"));
  java->MISaveAsClick();
  // Only the dialog itself: writing over the file the document was loaded from is not asked about,
  // although it exists.
  ASSERT_EQ(dialogs.questions.size(), 1);
  const FileDialogRequest &r = dialogs.questions[0].request;
  EXPECT_EQ(r.title, QStringLiteral("Speichern unter"));
  // the file's own line break; ASCII alone reads as UTF-8, the encoding of new files
  EXPECT_EQ(r.choice, QStringLiteral("UTF-8/Unix"));
  EXPECT_EQ(r.choices, TExtOpenDialog::Encodings());
  EXPECT_EQ(r.choiceLabel, QStringLiteral("Kodierung:"));
  EXPECT_EQ(r.initialDir, files.path());
  // The mark FF FE, then each character as two bytes, low byte first, with single line feeds. The
  // length is given because the literal contains zero bytes, which would otherwise end it.
  EXPECT_EQ(ReadAll(a), QByteArray("\xff\xfe\xe4\0\n\0b\0\n\0", 10));
  EXPECT_EQ(e->Document->Encoding, QStringLiteral("UTF-16"));
  ExpectNoProblems(dialogs);
}

// The Save As of a file with a byte-order mark starts on "UTF-8 BOM", and every entry of the
// list, chosen, is what the window then shows and the next Save As starts on.
TEST_F(DocumentFilesTest, SaveAsOffersUtf8WithAndWithoutTheByteOrderMark) {
  // The first three bytes are the UTF-8 byte-order mark, the next two one letter.
  const QString a = File(QStringLiteral("a.pas"), "\xEF\xBB\xBF\xC3\xA4\n");
  java->Open(a);
  TFEditForm *e = Active();
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(a, 1, QStringLiteral("UTF-8/Unix"));
  java->MISaveAsClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].request.choice, QStringLiteral("UTF-8 BOM/Unix"));
  EXPECT_TRUE(dialogs.questions[0].request.choices.contains(QStringLiteral("UTF-8/Unix")));
  // Choosing the entry without a mark drops the three leading bytes and leaves the letter's own
  // two unchanged.
  EXPECT_EQ(ReadAll(a), QByteArray("\xC3\xA4\n"));
  for (const QString &choice : TExtOpenDialog::Encodings()) {
    e->SetEncoding(choice);
    EXPECT_EQ(e->StatusText(3), u' ' + choice + u' ');
    // An empty name cancels the dialog, so only its preset is looked at and the file is not
    // written again in each round.
    dialogs.AnswerSave(QString());
    java->MISaveAsClick();
    EXPECT_EQ(dialogs.questions.last().request.choice, choice);
  }
  ExpectNoProblems(dialogs);
}

// A Save As into a folder without write rights reports why, and the document stays what it was:
// its name, path, tab, caption, encoding and modified mark; nothing joins the file history.
TEST_F(DocumentFilesTest, AFailedSaveAsKeepsTheNameAndTheModifiedMark) {
  const QString a = File(QStringLiteral("a.pas"), "a\n");
  java->Open(a);
  TFEditForm *e = Active();
  e->Editor->setText(QStringLiteral("changed\n"));
  const QString encoding = e->Document->Encoding;
  const QString locked = Path(QStringLiteral("locked"));
  QDir().mkpath(locked);
  // The folder can still be entered and listed, but no file can be created in it, so the name
  // passes and the writing itself fails.
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  // Captions and history are taken before the attempt, since the Save As must leave them as they
  // were.
  const QString caption = e->windowTitle(), title = java->windowTitle();
  const QStringList history = java->HistoryFiles();
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(locked + QStringLiteral("/b.pas"), 1, QStringLiteral("UTF-16/Dos")).AnswerMessage(mrOk);
  java->MISaveAsClick();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_TRUE(dialogs.questions[1].text.contains(QStringLiteral("b.pas"))) << dialogs.questions[1].text.toStdString();
  EXPECT_EQ(e->Pathname, a);
  EXPECT_TRUE(e->Modified());
  EXPECT_EQ(TabPaths(), QStringList{a});
  EXPECT_EQ(e->windowTitle(), caption);
  EXPECT_EQ(java->windowTitle(), title);
  // The encoding chosen in the dialog is given up together with the name.
  EXPECT_EQ(e->Document->Encoding, encoding);
  EXPECT_EQ(java->HistoryFiles(), history);
  EXPECT_FALSE(QFile::exists(locked + QStringLiteral("/b.pas")));
  EXPECT_EQ(ReadAll(a), QByteArray("a\n"));
  // The right to write is handed back so that the temporary folder can be cleared away afterwards.
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A unit proposes the name its heading gives, with its own extension; the filter lists every
// Pascal extension and a name typed without one keeps the file's.
TEST_F(DocumentFilesTest, SaveAsOfAUnitProposesItsOwnNameAndKeepsItsExtension) {
  const QString fgl = File(QStringLiteral("fgl.pp"),
                           "unit fgl;\ninterface\ntype\n  EListError = class(Exception) end;\n  TFPSList = class\n"
                           "  end;\nimplementation\nend.\n");
  java->Open(fgl);
  TFEditForm *e = Active();
  e->Editor->setText(e->Editor->text() + QStringLiteral("\n"));
  ScriptedDialogs dialogs;
  // Typed without an extension, so the document's own .pp is added, although .pas would be an
  // equally valid Pascal extension.
  dialogs.AnswerSave(Path(QStringLiteral("other")));
  java->MISaveAsClick();
  ASSERT_GE(dialogs.questions.size(), 1);
  const FileDialogRequest &r = dialogs.questions[0].request;
  EXPECT_EQ(r.fileName, fgl);
  // The file's own extension comes first in the filter, ahead of .pas.
  EXPECT_TRUE(
      r.filter.startsWith(QStringLiteral("Pascal (*.pp;*.pas;*.lpr;*.dpr;*.inc)|*.pp;*.pas;*.lpr;*.dpr;*.inc|")))
      << r.filter.toStdString();
  EXPECT_EQ(r.filterIndex, 1);
  EXPECT_EQ(e->Pathname, Path(QStringLiteral("other.pp")));
  EXPECT_TRUE(QFile::exists(Path(QStringLiteral("other.pp"))));
  // the export proposes the unit's name too
  dialogs.AnswerSave(QString());
  java->MIExportClick();
  ASSERT_GE(dialogs.questions.size(), 2);
  // By now the file is called other.pp, yet the export still proposes fgl: the name comes from the
  // unit's heading and carries no extension.
  EXPECT_EQ(dialogs.questions.last().request.fileName, Path(QStringLiteral("fgl")));
  // a program names itself too
  java->Open(File(QStringLiteral("Datei7.lpr"), "program Hello;\nbegin\nend.\n"));
  dialogs.AnswerSave(QString());
  java->MISaveAsClick();
  // The heading wins over the file name, and the extension is kept: Datei7.lpr is offered as
  // Hello.lpr.
  EXPECT_EQ(dialogs.questions.last().request.fileName, Path(QStringLiteral("Hello.lpr")));
}

TEST_F(DocumentFilesTest, DiagramSaveAsRefusesOpenNamesAndRenamesTheDocument) {
  TFakeDoc *uml = AddDoc(java->getFilename(QStringLiteral(".uml")), TagUML, QStringLiteral("%U%"));
  ScriptedDialogs dialogs;
  // The diagram's own name counts as open as well, so choosing it is refused, unlike a source file
  // saved under its loaded name.
  dialogs.AnswerSave(uml->Pathname).AnswerMessage(mrOk);
  java->MISaveAsClick();
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[1].text, uml->Pathname + QStringLiteral(" schon geöffnet!"));
  EXPECT_EQ(uml->saves, 0);
  dialogs.AnswerSave(Path(QStringLiteral("Model")));
  // The refused attempt left the default name in place, so this save opens the dialog again.
  java->DoSave(uml, false); // a default name goes through the Save As
  EXPECT_EQ(uml->Pathname, Path(QStringLiteral("Model.uml")));
  EXPECT_EQ(uml->saves, 1);
  EXPECT_TRUE(uml->lastBackup);
  EXPECT_EQ(TabPaths(), QStringList{Path(QStringLiteral("Model.uml"))});
  EXPECT_EQ(java->HistoryFiles().value(0), Path(QStringLiteral("Model.uml")));
  EXPECT_EQ(java->windowTitle(), QStringLiteral("Velmora - ") + Path(QStringLiteral("Model.uml")));
  ExpectNoProblems(dialogs);
}

// --- file history ---

TEST_F(DocumentFilesTest, HistoryKeepsWholePathsMostRecentFirstUpToItsMaximum) {
  QStringList paths;
  // One file more than the maximum of ten, so the last addition has to push one out.
  for (int i = 1; i <= 11; ++i)
    paths << File(QStringLiteral("f%1.pas").arg(i));
  for (const QString &p : paths)
    java->RearrangeFileHistory(p);
  QStringList expected;
  // Newest first: index 10 is f11.pas, and the loop ends at index 1, f2.pas. Index 0, the first
  // file added, has dropped out.
  for (int i = 10; i >= 1; --i)
    expected << paths[i];
  EXPECT_EQ(java->HistoryFiles(), expected); // the oldest dropped
  EXPECT_EQ(StoredInt("History", "Files"), 10);
  java->RearrangeFileHistory(paths[5]); // moves to the top, no duplicate
  EXPECT_EQ(java->HistoryFiles().mid(0, 2), (QStringList{paths[5], paths[10]}));
  EXPECT_EQ(java->HistoryFiles().count(paths[5]), 1);
  // The entries below the moved one are renumbered: f11.pas was first and is now second.
  EXPECT_EQ(java->Menus.MIReopen->actions().value(1)->text(), QStringLiteral("&2 ") + paths[10]);
  EXPECT_EQ(Stored("History", QStringLiteral("File1")), paths[5]);
}

TEST_F(DocumentFilesTest, AddingAFileRemovesOneItemAtMostWhenTheHistoryIsOverItsMaximum) {
  // A longer history read at start shrinks by no more than the item the new file pushes out.
  const struct {
    // With 12 stored and a maximum of 10, one is added and one removed, so 12 remain. With 3 the
    // list has room and grows to 4. With a maximum of 0 an empty history stays empty, while two
    // entries stay two.
    int stored, max, expected;
  } cases[] = {{12, 10, 12}, {10, 10, 10}, {3, 10, 4}, {0, 0, 0}, {2, 0, 2}, {1, 1, 1}};
  for (const auto &c : cases) {
    config->WriteIntegerU(QStringLiteral("Options"), QStringLiteral("MaxFileHistory"), c.max);
    config->WriteIntegerU(QStringLiteral("History"), QStringLiteral("Files"), c.stored);
    // The files have to exist, because reading the history leaves out paths that are gone.
    for (int i = 1; i <= c.stored; ++i)
      config->WriteStringU(QStringLiteral("History"), QStringLiteral("File%1").arg(i),
                           File(QStringLiteral("h%1.pas").arg(i)));
    java->ReadHistory();
    ASSERT_EQ(java->HistoryFiles().size(), c.stored);
    const QString added = File(QStringLiteral("new.pas"));
    java->RearrangeFileHistory(added);
    EXPECT_EQ(java->HistoryFiles().size(), c.expected) << c.stored << " " << c.max;
    EXPECT_EQ(StoredInt("History", "Files"), c.expected) << c.stored << " " << c.max;
    // An empty history has no first entry to compare.
    if (c.expected > 0) {
      EXPECT_EQ(java->HistoryFiles().value(0), added) << c.stored << " " << c.max;
    }
  }
}

TEST_F(DocumentFilesTest, HistoryReadsEveryStoredFileThatStillExistsAndReopensPathsWithAmpersand) {
  const QString amp = File(QStringLiteral("R&D.pas"));
  config->WriteIntegerU(QStringLiteral("History"), QStringLiteral("Files"), 13);
  for (int i = 1; i <= 12; ++i)
    config->WriteStringU(QStringLiteral("History"), QStringLiteral("File%1").arg(i),
                         File(QStringLiteral("h%1.pas").arg(i)));
  // Overwrites the fourth of the twelve entries with a missing path, which leaves eleven files and
  // the thirteenth with the ampersand.
  config->WriteStringU(QStringLiteral("History"), QStringLiteral("File4"), Path(QStringLiteral("gone.pas")));
  config->WriteStringU(QStringLiteral("History"), QStringLiteral("File13"), amp);
  java->ReadHistory();
  EXPECT_EQ(java->HistoryFiles().size(), 12); // the maximum applies only when a file is added
  EXPECT_FALSE(java->HistoryFiles().contains(Path(QStringLiteral("gone.pas"))));
  EXPECT_EQ(StoredInt("History", "Files"), 12);
  // Reading also writes the shortened list back: h5.pas moves up into the gap at number 4.
  EXPECT_EQ(Stored("History", QStringLiteral("File4")), Path(QStringLiteral("h5.pas")));
  QAction *last = java->Menus.MIReopen->actions().last();
  // An ampersand marks the shortcut letter in a menu text, so one that belongs to the path is
  // doubled.
  EXPECT_EQ(last->text(), QStringLiteral("&12 ") + QString(amp).replace(u'&', QLatin1String("&&")));
  last->trigger();
  ASSERT_NE(Active(), nullptr);
  // The doubled ampersand must not reach the path that is opened.
  EXPECT_EQ(Active()->Pathname, amp);
  EXPECT_EQ(java->HistoryFiles().value(0), amp);
}

// --- export ---

TEST_F(DocumentFilesTest, ExportWritesRtfAndHtmlWhoseTextIsTheSource) {
  // Holds what each format has to escape: braces and a backslash for RTF, angle brackets, an
  // ampersand and quotes for HTML, and for both a tab and a letter outside ASCII.
  const QByteArray source = "program Test;\n{ braces } // caf\xc3\xa9 \\ <tag> & \"q\"\nbegin\n\twriteln('x');\nend.\n";
  const QString test = File(QStringLiteral("Test.pas"), source);
  java->Open(test);
  // The decoders give line feeds only, so the editor's text is brought to the same form before
  // comparing.
  const QString text = Active()->Editor->Text().replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(Path(QStringLiteral("Test")), 2); // the HTML filter, no extension typed
  java->MIExportClick();
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].request.fileName, Path(QStringLiteral("Test")));
  EXPECT_EQ(dialogs.questions[0].request.title, QStringLiteral("Exportieren nach"));
  const QString html = QString::fromUtf8(ReadAll(Path(QStringLiteral("Test.html"))));
  EXPECT_EQ(PreText(html), text);
  // The keyword stands in a span of its own, so the export carries the highlighting and not just
  // the text.
  EXPECT_TRUE(html.contains(QStringLiteral("\">begin</span>"))) << html.toStdString();

  dialogs.AnswerSave(Path(QStringLiteral("Test")), 1);
  java->MIExportClick();
  const QByteArray rtf = ReadAll(Path(QStringLiteral("Test.rtf")));
  ASSERT_TRUE(rtf.startsWith("{\\rtf1"));
  EXPECT_EQ(RtfToText(rtf), text);
  // Cuts out the colour table, from its opening up to the next closing brace.
  const QByteArray colors =
      rtf.mid(rtf.indexOf("{\\colortbl"), rtf.indexOf('}', rtf.indexOf("{\\colortbl")) - rtf.indexOf("{\\colortbl"));
  EXPECT_GE(colors.count("\\red"), 2) << colors.toStdString(); // keywords stand out

  // An existing file is only written over after a yes.
  dialogs.AnswerSave(Path(QStringLiteral("Test.rtf")), 1).AnswerMessage(mrNo);
  QFile::remove(Path(QStringLiteral("Test.html")));
  java->MIExportClick();
  // After the no, the earlier export is still there byte for byte.
  EXPECT_EQ(ReadAll(Path(QStringLiteral("Test.rtf"))), rtf);
  ExpectNoProblems(dialogs);
}

// An editor font this system lacks is drawn in a substitute; the exports name the substitute, the
// family a reader of the file sees on the screen here.
TEST_F(DocumentFilesTest, ExportsNameTheFontTheEditorDrawsWith) {
  java->Open(File(QStringLiteral("f.pas"), "program f;\nbegin\nend.\n"));
  TFEditForm *e = Active();
  e->SetFont(QFont(QStringLiteral("No Such Family Here"), 12));
  // QFontInfo reports the family really used for drawing, where the font itself would only repeat
  // the name asked for.
  const QString inUse = QFontInfo(e->GetFont()).family();
  // If a font of that name existed, the test could not tell the wanted family from the substitute.
  ASSERT_NE(inUse, QStringLiteral("No Such Family Here"));
  ScriptedDialogs dialogs;
  dialogs.AnswerSave(Path(QStringLiteral("f")), 1);
  java->MIExportClick();
  const QByteArray rtf = ReadAll(Path(QStringLiteral("f.rtf")));
  const int table = int(rtf.indexOf("{\\fonttbl"));
  ASSERT_GE(table, 0);
  // The font table up to its first closing brace; the name is looked for here only, not in the
  // document's text.
  const QByteArray fonts = rtf.mid(table, rtf.indexOf('}', table) - table);
  // The semicolon ends a font entry, so the family has to be there with its complete ending.
  EXPECT_TRUE(fonts.contains(inUse.toUtf8() + ';')) << fonts.toStdString();
  EXPECT_FALSE(fonts.contains("No Such Family")) << fonts.toStdString();
  dialogs.AnswerSave(Path(QStringLiteral("f")), 2);
  java->MIExportClick();
  const QString html = QString::fromUtf8(ReadAll(Path(QStringLiteral("f.html"))));
  EXPECT_TRUE(html.contains(QStringLiteral("font-family:'%1'").arg(inUse))) << html.toStdString();
  ExpectNoProblems(dialogs);
}

TEST_F(DocumentFilesTest, CopiesGoToTheClipboardInTheirFormats) {
  QByteArray source;
  // Twelve lines, so that the line numbers need two digits and the first must be padded to 01.
  for (int i = 1; i <= 12; ++i)
    source += "writeln(" + QByteArray::number(i) + ");\n";
  java->Open(File(QStringLiteral("n.pas"), source));
  TFEditForm *e = Active();
  e->Editor->selectAll();
  QClipboard *cb = QApplication::clipboard();

  java->CopySpecial(e, QStringLiteral("HTML"));
  ASSERT_TRUE(cb->mimeData()->hasHtml());
  EXPECT_EQ(PreText(cb->mimeData()->html()), QString::fromLatin1(source));
  // The plain selection travels along with the HTML for programs that paste text.
  EXPECT_EQ(cb->text(), e->Editor->selectedText());

  java->CopySpecial(e, QStringLiteral("HTMLAsText"));
  // Here the markup itself is the text, so no HTML format may be offered that would be pasted as
  // formatted content.
  EXPECT_FALSE(cb->mimeData()->hasHtml());
  EXPECT_TRUE(cb->text().startsWith(QStringLiteral("<!DOCTYPE html>")));

  java->CopySpecial(e, QStringLiteral("RTF"));
  ASSERT_TRUE(cb->mimeData()->hasFormat(QStringLiteral("text/rtf")));
  EXPECT_EQ(RtfToText(cb->mimeData()->data(QStringLiteral("text/rtf"))), QString::fromLatin1(source));

  java->CopySpecial(e, QStringLiteral("Numbered"));
  const QStringList numbered = cb->text().split(QStringLiteral("\r\n"));
  ASSERT_EQ(numbered.size(), 13); // twelve lines, each ended by CR LF
  EXPECT_EQ(numbered[0], QStringLiteral("01 writeln(1);"));
  EXPECT_EQ(numbered[11], QStringLiteral("12 writeln(12);"));

  java->CopySpecial(e, QStringLiteral("RTFNumbered"));
  const QStringList rtfLines = RtfToText(cb->mimeData()->data(QStringLiteral("text/rtf"))).split(u'\n');
  EXPECT_EQ(rtfLines.value(0), QStringLiteral("01 writeln(1);"));
  EXPECT_EQ(rtfLines.value(11), QStringLiteral("12 writeln(12);"));
  // Twelve line ends split into thirteen parts, the last one empty.
  EXPECT_EQ(rtfLines.size(), 13);
}

// The main window's Copy items reach the editor in front, each in its format.
TEST_F(DocumentFilesTest, TheCopyMenusItemsCopyTheSelectionOfTheEditorInFront) {
  const QByteArray source = "writeln(1);\nwriteln(2);\n";
  java->Open(File(QStringLiteral("c.pas"), source));
  TFEditForm *e = Active();
  e->Editor->selectAll();
  // The items are enabled from the state of the editor, so this has to follow the selection.
  java->UpdateMenuItems();
  QClipboard *cb = QApplication::clipboard();
  const struct {
    const char *item; // its object name
    // Checks the clipboard for what tells this item's format from the others.
    std::function<bool(const QMimeData *)> holds;
  } cases[] = {
      {"MICopyHTML", [](const QMimeData *m) { return m->hasHtml(); }},
      {"MICopyHTMLAsText",
       [](const QMimeData *m) { return !m->hasHtml() && m->text().startsWith(QStringLiteral("<!DOCTYPE html>")); }},
      {"MICopyRTF", [](const QMimeData *m) { return m->hasFormat(QStringLiteral("text/rtf")); }},
      {"MICopyRtfNumbered",
       [](const QMimeData *m) {
         // With only two lines the numbers have one digit, so no zero is put in front.
         return RtfToText(m->data(QStringLiteral("text/rtf"))).startsWith(QStringLiteral("1 writeln(1);"));
       }},
      {"MICopyNumbered", [](const QMimeData *m) { return m->text().startsWith(QStringLiteral("1 writeln(1);")); }},
  };
  for (const auto &c : cases) {
    QAction *item = java->findChild<QAction *>(QLatin1String(c.item));
    SCOPED_TRACE(item->objectName().toStdString());
    // Emptied each time, so that content left by the previous item cannot satisfy this one.
    cb->clear();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    ASSERT_NE(cb->mimeData(), nullptr);
    EXPECT_TRUE(c.holds(cb->mimeData())) << cb->text().left(80).toStdString();
  }
}

// --- the save dialog's encoding panel ---

TEST_F(DocumentFilesTest, SaveDialogPanelHandsBackTheChoiceAlsoWhenCancelled) {
  const struct {
    // What the panel starts on, what is then picked in it (empty for nothing), and what the dialog
    // hands back.
    QString preset, pick, expected;
  } cases[] = {
      {QStringLiteral("UTF-16/Unix"), QStringLiteral("ANSI/Dos"), QStringLiteral("ANSI/Dos")},
      {QStringLiteral("UTF-16/Unix"), QString(), QStringLiteral("UTF-16/Unix")},
      {QStringLiteral("EBCDIC/Dos"), QString(), QString()}, // none of the entries: no selection
  };
  for (const auto &c : cases) {
    TExtSaveDialog dlg(java, c.preset, QStringLiteral("Kodierung:"));
    QString shown;
    // Set up before Execute, which blocks: the timer fires inside the dialog's own event loop,
    // where the visible window can be found and used.
    QTimer::singleShot(0, [&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *fd = qobject_cast<QFileDialog *>(w); fd && fd->isVisible()) {
          auto *combo = fd->findChild<QComboBox *>(QStringLiteral("CBEncoding"));
          ASSERT_NE(combo, nullptr);
          QStringList entries;
          for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
          EXPECT_EQ(entries, TExtOpenDialog::Encodings());
          shown = combo->currentText();
          if (!c.pick.isEmpty())
            combo->setCurrentText(c.pick);
          // Ends the dialog as a cancel would, which lets Execute return false below.
          fd->reject();
        }
    });
    // The real dialog, not the test service.
    QtDialogService qt;
    // The service in use is remembered and put back in each round, because qt is local to the loop
    // and must not stay registered after it is gone.
    IDialogService *previous = &Dialogs();
    SetDialogService(&qt);
    EXPECT_FALSE(dlg.Execute());
    SetDialogService(previous);
    // A preset missing from the list selects no entry, so the box shows an empty text rather than
    // the first encoding.
    EXPECT_EQ(shown, c.preset == QLatin1String("EBCDIC/Dos") ? QString() : c.preset);
    // The choice is handed over although Execute returned false, so a caller can keep it after a
    // cancel.
    EXPECT_EQ(dlg.Codierung, c.expected);
  }
}
