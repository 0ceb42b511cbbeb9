// setup: the installer and uninstaller, and the jobs the program hands over to it (copying an
// update over the installation, writing file associations and settings values). Its windows run
// with the rights of the user who started it; what needs root's rights is done by setup-helper.
#include "config/store/SystemTexts.h"
#include "platform/Dialogs.h"
#include "platform/FileAccess.h"
#include "platform/UserRights.h"
#include "platform/widgets/QtDialogService.h"
#include "setup/SetupUtils.h"
#include "setup/TFMemo.h"
#include "setup/TFSetup.h"
#include "setup/TFUpdater.h"
#include "setup/core/HelperProtocol.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Started with root's rights for a user (pkexec, sudo): no window may run as root, so before Qt
// makes any, setup hands over to its helper, which starts setup again as the user and keeps
// root's rights for the helper's own verbs.
int HandOverToHelper(int argc, char *argv[]) {
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 127;
  self[n] = '\0';
  std::string folder(self);
  folder.erase(folder.rfind('/') + 1);
  const std::string helperProgram = folder + helper::kProgramName;
  std::vector<char *> args{const_cast<char *>(helperProgram.c_str()), const_cast<char *>(helper::kServeSetup), self};
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execv(helperProgram.c_str(), args.data());
  std::perror(helperProgram.c_str());
  return 127;
}

bool HasDisplay() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
         !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[]) {
  if (::geteuid() == 0 && UserRights::InvokingUser()) return HandOverToHelper(argc, argv);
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
  if (QFileInfo(setup.Sprachdatei).isFile()) setup.LiesSprachDatei();
  else setup.Sprachdatei.clear();
  updater.LanguageFile = setup.Sprachdatei;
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
    if (headless) return 1;
    updater.show();
    return app.exec();
  }
  return 0;
}
