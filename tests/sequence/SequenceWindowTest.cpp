// The sequence window: opening and saving its file, write protection and failed writes,
// in-place editing, the lifeline commands, refreshing, zoom, print, clipboard and recording.
#include "SequenceWindowSupport.h"
#include "sequence/TFConnectForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace sequence;

namespace {
// Each entry is a name and an x-position. The doubled backslashes put the characters \r\n into the
// file as text, which stands for a line break inside the name, so the entry still fills one line
// of the file.
const QStringList ThreeLifelines = {QStringLiteral("Actor1 | 20"), QStringLiteral("Kasse | 200"),
                                    QStringLiteral("Lager\\r\\nNord | 400")};
// Tests address these by index: 0 is the first call, 3 the call to Lager, 5 the last one. Each
// message has Kasse at one end at least, and the text of the last one contains an arrow of its own
// after the bar.
const QStringList Conversation = {QStringLiteral("Actor1 -> Kasse | bezahle(x = 5)"),
                                  QStringLiteral("Kasse -> Kasse | zaehle"),
                                  QStringLiteral("Kasse --> Kasse | 3"),
                                  QStringLiteral("Kasse -> Lager\\r\\nNord | pruefe"),
                                  QStringLiteral("Lager\\r\\nNord --> Kasse | ok"),
                                  QStringLiteral("Kasse --> Actor1 | ; p->open")};
} // namespace

TEST(SequenceWindow, SavingAnUnchangedFileKeepsItsBytesAndTheBackupEqualsTheOriginal) {
  TWindowFixture f;
  const QByteArray file = JsdFile(ThreeLifelines, Conversation);
  TFSequenceForm &w = f.Open(file);
  EXPECT_FALSE(w.Modified());
  EXPECT_EQ(w.getFormType(), QStringLiteral("%Q%"));
  EXPECT_EQ(w.FormTag, 14);
  w.Save(true);
  EXPECT_EQ(f.Read(f.path), file);
  // The backup sits beside the file with the extension .~sd. Since nothing was edited, old and new
  // content must be the same bytes.
  EXPECT_EQ(f.Read(f.dir.filePath(QStringLiteral("diagram.~sd"))), file);
  EXPECT_FALSE(w.Modified());
}

TEST(SequenceWindow, AFileThatCannotBeReadClosesTheWindowAndWritesNothing) {
  TWindowFixture f;
  const QByteArray bad("[Diagram]\r\nFontSize=0\r\n");
  const QString path = f.Write(QStringLiteral("bad.jsd"), bad);
  // Held by a plain pointer because the window disposes of itself when opening fails; a smart
  // pointer would delete it a second time.
  auto *w = new TFSequenceForm();
  EXPECT_FALSE(w->Open(path));
  ASSERT_EQ(f.dialogs.questions.size(), 1);
  EXPECT_TRUE(f.dialogs.questions[0].text.contains(QStringLiteral("FontSize")));
  // No event loop runs here, so the deferred deletion has to be delivered by hand, before the
  // folder and the dialogs go away.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f.Read(path), bad);
  EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("bad.~sd"))));
}

// Whatever makes a file unreadable, the message says which file it is, on opening and on reading
// it again.
TEST(SequenceWindow, AnUnreadableFileIsNamedInItsMessage) {
  // The second entry passes its length because a plain C string would end before the zero byte: 9
  // characters for the section, 2 for the line break, 5 for Top=3 and the zero itself make 17.
  const QByteArray kinds[] = {QByteArray("kein Abschnitt\nA -> B"), QByteArray("[Diagram]\r\nTop=3\0\x01", 17),
                              QByteArray("[Diagram]\r\nFontSize=0\r\n")};
  for (const QByteArray &bad : kinds) {
    SCOPED_TRACE(bad.toStdString());
    // A new fixture for each kind starts the list of questions at zero, so the indices 0 and 1
    // below hold in each pass.
    TWindowFixture f;
    const QString path = f.Write(QStringLiteral("kaputt.jsd"), bad);
    auto *w = new TFSequenceForm();
    EXPECT_FALSE(w->Open(path));
    ASSERT_EQ(f.dialogs.questions.size(), 1);
    EXPECT_TRUE(f.dialogs.questions[0].text.contains(path)) << qPrintable(f.dialogs.questions[0].text);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The second half starts from a readable file and spoils it on disk afterwards. The message
    // from the refresh is then the second question and must name diagram.jsd instead of
    // kaputt.jsd.
    TFSequenceForm &open = f.Open(JsdFile(ThreeLifelines, Conversation));
    f.Write(QStringLiteral("diagram.jsd"), bad);
    open.RefreshFromEditor();
    ASSERT_EQ(f.dialogs.questions.size(), 2);
    EXPECT_TRUE(f.dialogs.questions[1].text.contains(f.path)) << qPrintable(f.dialogs.questions[1].text);
  }
}

