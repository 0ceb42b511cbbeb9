/*
 * Routes the program's modal questions to one replaceable service and holds the texts shown on
 * their buttons and titles. The free functions ask Dialogs() at the time of the call, so a service
 * installed later takes effect at once. Button captions go from the button table by text key into
 * a table that starts with the German defaults and that SetDialogText changes in place. The
 * service and the texts are shared by the whole process.
 */
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QHash>
#include <iterator>

namespace {

// Answers as if the user had closed each dialog. The file dialogs hand back the filter index they
// were given, so a caller that stores it loses nothing.
class SilentDialogs : public IDialogService {
public:
  int MessageDlg(const QString &, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn, QObject *) override { return mrCancel; }
  int ChooseButton(const QString &, const QString &, const QStringList &, int, TMsgDlgType, QObject *) override {
    return -1;
  }
  bool InputQuery(const QString &, const QString &, QString &, QObject *) override { return false; }
  FileDialogResult OpenFile(const FileDialogRequest &r) override { return {false, {}, r.filterIndex, {}}; }
  FileDialogResult SaveFile(const FileDialogRequest &r) override { return {false, {}, r.filterIndex, {}}; }
  QString SelectFolder(const QString &, const QString &, QObject *) override { return QString(); }
};

SilentDialogs silent;
// Null stands for the silent service, so there is an answer before anything is installed.
IDialogService *current = nullptr;

// The keys here are the complete set: SetDialogText changes entries but adds none, so a new text
// needs a line here first.
const TDialogTextDefault kDefaults[] = {
    {"SOKButton", "OK"},
    {"SCancelButton", "Abbrechen"},
    {"SYesButton", "&Ja"},
    {"SNoButton", "&Nein"},
    {"SHelpButton", "&Hilfe"},
    {"SCloseButton", "&Schließen"},
    {"SIgnoreButton", "&Ignorieren"},
    {"SRetryButton", "&Wiederholen"},
    {"SAbortButton", "Abbrechen"},
    {"SAllButton", "&Alle"},
    {"SMsgDlgWarning", "Warnung"},
    {"SMsgDlgError", "Fehler"},
    {"SMsgDlgInformation", "Informationen"},
    {"SMsgDlgConfirm", "Bestätigen"},
    {"SMsgDlgYes", "&Ja"},
    {"SMsgDlgNo", "&Nein"},
    {"SMsgDlgOK", "OK"},
    {"SMsgDlgCancel", "Abbrechen"},
    {"SMsgDlgHelp", "&Hilfe"},
    {"SMsgDlgHelpNone", "Keine Hilfe verfügbar"},
    {"SMsgDlgHelpHelp", "Hilfe"},
    {"SMsgDlgAbort", "&Abbrechen"},
    {"SMsgDlgRetry", "&Wiederholen"},
    {"SMsgDlgIgnore", "&Ignorieren"},
    {"SMsgDlgAll", "&Alle"},
    {"SMsgDlgNoToAll", "&Alle Nein"},
    {"SMsgDlgYesToAll", "A&lle Ja"},
};

// Built on first use, so it is ready even for a call made while other globals are still being set
// up. Keys are stored in lower case and the lookups lower theirs, which makes them
// case-insensitive.
QHash<QString, QString> &texts() {
  static QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const TDialogTextDefault &d : kDefaults)
      t.insert(QString::fromLatin1(d.Key).toLower(), QString::fromUtf8(d.German));
    return t;
  }();
  return table;
}

} // namespace

IDialogService &Dialogs() { return current ? *current : silent; }

// The service is kept as a bare pointer: it must stay alive until another one, or nullptr, takes
// its place.
void SetDialogService(IDialogService *service) { current = service == &silent ? nullptr : service; }

const TDialogTextDefault *DialogTextDefaults(int *count) {
  if (count)
    *count = int(std::size(kDefaults));
  return kDefaults;
}

QString DialogText(const QString &key) { return texts().value(key.toLower()); }

// Unknown keys and empty texts are ignored, so an incomplete set of language texts leaves the
// defaults standing.
void SetDialogText(const QString &key, const QString &text) {
  auto it = texts().find(key.toLower());
  if (it != texts().end() && !text.isEmpty())
    *it = text;
}

QString DialogTitle(TMsgDlgType type) {
  switch (type) {
  case TMsgDlgType::mtWarning:
    return DialogText(QStringLiteral("SMsgDlgWarning"));
  case TMsgDlgType::mtError:
    return DialogText(QStringLiteral("SMsgDlgError"));
  case TMsgDlgType::mtInformation:
    return DialogText(QStringLiteral("SMsgDlgInformation"));
  case TMsgDlgType::mtConfirmation:
    return DialogText(QStringLiteral("SMsgDlgConfirm"));
  // mtCustom has no title text of its own and lands here.
  default:
    return QCoreApplication::applicationName();
  }
}

namespace {

struct ButtonInfo {
  TMsgDlgBtn button;
  TModalResult result;
  const char *textKey;
};

// Ties a button to its answer and its text key. mbClose uses SCloseButton because the defaults
// hold no SMsgDlg key for it.
constexpr ButtonInfo kButtons[] = {{mbYes, mrYes, "SMsgDlgYes"},
                                   {mbNo, mrNo, "SMsgDlgNo"},
                                   {mbOK, mrOk, "SMsgDlgOK"},
                                   {mbCancel, mrCancel, "SMsgDlgCancel"},
                                   {mbAbort, mrAbort, "SMsgDlgAbort"},
                                   {mbRetry, mrRetry, "SMsgDlgRetry"},
                                   {mbIgnore, mrIgnore, "SMsgDlgIgnore"},
                                   {mbAll, mrAll, "SMsgDlgAll"},
                                   {mbNoToAll, mrNoToAll, "SMsgDlgNoToAll"},
                                   {mbYesToAll, mrYesToAll, "SMsgDlgYesToAll"},
                                   {mbHelp, mrHelp, "SMsgDlgHelp"},
                                   {mbClose, mrClose, "SCloseButton"}};

// Looks for one exact button; a combination such as mbYes | mbNo matches no row and gives null,
// which the callers turn into mrNone or an empty caption.
const ButtonInfo *infoOf(TMsgDlgBtn button) {
  for (const ButtonInfo &b : kButtons)
    if (b.button == button)
      return &b;
  return nullptr;
}

} // namespace

TModalResult ModalResultOf(TMsgDlgBtn button) {
  const ButtonInfo *b = infoOf(button);
  return b ? b->result : mrNone;
}

// The text is looked up at each call, so a caption follows a change of language.
QString ButtonCaption(TMsgDlgBtn button) {
  const ButtonInfo *b = infoOf(button);
  return b ? DialogText(QLatin1String(b->textKey)) : QString();
}

void ShowMessage(const QString &text) { Dialogs().MessageDlg(text, TMsgDlgType::mtCustom, mbOK, mbOK, nullptr); }

int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
               QObject *parent) {
  return Dialogs().MessageDlg(text, type, buttons, defaultButton, parent);
}
