// setup: the installer and uninstaller, and the jobs the program hands over to it (copying an
// update over the installation, writing file associations and settings values). Its windows run
// with the rights of the user who started it; what needs root's rights is done by setup-helper.
#include "config/store/SystemTexts.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/UserRights.h"
#include "platform/widgets/QtDialogService.h"
#include "setup/HelperClient.h"
#include "setup/SetupUtils.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"
#include "setup/TFUpdater.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[]) {
  HelperClient::TakeBrokerSocket();
  if (::geteuid() == 0 && UserRights::InvokingUser())
    return vsetup::HandOverToHelper(argc, argv);
  vsetup::KeepRootToItsOwnPlaces();
  const bool job = argc > 1 && (std::string(argv[1]) == "-Update" || std::string(argv[1]) == "-Registry");
  // Without a display (started by a service) a job still runs, without windows to wait for.
  const bool headless = !HasDisplay();
  if (headless) {
    if (!job) {
      std::fprintf(stderr, "setup: no display\n");
      return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // The file work follows no link and replaces a link at a target instead of writing through it.
  PlatformFiles::SetLinkSafeWrites(true);
  QApplication app(argc, argv);
  QtDialogService dialogs;
  SetDialogService(&dialogs);
  // German until a language file is read; Qt's own dialogs speak it too.
  SystemTexts::SwitchLanguage(QString());

  QStringList args = app.arguments();
  args.removeFirst();
  TFSetup setup;
  TFUpdater updater(args, setup.Texts);
  TFwait wait;
  setup.AddJobForm(&updater);
  QObject::connect(&setup, &TFSetup::LanguageRead, &updater, [&] {
    updater.ApplyTexts();
    wait.Label1->setText(setup.Texts.LNGPleaseWait);
    wait.setFixedSize(std::max(124, wait.Label1->sizeHint().width() + 16), 39);
    wait.Label1->setGeometry(wait.rect());
  });

  if (!job) {
    setup.show();
    return app.exec();
  }
  // The jobs speak the user's language, as the installer does once it is shown.
  setup.Starting = false;
  setup.Sprachdatei = vsetup::GetDefaultLanguageFile();
  if (QFileInfo(setup.Sprachdatei).isFile())
    setup.LiesSprachDatei();
  else
    setup.Sprachdatei.clear();
  updater.LanguageFile = setup.ReadLanguageFile;
  if (const QScreen *s = QGuiApplication::primaryScreen())
    wait.move(s->availableGeometry().center() - wait.rect().center());
  wait.show();
  QApplication::processEvents();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  updater.MakeUpdate();
  wait.hide();
  QApplication::restoreOverrideCursor();
  if (updater.Restart) {
    if (!updater.Error) {
      updater.BOKClick();
      return 0;
    }
    if (headless) {
      // No window shows the log: it goes to the error output.
      for (const QString &line : updater.LogLines())
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
      return 1;
    }
    updater.show();
    return app.exec();
  }
  return 0;
}