TEST(SequenceWindow, AWriteProtectedFileIsShownButNeverWritten) {
  TWindowFixture f;
  const QByteArray file = JsdFile(ThreeLifelines, Conversation);
  const QString path = f.Write(QStringLiteral("diagram.jsd"), file);
  // The permissions have to change between writing and opening. The fixture's Open does both in
  // one go, so the form is created by hand here, and the path is kept in a local variable because
  // f.path stays empty.
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  f.form = std::make_unique<TFSequenceForm>();
  TFSequenceForm &w = *f.form;
  ASSERT_TRUE(w.Open(path));
  EXPECT_TRUE(w.ReadOnly);
  // Write protection does not block changes in memory: the lifeline is added and the document
  // counts as modified, yet the save that follows leaves the file and its folder as they were.
  w.TBLifeLineClick();
  EXPECT_TRUE(w.Modified());
  w.Save(true);
  EXPECT_EQ(f.Read(path), file);
  EXPECT_FALSE(QFile::exists(f.dir.filePath(QStringLiteral("diagram.~sd"))));
  w.EditLifeLineName(f.L(1));
  EXPECT_FALSE(w.EditMemo->isVisible());
  // refreshing reads the file again without saving the change first
  w.MIPopupRefreshClick();
  // Three again: the lifeline added above is gone, which shows that the diagram came from the
  // file.
  EXPECT_EQ(w.Diagram->LifeLines().size(), 3u);
  EXPECT_EQ(f.Read(path), file);
}

TEST(SequenceWindow, AFailedWriteLeavesTheDocumentModifiedAndTheOldFile) {
  TWindowFixture f;
  const QByteArray file = JsdFile(ThreeLifelines, Conversation);
  TFSequenceForm &w = f.Open(file);
  w.TBActorClick();
  // The folder "missing" does not exist, so the file cannot be created there. f.path still names
  // the original, which is compared at the end.
  w.Pathname = f.dir.filePath(QStringLiteral("missing/diagram.jsd"));
  w.Save(true);
  EXPECT_TRUE(w.Modified());
  EXPECT_EQ(f.dialogs.questions.size(), 1);
  EXPECT_EQ(f.Read(f.path), file);
}

TEST(SequenceWindow, NewLifelinesAndActorsTakeTheNextFreeNames) {
  TWindowFixture f;
  // Actors and objects are numbered separately. With Actor10 present the next actor is expected to
  // be Actor2, and the two objects start at Objekt1.
  TFSequenceForm &w = f.Open(JsdFile({QStringLiteral("Actor10 | 20")}, {}));
  w.TBActorClick();
  w.TBLifeLineClick();
  w.TBLifeLineClick();
  QStringList names;
  for (const TParticipant *p : w.Diagram->LifeLines())
    names << p->Participant;
  EXPECT_EQ(names, QStringList({QStringLiteral("Actor10"), QStringLiteral("Actor2"), QStringLiteral("Objekt1"),
                                QStringLiteral("Objekt2")}));
  EXPECT_EQ(w.SequencePanel->ManagedObjects().size(), 4);
  // Each new lifeline must begin to the right of its predecessor's last pixel, so none overlap.
  for (int i = 1; i < 4; ++i)
    EXPECT_GT(f.L(i)->geometry().left(), f.L(i - 1)->geometry().right());
}

