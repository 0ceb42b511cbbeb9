/*
 * Runs dialog calls without a user. Dialogs() and MessageDlg reach whichever implementation is in
 * place: a silent default that cancels, or a ScriptedDialogs object that stands in while it lives.
 * The script hands out queued answers in order, records the questions and notes mismatches as
 * problems instead of failing by itself. Button captions and titles come from texts that can be
 * replaced and stay so after a test ends.
 */
#include "platform/Dialogs.h"
#include "platform/ScriptedDialogs.h"

#include <gtest/gtest.h>

TEST(Dialogs, SilentDefaultAnswersCancel) {
  QString value = "kept";
  EXPECT_EQ(MessageDlg("x", TMsgDlgType::mtConfirmation, mbYes | mbNo), mrCancel);
  // -1 means no button was chosen, since 0 is a valid index.
  EXPECT_EQ(Dialogs().ChooseButton("t", "x", {"a", "b"}, 0, TMsgDlgType::mtCustom, nullptr), -1);
  EXPECT_FALSE(Dialogs().InputQuery("t", "p", value, nullptr));
  EXPECT_EQ(value, "kept");
  FileDialogRequest r;
  // A cancelled dialog hands back the filter index of its request, so 2 must return unchanged.
  r.filterIndex = 2;
  const FileDialogResult open = Dialogs().OpenFile(r);
  EXPECT_FALSE(open.accepted);
  EXPECT_TRUE(open.files.isEmpty());
  EXPECT_EQ(open.filterIndex, 2);
  EXPECT_TRUE(Dialogs().SelectFolder("t", "/tmp", nullptr).isEmpty());
}

TEST(Dialogs, ScriptedAnswersInOrderAndRecordsQuestions) {
  {
    // Takes over from the silent default on construction. The inner block ends its life before the
    // last check.
    ScriptedDialogs dialogs;
    dialogs.AnswerMessage(mrNo)
        .AnswerChoice(1)
        .AnswerInput("neu")
        .AnswerSave("/tmp/a.pas", 2)
        .AnswerOpen({"/x/1.pas", "/x/2.pas"})
        .AnswerFolder("/home");
    EXPECT_EQ(MessageDlg("Speichern?", TMsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel, mbYes), mrNo);
    EXPECT_EQ(Dialogs().ChooseButton("Datei", "Vorhanden", {"Überschreiben", "Öffnen", "Abbrechen"}, 0,
                                     TMsgDlgType::mtConfirmation, nullptr),
              1);
    QString name = "alt";
    EXPECT_TRUE(Dialogs().InputQuery("Name", "Neuer Name:", name, nullptr));
    EXPECT_EQ(name, "neu");
    FileDialogRequest save;
    save.title = "Speichern unter";
    save.filter = "Pascal|*.pas|Alle|*.*";
    const FileDialogResult saved = Dialogs().SaveFile(save);
    EXPECT_TRUE(saved.accepted);
    EXPECT_EQ(saved.files, QStringList{"/tmp/a.pas"});
    EXPECT_EQ(saved.filterIndex, 2);
    const FileDialogResult opened = Dialogs().OpenFile(FileDialogRequest{});
    EXPECT_EQ(opened.files.size(), 2);
    // AnswerOpen was given no filter index, so the result reports 1.
    EXPECT_EQ(opened.filterIndex, 1);
    EXPECT_EQ(Dialogs().SelectFolder("Ordner", "/", nullptr), "/home");

    EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join("\n").toStdString();
    // ASSERT stops the test on a wrong count, before the at() calls below could reach past the
    // end.
    ASSERT_EQ(dialogs.questions.size(), 6);
    const auto &q = dialogs.questions.at(0);
    EXPECT_EQ(q.text, "Speichern?");
    // The call passed no title; it follows from mtConfirmation.
    EXPECT_EQ(q.title, "Bestätigen");
    EXPECT_EQ(q.buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
    EXPECT_EQ(q.defaultButton, mbYes);
    EXPECT_EQ(dialogs.questions.at(1).buttonTexts.at(0), "Überschreiben");
    EXPECT_EQ(dialogs.questions.at(2).value, "alt");
    EXPECT_EQ(dialogs.questions.at(3).request.filter, "Pascal|*.pas|Alle|*.*");
    EXPECT_EQ(dialogs.questions.at(3).kind, ScriptedDialogs::Kind::Save);
  }
  // Destroyed: the silent default is back.
  EXPECT_EQ(MessageDlg("x", TMsgDlgType::mtWarning, mbOK), mrCancel);
}

TEST(Dialogs, ScriptedNotesWhatWentWrong) {
  ScriptedDialogs dialogs;
  dialogs.AnswerMessage(mrYes).AnswerSave(QString());
  ShowMessage("Hallo");                          // a message answer that is no button of it
  EXPECT_FALSE(Dialogs().OpenFile({}).accepted); // the next answer is for a save dialog
  EXPECT_FALSE(Dialogs().SaveFile({}).accepted); // cancelled by the empty name
  EXPECT_EQ(MessageDlg("Noch?", TMsgDlgType::mtConfirmation, mbYes | mbNo), mrCancel); // none left
  // The three are the mrYes that ShowMessage does not offer, the open call that met a save answer,
  // and the last call with nothing queued. The save answer stayed queued after the open call: had
  // it been used up, SaveFile would have added a fourth. Cancelling by an empty name is no
  // problem.
  EXPECT_EQ(dialogs.problems.size(), 3) << dialogs.problems.join("\n").toStdString();
  // A question is recorded even when its answer did not fit or was lacking.
  EXPECT_EQ(dialogs.questions.size(), 4);
  EXPECT_EQ(dialogs.questions.at(0).type, TMsgDlgType::mtCustom);
  EXPECT_EQ(dialogs.questions.at(0).buttons, TMsgDlgButtons(mbOK));
}

TEST(Dialogs, TextsCanBeReplaced) {
  EXPECT_EQ(ButtonCaption(mbYes), "&Ja");
  EXPECT_EQ(ButtonCaption(mbAbort), "&Abbrechen");
  EXPECT_EQ(ButtonCaption(mbCancel), "Abbrechen");
  EXPECT_EQ(ButtonCaption(mbClose), QString::fromUtf8("&Schließen"));
  EXPECT_EQ(DialogTitle(TMsgDlgType::mtWarning), "Warnung");
  EXPECT_EQ(DialogText("nosuchkey"), "");
  // Keys ignore case: this spelling changes the same text as SMsgDlgYes below.
  SetDialogText("smsgdlgyes", "&Yes");
  SetDialogText("SMsgDlgNo", ""); // empty keeps the built-in
  EXPECT_EQ(ButtonCaption(mbYes), "&Yes");
  EXPECT_EQ(ButtonCaption(mbNo), "&Nein");
  // The replaced text would outlive this test, so the German caption is put back for later ones.
  SetDialogText("SMsgDlgYes", "&Ja");
  EXPECT_EQ(ModalResultOf(mbYesToAll), mrYesToAll);
}
