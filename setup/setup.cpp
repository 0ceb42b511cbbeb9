// setup: the installer and uninstaller, and the jobs the program hands over to it (copying an
// update over the installation, writing file associations and settings values).
#include "config/store/SystemTexts.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/widgets/QtDialogService.h"
#include "setup/SetupUtils.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"
#include "setup/TFUpdater.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char *argv[]) {
  vsetup::FollowInvokingUser();
  // setup may run with administrator rights for a user: its file work follows no link a user
  // could have made and leaves the places of other users to their own rights.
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

  const QString first = args.value(0);
  if (first != QLatin1String("-Update") && first != QLatin1String("-Registry")) {
    setup.show();
    return app.exec();
  }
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
    updater.show();
    return app.exec();
  }
  return 0;
}
