#pragma once
// Modal dialogs go through one injectable service, so that tests answer them headless. The GUI
// installs the Qt implementation (platform/widgets); without one, a silent default answers
// "cancel"/"no" and records nothing.
#include <QString>
#include <QStringList>

class QObject;

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

// Buttons of a message dialog, combinable.
enum TMsgDlgBtn : unsigned {
  mbYes = 1u << 0,
  mbNo = 1u << 1,
  mbOK = 1u << 2,
  mbCancel = 1u << 3,
  mbAbort = 1u << 4,
  mbRetry = 1u << 5,
  mbIgnore = 1u << 6,
  mbAll = 1u << 7,
  mbNoToAll = 1u << 8,
  mbYesToAll = 1u << 9,
  mbHelp = 1u << 10,
  mbClose = 1u << 11
};
using TMsgDlgButtons = unsigned;

// Results, with the class library's numbers.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
  mrHelp = 9,
  mrAll = 12,
  mrNoToAll = 13,
  mrYesToAll = 14
};

struct FileDialogRequest {
  QString title;
  QString initialDir;
  QString fileName;
  QString filter;      // "Description|*.pas;*.pp|All|*.*"
  int filterIndex = 1; // 1-based
  QString defaultExt;  // without point
  bool multiSelect = false;
  bool overwritePrompt = true;
  QObject *parent = nullptr; // a QWidget in the GUI
  // An extra drop-down list below the standard controls (the save dialog's encoding): shown
  // when choices is not empty, preset with choice (no selection when it is none of them).
  QString choiceLabel;
  QStringList choices;
  QString choice;
};

struct FileDialogResult {
  bool accepted = false;
  QStringList files;
  int filterIndex = 1;
  QString choice; // the extra list's text when the dialog closed, confirmed or not
};

class IDialogService {
public:
  virtual ~IDialogService() = default;
  // A message box with icon and buttons; returns the TModalResult of the button pressed.
  // defaultButton: the button that Enter presses (0: the first).
  virtual int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                         QObject *parent) = 0;
  // A question with buttons of its own; returns the index of the button, -1 when closed.
  virtual int ChooseButton(const QString &title, const QString &text, const QStringList &buttons, int defaultIndex,
                           TMsgDlgType type, QObject *parent) = 0;
  // A single-line text input; returns false when cancelled.
  virtual bool InputQuery(const QString &title, const QString &prompt, QString &value, QObject *parent) = 0;
  virtual FileDialogResult OpenFile(const FileDialogRequest &request) = 0;
  virtual FileDialogResult SaveFile(const FileDialogRequest &request) = 0;
  // Returns the chosen folder, empty when cancelled.
  virtual QString SelectFolder(const QString &title, const QString &initialDir, QObject *parent) = 0;
};

IDialogService &Dialogs();
void SetDialogService(IDialogService *service); // not owned; nullptr restores the silent default

// The texts of the dialogs' buttons and titles, by the keys of the language file's section
// "System" ("SMsgDlgYes" "&Ja", "SMsgDlgWarning" "Warnung", "SCloseButton" "&Schließen" ...):
// every key with its German built-in text, the one list of them, which the language texts
// (SystemTexts) take over.
struct TDialogTextDefault {
  const char *Key;
  const char *German;
};
const TDialogTextDefault *DialogTextDefaults(int *count);
// The text now; an unknown key reads empty; setting an empty text keeps the current one.
QString DialogText(const QString &key);
void SetDialogText(const QString &key, const QString &text);
// The caption of a message box of the type (mtCustom: the application's name).
QString DialogTitle(TMsgDlgType type);
// What a message box's button answers, and its caption there.
TModalResult ModalResultOf(TMsgDlgBtn button);
QString ButtonCaption(TMsgDlgBtn button);

// Shortcuts used all over the program.
void ShowMessage(const QString &text);
int MessageDlg(const QString &text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton = TMsgDlgBtn(0),
               QObject *parent = nullptr);
