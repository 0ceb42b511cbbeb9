// The program's entry: the fixed start-up order of the single forms, then the message loop.
#include "platform/widgets/QtDialogService.h"
#include "util/widgets/TDMImages.h"
#include "shell/TFJava.h"
#ifdef VEL_HAS_EDITOR_FORM
#include "editor/TFObjectGenerator.h"
#endif
#include "shell/TFMessages.h"
#include "explorer/TFExplorer.h"
#include "structogram/TFStructogram.h"
#include "shell/TFUpdate.h"
#include "shell/TFWindow.h"

#include <QApplication>

#ifdef VEL_HAS_CONFIG
#include "config/TFKonfiguration.h"
#include "config/store/SystemTexts.h"
#endif
#ifdef VEL_HAS_SHELL_LOG
#include "shell/log/TFExceptionStack.h"
#endif

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QtDialogService dialogs;
  SetDialogService(&dialogs);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
#ifdef VEL_HAS_CONFIG
  // The class library's own texts (key names, dialog buttons, colours) come from the chosen
  // language file before any form exists.
  SystemTexts::InitClassLibraryTexts(arguments);
  // The stored GUI style applies before any form exists.
  TFKonfiguration::getGUIStyle(arguments);
#endif
  RegisterExplorerKind();
  RegisterStructogramKind();
  auto *java = new TFJava();
  java->CommandLineFiles = arguments;
  QCoreApplication::processEvents();

  auto *images = new TDMImages(&app);
  QApplication::setWindowIcon(images->Icon(TImage::Program, false));
#ifdef VEL_HAS_CONFIG
  FKonfiguration = new TFKonfiguration(nullptr, arguments);
#endif
#ifdef VEL_HAS_SHELL_LOG
  FExceptionStack = new TFExceptionStack();
#endif
#ifdef VEL_HAS_EDITOR_FORM
  auto *objectGenerator = new TFObjectGenerator();
#endif
  // Docked in the main window, which frees it.
  new TFMessages(java);
  FWindow = new TFWindow();
  FUpdate = new TFUpdate(java);
  java->Init();
  java->show();
  const int result = QApplication::exec();

  delete java;
#ifdef VEL_HAS_EDITOR_FORM
  delete objectGenerator;
#endif
  delete FWindow;
  FWindow = nullptr;
#ifdef VEL_HAS_SHELL_LOG
  delete FExceptionStack;
  FExceptionStack = nullptr;
#endif
#ifdef VEL_HAS_CONFIG
  delete FKonfiguration;
  FKonfiguration = nullptr;
#endif
  delete images;
  SetDialogService(nullptr);
  return result;
}