TEST(SequenceWindow, ANameEditedInPlaceKeepsItsLineBreakAndConnectWithShowsTheFirstLine) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  w.EditLifeLineName(f.L(1));
  ASSERT_TRUE(w.EditMemo->isVisible());
  EXPECT_EQ(w.EditMemo->toPlainText(), QStringLiteral("Kasse"));
  // The same break takes three forms: a single \n in the editor, CR LF in the participant's name,
  // and the characters \r\n as text in the file. The x-position 200 is untouched by the renaming.
  w.EditMemo->setPlainText(QStringLiteral("Kasse\nSüd"));
  w.EndInlineEdit(true);
  EXPECT_FALSE(w.EditMemo->isVisible());
  EXPECT_EQ(w.Diagram->LifeLines()[1]->Participant, QStringLiteral("Kasse\r\nSüd"));
  EXPECT_TRUE(w.Modified());
  w.Save(false);
  EXPECT_TRUE(f.Read(f.path).contains("Kasse\\r\\nSüd | 200"));
  // The popup handler builds the menu for the lifeline set here, so this has to come first. Kasse
  // appears in its own list, since an object can call itself, and both two-line names are cut to
  // their first line.
  w.PopupAtLifeLine = f.L(1);
  w.PopupMenuLifeLineAndSequencePanelPopup();
  QStringList captions;
  for (QAction *a : w.MIPopupConnectWith->actions())
    captions << a->text();
  EXPECT_EQ(captions, QStringList({QStringLiteral("Actor1"), QStringLiteral("Kasse"), QStringLiteral("Lager")}));
  // on the background the lifeline items are hidden
  w.PopupAtLifeLine = nullptr;
  w.PopupMenuLifeLineAndSequencePanelPopup();
  EXPECT_FALSE(w.MIPopupDeleteLifeLine->isVisible());
  EXPECT_FALSE(w.MIPopupCreateObject->isVisible());
}

TEST(SequenceWindow, AMessageTextEditedInPlace) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  // The pointer is kept over the whole edit, because ending the edit changes the text of this
  // message instead of replacing the message.
  TMessage *m = w.Diagram->Message(0);
  w.DiagramImage(); // draws the texts, so their rectangles are known
  ASSERT_FALSE(m->TextRect.isEmpty());
  // a double click below a head on the message's text edits it
  w.LifeLineDblClick(f.L(0), m->TextRect.center());
  ASSERT_TRUE(w.EMessage->isVisible());
  EXPECT_EQ(w.EMessage->text(), QStringLiteral("bezahle(x = 5)"));
  w.EMessage->setText(QStringLiteral("zahle"));
  w.EndInlineEdit(true);
  EXPECT_EQ(m->Message, QStringLiteral("zahle"));
  // below a head where no text lies nothing starts
  w.LifeLineDblClick(f.L(2), QPoint(f.OnLine(2, 0).x(), w.Diagram->Message(5)->YPos + 100));
  EXPECT_FALSE(w.EMessage->isVisible());
  EXPECT_FALSE(w.EditMemo->isVisible());
}

TEST(SequenceWindow, CreateLifelinePlacesItsCreationAtTheClickedHeight) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  f.D().LifeLines()[1]->Selected = true;
  // Five pixels above message 3 lies between messages 2 and 3. The creation therefore takes index
  // 3 and the former message 3 moves to index 4, while the new lifeline is appended as the fourth.
  w.PopupAtYPos = w.Diagram->Message(3)->YPos - 5;
  w.MIPopupCreateObjectClick();
  ASSERT_EQ(w.Diagram->LifeLines().size(), 4u);
  const TParticipant *p = w.Diagram->LifeLines()[3];
  EXPECT_EQ(p->Participant, QStringLiteral("Objekt1"));
  const TMessage *creation = w.Diagram->Message(3);
  EXPECT_EQ(creation->ArrowStyle, TArrowStyle::casNew);
  EXPECT_EQ(creation->Message, QStringLiteral("neu"));
  EXPECT_EQ(creation->To, p);
  // A created object's head is centred on its creation arrow instead of standing in the top row:
  // its top edge is the arrow's height less half the head.
  EXPECT_EQ(f.L(3)->geometry().top(), creation->YPos - p->HeadHeight / 2);
}

