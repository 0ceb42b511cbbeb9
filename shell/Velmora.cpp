// The program's entry: the fixed start-up order of the single forms, then the message loop.
#include "platform/FileNames.h"
#include "platform/widgets/QtDialogService.h"
#include "util/widgets/TDMImages.h"
#include "shell/TFJava.h"
#include "editor/TFObjectGenerator.h"
#include "shell/TFMessages.h"
#include "shell/ProgramKinds.h"
#include "sequence/TFConnectForm.h"
#include "shell/TFUpdate.h"
#include "shell/TFWindow.h"
#include "uml/TFClassEditor.h"

#include <QApplication>

#include "config/TFKonfiguration.h"
#include "config/store/SystemTexts.h"
#include "shell/log/TFExceptionStack.h"
#include "uml/TFAssoziation.h"

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QtDialogService dialogs;
  SetDialogService(&dialogs);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  // The class library's own texts (key names, dialog buttons, colours) come from the chosen
  // language file before any form exists.
  SystemTexts::InitClassLibraryTexts(arguments);
  // The stored GUI style applies before any form exists.
  TFKonfiguration::getGUIStyle(arguments);
  RegisterDocumentKinds();
  auto *java = new TFJava();
  java->CommandLineFiles = FileNames::TextArguments(argc, argv, &java->UnnamedCommandLineFiles);
  QCoreApplication::processEvents();

  auto *images = new TDMImages(&app);
  QApplication::setWindowIcon(images->Icon(TImage::Program, false));
  FKonfiguration = new TFKonfiguration(nullptr, arguments);
  FExceptionStack = new TFExceptionStack();
  auto *objectGenerator = new TFObjectGenerator();
  // Docked in the main window, which frees it.
  new TFMessages(java);
  FWindow = new TFWindow();
  FUpdate = new TFUpdate(java);
  FClassEditor = new TFClassEditor(java);
  FAssoziation = new TFAssoziation(java);
  FConnectForm = new TFConnectForm(java);
  java->Init();
  java->show();
  const int result = QApplication::exec();

  delete java;
  FConnectForm = nullptr; // the main window owned it
  delete objectGenerator;
  delete FWindow;
  FWindow = nullptr;
  delete FExceptionStack;
  FExceptionStack = nullptr;
  delete FKonfiguration;
  FKonfiguration = nullptr;
  delete images;
  SetDialogService(nullptr);
  return result;
}
