// setup's installer form without a person at it, for the tests that start it as a process: it
// starts as setup's main does (handed over to the helper when root starts it for a user), then
//
//   setup_driver install <medium> <target> [--ini <user folder>] [--portable] [--language <file>]
//   setup_driver uninstall <folder setup runs from> [--target <proposed folder>] [--no <text>]
//   setup_driver dialogs <medium>
//   setup_driver start <program>
//
// installs, uninstalls, opens and cancels the form's folder and language dialogs, or starts the
// program as setup starts the installed one (then writes "W <its own pid>" and "S <the start's
// code>" to standard error and waits for the line "end" on standard input before it ends). With --close
// the installation's log window is closed as its button does, which starts the program. Every
// question is answered with Yes or OK (No to one that holds the text given with --no) and written
// to standard error as "Q <text>"; the log window's lines go to standard output, the windows' user
// to standard error as "U <uid>" and the installation folder the form proposes as "P <folder>". The
// exit code is 0 when the form did what was asked.
#include "config/store/SystemTexts.h"
#include "platform/FileAccess.h"
#include "platform/UserRights.h"
#include "platform/widgets/QtDialogService.h"
#include "setup/SetupUtils.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

class Answers : public QtDialogService {
public:
  QString no;
  int MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons buttons, TMsgDlgBtn, QObject *) override {
    std::fprintf(stderr, "Q %s\n", text.toUtf8().constData());
    if ((buttons & mbNo) && !no.isEmpty() && text.contains(no))
      return mrNo;
    if (buttons & mbYes)
      return mrYes;
    if (buttons & mbOK)
      return mrOk;
    return mrCancel;
  }
};

QString option(const QStringList &args, const QString &name) {
  const qsizetype at = args.indexOf(name);
  return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

} // namespace

int main(int argc, char *argv[]) {
  if (::geteuid() == 0 && UserRights::InvokingUser())
    return vsetup::HandOverToHelper(argc, argv);
  vsetup::KeepRootToItsOwnPlaces();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  PlatformFiles::SetLinkSafeWrites(true);
  QApplication app(argc, argv);
  Answers answers;
  SetDialogService(&answers);
  SystemTexts::SwitchLanguage(QString());
  std::fprintf(stderr, "U %u\n", unsigned(::getuid()));

  const QStringList args = app.arguments().mid(1);
  const QString verb = args.value(0);
  TFSetup form;
  std::fprintf(stderr, "P %s\n", form.EFolder->text().toUtf8().constData());
  form.Starting = false;
  form.SourceFolder = vsetup::IncludeTrailingDelimiter(args.value(1));
  answers.no = option(args, QStringLiteral("--no"));
  if (const QString language = option(args, QStringLiteral("--language")); !language.isEmpty()) {
    form.Sprachdatei = language;
    form.LiesSprachDatei();
  }
  const auto printLog = [&form] {
    for (const QString &line : form.Memo->Lines())
      std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
  };

  if (verb == QLatin1String("install")) {
    form.EFolder->setText(args.value(2));
    if (args.contains(QStringLiteral("--portable")))
      form.CBPortableApplication->click();
    if (const QString user = option(args, QStringLiteral("--ini")); !user.isEmpty()) {
      form.RGRegOrIniItems[1]->click();
      form.EUserfolder->setText(user);
    }
    form.BInstallClick();
    printLog();
    const int code = !form.Fehler && form.Memo->Installation == 0 ? 0 : 1;
    if (args.contains(QStringLiteral("--close")))
      form.Memo->BCloseClick();
    return code;
  }
  if (verb == QLatin1String("uninstall")) {
    if (const QString target = option(args, QStringLiteral("--target")); !target.isEmpty())
      form.EFolder->setText(target);
    form.BDeinstallClick();
    printLog();
    return form.Memo->Installation == 1 ? 0 : 1;
  }
  if (verb == QLatin1String("dialogs")) {
    // Each dialog is cancelled as soon as it shows.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
      if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
        d->reject();
    });
    cancel.start(50);
    form.show();
    QApplication::processEvents();
    form.SBOrdnerClick();
    form.BLanguageClick();
    return 0;
  }
  if (verb == QLatin1String("start")) {
    std::fprintf(stderr, "W %d\n", int(::getpid()));
    const int started =
        vsetup::ExecuteFile(args.value(1), {}, vsetup::ExtractFilePath(args.value(1)), vsetup::SW_SHOWNORMAL);
    std::fprintf(stderr, "S %d\n", started);
    // Only the line "end" ends it: without one it stays until something else ends it.
    char line[64];
    while (std::fgets(line, sizeof line, stdin))
      if (std::strncmp(line, "end", 3) == 0)
        return 0;
    for (;;)
      ::pause();
  }
  std::fprintf(stderr, "unknown command\n");
  return 2;
}