TEST(SequenceWindow, DeletingSelectedLifelinesTakesTheirMessages) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  for (int i = 0; i < 3; ++i)
    f.D().LifeLines()[size_t(i)]->Selected = i != 0;
  w.MIPopupDeleteLifeLineClick();
  EXPECT_EQ(w.Diagram->LifeLines().size(), 1u);
  EXPECT_EQ(w.SequencePanel->ManagedObjects().size(), 1);
  EXPECT_EQ(w.Diagram->MessageCount(), 0);
}

TEST(SequenceWindow, ZoomAndNewLayoutFollowTheFontSize) {
  TWindowFixture f;
  // Starting at 6 reaches the lower limit quickly: zooming in gives 7, zooming out gives 6, and
  // the second zoom out stays at 6. The new layout then brings the font to 7, and the row distance
  // must be scaled from that size.
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation, 6));
  w.TBZoomIn->trigger();
  EXPECT_EQ(w.GetFont().pointSize(), 7);
  EXPECT_TRUE(w.Modified());
  w.TBZoomOut->trigger();
  w.TBZoomOut->trigger();
  EXPECT_EQ(w.GetFont().pointSize(), 6);
  w.TBNewLayout->trigger();
  EXPECT_EQ(w.GetFont().pointSize(), 7);
  EXPECT_EQ(w.Diagram->Sizes().DistY, Scaled(7, 30));
}

TEST(SequenceWindow, RefreshReadsTheFileAgain) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  f.Write(QStringLiteral("diagram.jsd"), JsdFile(ThreeLifelines, {QStringLiteral("Actor1 ->> Kasse | neu gelesen")}));
  // This call reads the file without saving first, so the single message on disk replaces the six
  // shown. The popup command further down saves before it reads, which is why the added actor
  // survives there.
  w.RefreshFromEditor();
  ASSERT_EQ(w.Diagram->MessageCount(), 1);
  EXPECT_EQ(w.Diagram->Message(0)->Message, QStringLiteral("neu gelesen"));
  EXPECT_EQ(w.SequencePanel->ManagedObjects().size(), 3);
  // "Aktualisieren" saves first, so the diagram stays what it was
  w.TBActorClick();
  w.MIPopupRefreshClick();
  EXPECT_EQ(w.Diagram->LifeLines().size(), 4u);
}

// The file edited as text to values the reader refuses: the window keeps the diagram it showed
// and its modified mark, and writes nothing, so closing cannot overwrite the text with a part.
TEST(SequenceWindow, AFailedRereadKeepsTheDiagramAndItsModifiedMark) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  const QByteArray refused =
      JsdFile(ThreeLifelines, {QStringLiteral("Actor1 ->> Kasse | neu")}).replace("FontSize=12", "FontSize=0");
  // The unmodified pass must come first, because nothing in the loop clears the mark again. Both
  // passes share one window: it holds three lifelines in the first and four in the second.
  for (bool modified : {false, true}) {
    if (modified)
      w.TBActorClick();
    const size_t lifelines = w.Diagram->LifeLines().size();
    f.Write(QStringLiteral("diagram.jsd"), refused);
    // Questions add up over the passes, so the count is taken before the refresh and compared as a
    // difference.
    const qsizetype errors = f.dialogs.questions.size();
    w.RefreshFromEditor();
    EXPECT_EQ(f.dialogs.questions.size(), errors + 1) << "the reader's error is shown";
    EXPECT_EQ(w.Diagram->LifeLines().size(), lifelines);
    // The refused file has one message, so finding six proves that no part of it was taken over.
    EXPECT_EQ(w.Diagram->MessageCount(), int(Conversation.size()));
    EXPECT_EQ(w.SequencePanel->ManagedObjects().size(), qsizetype(lifelines));
    EXPECT_EQ(w.Modified(), modified);
    EXPECT_EQ(f.Read(f.path), refused);
  }
}

