#pragma once
// A dialog service for headless tests: it answers from a queue of scripted answers and records
// every question. Creating one installs it, destroying it restores the service before it.
//
//   ScriptedDialogs dialogs;
//   dialogs.AnswerMessage(mrNo).AnswerSave("/tmp/x.pas");
//   ... run the code ...
//   EXPECT_TRUE(dialogs.problems.isEmpty()) << dialogs.problems.join("\n").toStdString();
//   EXPECT_EQ(dialogs.questions.at(0).text, "...");
//
// A question without a queued answer of its kind gets the silent answer (cancel, -1, false,
// nothing) and is noted in `problems`, as is a message answer that names no offered button.
#include "platform/Dialogs.h"

#include <QList>

class ScriptedDialogs : public IDialogService {
public:
  enum class Kind { Message, Choice, Input, Open, Save, Folder };

  struct Question {
    Kind kind = Kind::Message;
    QString title;
    QString text; // the message, the prompt
    TMsgDlgType type = TMsgDlgType::mtCustom;
    TMsgDlgButtons buttons = 0; // messages
    TMsgDlgBtn defaultButton = TMsgDlgBtn(0);
    QStringList buttonTexts; // choices
    int defaultIndex = 0;
    QString value;             // the input's initial value; the folder's initial folder
    FileDialogRequest request; // open and save
  };

  struct Answer {
    Kind kind = Kind::Message;
    int result = mrCancel; // message: a TModalResult; choice: the button index
    bool accepted = false;
    QString text;
    QStringList files;
    int filterIndex = 0; // 0: the request's own
    QString choice;      // the extra list's answer; null: the request's own
  };

  QList<Question> questions;
  QList<Answer> answers; // still to give, in order
  QStringList problems;

  ScriptedDialogs() : previous_(&Dialogs()) { SetDialogService(this); }
  ~ScriptedDialogs() override { SetDialogService(previous_); }
  ScriptedDialogs(const ScriptedDialogs &) = delete;
  ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

  ScriptedDialogs &AnswerMessage(int modalResult) { return queue(Kind::Message, modalResult); }
  ScriptedDialogs &AnswerChoice(int index) { return queue(Kind::Choice, index); }
  ScriptedDialogs &AnswerInput(const QString &value) { return queue(Kind::Input, 0, true, value); }
  ScriptedDialogs &CancelInput() { return queue(Kind::Input, 0, false); }
  // An empty list cancels.
  ScriptedDialogs &AnswerOpen(const QStringList &files, int filterIndex = 0) {
    return queue(Kind::Open, 0, !files.isEmpty(), {}, files, filterIndex);
  }
  // An empty name cancels.
  ScriptedDialogs &AnswerSave(const QString &file, int filterIndex = 0) {
    return queue(Kind::Save, 0, !file.isEmpty(), {}, file.isEmpty() ? QStringList() : QStringList{file}, filterIndex);
  }
  // The same with the extra list of the dialog set to choice.
  ScriptedDialogs &AnswerSave(const QString &file, int filterIndex, const QString &choice) {
    AnswerSave(file, filterIndex);
    answers.last().choice = choice;
    return *this;
  }
  // An empty folder cancels.
  ScriptedDialogs &AnswerFolder(const QString &folder) { return queue(Kind::Folder, 0, !folder.isEmpty(), folder); }

  int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                 QObject *) override {
    Question q;
    q.kind = Kind::Message;
    q.title = DialogTitle(type);
    q.text = text;
    q.type = type;
    q.buttons = buttons;
    q.defaultButton = defaultButton;
    Answer a;
    if (!take(q, a))
      return mrCancel;
    if (!offers(buttons, a.result))
      problems.append(QStringLiteral("answer %1 is no button of \"%2\"").arg(a.result).arg(text));
    return a.result;
  }

  int ChooseButton(const QString &title, const QString &text, const QStringList &buttons, int defaultIndex,
                   TMsgDlgType type, QObject *) override {
    Question q;
    q.kind = Kind::Choice;
    q.title = title;
    q.text = text;
    q.type = type;
    q.buttonTexts = buttons;
    q.defaultIndex = defaultIndex;
    Answer a;
    if (!take(q, a))
      return -1;
    if (a.result >= buttons.size())
      problems.append(QStringLiteral("choice %1 is no button of \"%2\"").arg(a.result).arg(text));
    return a.result;
  }

  bool InputQuery(const QString &title, const QString &prompt, QString &value, QObject *) override {
    Question q;
    q.kind = Kind::Input;
    q.title = title;
    q.text = prompt;
    q.value = value;
    Answer a;
    if (!take(q, a) || !a.accepted)
      return false;
    value = a.text;
    return true;
  }

  FileDialogResult OpenFile(const FileDialogRequest &request) override { return file(Kind::Open, request); }
  FileDialogResult SaveFile(const FileDialogRequest &request) override { return file(Kind::Save, request); }

  QString SelectFolder(const QString &title, const QString &initialDir, QObject *) override {
    Question q;
    q.kind = Kind::Folder;
    q.title = title;
    q.value = initialDir;
    Answer a;
    return take(q, a) ? a.text : QString();
  }

  static const char *KindName(Kind k) {
    switch (k) {
    case Kind::Message:
      return "message";
    case Kind::Choice:
      return "choice";
    case Kind::Input:
      return "input";
    case Kind::Open:
      return "open";
    case Kind::Save:
      return "save";
    case Kind::Folder:
      return "folder";
    }
    return "?";
  }

private:
  IDialogService *previous_;

  ScriptedDialogs &queue(Kind kind, int result, bool accepted = false, const QString &text = {},
                         const QStringList &files = {}, int filterIndex = 0) {
    Answer a;
    a.kind = kind;
    a.result = result;
    a.accepted = accepted;
    a.text = text;
    a.files = files;
    a.filterIndex = filterIndex;
    answers.append(a);
    return *this;
  }

  // Records the question and hands out the next answer when it is of the question's kind.
  bool take(const Question &q, Answer &a) {
    questions.append(q);
    if (answers.isEmpty() || answers.first().kind != q.kind) {
      problems.append(QStringLiteral("%1 question \"%2\" got %3")
                          .arg(QLatin1String(KindName(q.kind)), q.text.isEmpty() ? q.title : q.text,
                               answers.isEmpty()
                                   ? QStringLiteral("no answer")
                                   : QStringLiteral("a %1 answer").arg(QLatin1String(KindName(answers.first().kind)))));
      return false;
    }
    a = answers.takeFirst();
    return true;
  }

  FileDialogResult file(Kind kind, const FileDialogRequest &request) {
    Question q;
    q.kind = kind;
    q.title = request.title;
    q.request = request;
    Answer a;
    // Like the real list: a preset that is none of its entries leaves it without a text.
    FileDialogResult r{
        false, {}, request.filterIndex, request.choices.contains(request.choice) ? request.choice : QString()};
    const bool answered = take(q, a);
    if (answered && !a.choice.isNull())
      r.choice = a.choice;
    if (!answered || !a.accepted)
      return r;
    r.accepted = true;
    r.files = a.files;
    if (a.filterIndex > 0)
      r.filterIndex = a.filterIndex;
    return r;
  }

  static bool offers(TMsgDlgButtons buttons, int result) {
    for (unsigned bit = 1; bit <= mbClose; bit <<= 1)
      if ((buttons & bit) && ModalResultOf(TMsgDlgBtn(bit)) == result)
        return true;
    return false;
  }
};