// "Aktualisieren" saves before it reads the file again; when the save is declined (the file was
// changed by another program), the other program's file is not read over the unsaved edit.
TEST(SequenceWindow, ARefreshWhoseSaveIsDeclinedKeepsTheEdit) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  w.TBActorClick();
  const QByteArray other = JsdFile(ThreeLifelines, {QStringLiteral("Actor1 ->> Kasse | anders")});
  f.Write(QStringLiteral("diagram.jsd"), other);
  QFile changed(f.path);
  ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
  // A time one minute ahead sets the file clearly apart from the one the window read, even if both
  // writes fell into the same tick of the file system's clock.
  changed.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  changed.close();
  // The answer has to be queued before the click, since the question is asked while the command
  // runs.
  f.dialogs.AnswerMessage(mrNo);
  w.MIPopupRefreshClick();
  EXPECT_EQ(f.dialogs.questions.size(), 1);
  EXPECT_EQ(w.Diagram->LifeLines().size(), 4u);
  EXPECT_EQ(w.Diagram->MessageCount(), int(Conversation.size()));
  EXPECT_TRUE(w.Modified());
  EXPECT_EQ(f.Read(f.path), other);
}

TEST(SequenceWindow, PrintAndClipboardShowTheDiagramExtent) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  int width = 0, height = 0;
  w.SequencePanel->GetDiagramSize(width, height);
  // QRect::right() is the last pixel inside, hence the 1; the 10 is the margin. A lifeline at 400
  // with a width of 100 ends at 499, and the diagram is then 510 wide.
  EXPECT_EQ(width, f.L(2)->geometry().right() + 1 + 10);
  w.CopyToClipboard();
  const QImage image = QGuiApplication::clipboard()->image();
  EXPECT_EQ(image.size(), QSize(width, height));
  QPrinter printer(QPrinter::HighResolution);
  // PDF output goes to a file, so the test needs no installed printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString pdf = f.dir.filePath(QStringLiteral("diagram.pdf"));
  printer.setOutputFileName(pdf);
  w.Print(printer);
  const QByteArray bytes = f.Read(pdf);
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  EXPECT_GT(bytes.size(), 1000);
}

TEST(SequenceWindow, RecordedCallsAddLifelinesAndMessages) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile({QStringLiteral("Actor | 20")}, {}));
  // Entering a constructor creates the lifeline for p@7 along with its message.
  w.MethodEntered(QStringLiteral("Person.<init>(String)"), QStringLiteral("Actor"), QStringLiteral("p@7"),
                  QStringLiteral("\"Anna\""));
  // Only the shown name changes. The calls after this still say p@7 and must reach the same
  // lifeline, so two lifelines remain at the end.
  w.changeLifeLineName(QStringLiteral("p@7"), QStringLiteral("anna"));
  w.MethodEntered(QStringLiteral("Person.getName()"), QStringLiteral("Actor"), QStringLiteral("p@7"), QString());
  w.MethodExited(QStringLiteral("\"Anna\", Person.getName()"), QStringLiteral("p@7"), QStringLiteral("Actor"),
                 QStringLiteral("\"Anna\""));
  w.ObjectDelete(QStringLiteral("Actor"), QStringLiteral("p@7"));
  // The four are the creation, the call of getName, its return and the deletion. The return, at
  // index 2, carries the value without its quotation marks.
  ASSERT_EQ(w.Diagram->MessageCount(), 4);
  EXPECT_EQ(w.SequencePanel->ManagedObjects().size(), 2);
  EXPECT_EQ(w.Diagram->LifeLines()[1]->Participant, QStringLiteral("anna"));
  EXPECT_EQ(w.Diagram->Message(2)->Message, QStringLiteral("Anna"));
  EXPECT_TRUE(w.Modified());
  w.Save(false);
  EXPECT_TRUE(f.Read(f.path).contains("Actor ->x anna | schliessen"));
}

// A class diagram starts the recording through the recorder's interface: the caller's lifeline
// stands first, the calls it makes are recorded, and the diagram hears when the window closes.
TEST(SequenceWindow, ARecordingStartedForADiagramHasItsCallerAndTellsWhenItCloses) {
  TWindowFixture f;
  f.Open(JsdFile({}, {}));
  // The window disposes of itself on closing, so the fixture must give up ownership to avoid a
  // second deletion. From here on f.form is empty and the fixture's accessors cannot be used.
  TFSequenceForm *w = f.form.release();
  int closed = 0;
  ICallRecorder &recorder = *w;
  recorder.StartRecording(QStringLiteral("Actor"), [&closed] { ++closed; });
  ASSERT_EQ(w->Diagram->LifeLines().size(), 1u);
  EXPECT_EQ(w->Diagram->LifeLines()[0]->Participant, QStringLiteral("Actor"));
  recorder.MethodEntered(QStringLiteral("Person.<init>(String)"), QStringLiteral("Actor"), QStringLiteral("p@7"),
                         QStringLiteral("\"Anna\""));
  EXPECT_EQ(w->Diagram->MessageCount(), 1);
  EXPECT_EQ(w->Diagram->LifeLines().size(), 2u);
  EXPECT_EQ(closed, 0);
  // A modified diagram is saved on closing; clearing the mark leaves just the notification to be
  // tested.
  w->SetModified(false);
  EXPECT_TRUE(w->Close());
  EXPECT_EQ(closed, 1);
  // Delivers the pending deletion while the counter captured by the callback is still alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(SequenceWindow, ClosingSavesAModifiedDiagramAndTellsTheRecorder) {
  TWindowFixture f;
  f.Open(JsdFile(ThreeLifelines, Conversation));
  TFSequenceForm *w = f.form.release();
  // Actor1 is taken, so the new actor becomes Actor2, the name looked for in the file after
  // closing.
  w->TBActorClick();
  bool told = false;
  w->OnCloseNotify = [&](TFSequenceForm *) { told = true; };
  EXPECT_TRUE(w->Close());
  EXPECT_TRUE(told);
  EXPECT_TRUE(f.Read(f.path).contains("Actor2 | "));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The canvas's modified flag follows the document's mark, whoever sets or clears it: the window,
// the document alone (its own save or reload) or an edit on the canvas. A flag left standing
// would swallow the next edit, which the canvas reports only as a change of its flag.
TEST(SequenceWindow, TheCanvasFlagFollowsTheDocumentsMarkWhoeverSetsIt) {
  TWindowFixture f;
  TFSequenceForm &w = f.Open(JsdFile(ThreeLifelines, Conversation));
  // The message popup's "turn" on the first message, which the canvas reports as its change.
  const auto canvasEdit = [&] {
    // The message is looked up anew on each call, because one of the ways below reloads the
    // document between two edits.
    f.D().Message(0)->Selected = true;
    w.SequencePanel->DoConnection(6);
  };
  struct TWay {
    const char *name;
    std::function<void()> run;
  };
  const TWay marks[] = {
      {"the window", [&] { w.SetModified(true); }},
      {"the document", [&] { f.D().SetModified(true); }},
      {"an edit on the canvas", canvasEdit},
  };
  const TWay clears[] = {
      {"the window", [&] { w.SetModified(false); }},
      {"the document", [&] { f.D().SetModified(false); }},
      {"the document's save", [&] { EXPECT_EQ(f.D().Save(false), TDocument::TSaveResult::Written); }},
      {"the document's reload", [&] { EXPECT_TRUE(f.D().Reload()); }},
      {"the window's save", [&] { w.Save(false); }},
  };
  // Three ways to mark and five ways to clear give fifteen pairs, all run on the same window. Each
  // pass must therefore start with both marks cleared.
  for (const TWay &mark : marks)
    for (const TWay &clear : clears) {
      SCOPED_TRACE(std::string("marked by ") + mark.name + ", cleared by " + clear.name);
      mark.run();
      EXPECT_TRUE(w.Modified());
      EXPECT_TRUE(w.SequencePanel->IsModified());
      clear.run();
      EXPECT_FALSE(w.Modified());
      EXPECT_FALSE(w.SequencePanel->IsModified());
      // The next edit on the canvas marks the document again.
      canvasEdit();
      EXPECT_TRUE(w.Modified());
      EXPECT_TRUE(f.D().Modified());
      // Clears the mark left by the second edit, so that the next pair starts from an unmodified
      // document.
      w.SetModified(false);
    }
  EXPECT_TRUE(f.dialogs.problems.isEmpty()) << f.dialogs.problems.join(u'\n').toStdString();
}
