#include "shell/ProgramStart.h"

#include "config/TFKonfiguration.h"
#include "config/store/SystemTexts.h"
#include "editor/TFObjectGenerator.h"
#include "sequence/TFConnectForm.h"
#include "shell/ProgramKinds.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"
#include "shell/TFUpdate.h"
#include "shell/TFWindow.h"
#include "shell/log/TFExceptionStack.h"
#include "uml/TFAssoziation.h"
#include "util/widgets/TDMImages.h"

#include <QApplication>

TProgramStart::TProgramStart(const QStringList &arguments, const QStringList &files, const QStringList &unnamedFiles,
                             const QString &programFolder) {
  // The class library's own texts (key names, dialog buttons, colours) come from the chosen
  // language file before any form exists.
  SystemTexts::InitClassLibraryTexts(arguments, programFolder);
  // The stored GUI style applies before any form exists.
  TFKonfiguration::getGUIStyle(arguments, programFolder);
  RegisterDocumentKinds();
  Java = new TFJava();
  Java->CommandLineFiles = files;
  Java->UnnamedCommandLineFiles = unnamedFiles;
  QCoreApplication::processEvents();

  images_ = new TDMImages(qApp);
  QApplication::setWindowIcon(images_->Icon(TImage::Program, false));
  FKonfiguration = new TFKonfiguration(nullptr, arguments, programFolder);
  FExceptionStack = new TFExceptionStack();
  objectGenerator_ = new TFObjectGenerator();
  // Docked in the main window, which frees it.
  new TFMessages(Java);
  FWindow = new TFWindow();
  FUpdate = new TFUpdate(Java);
  // The class editor is made when it is first used (the main window's binding): until then
  // nothing of it shows, and it stores its choices only once it exists.
  FAssoziation = new TFAssoziation(Java);
  FConnectForm = new TFConnectForm(Java);
  Java->Init();
}

TProgramStart::~TProgramStart() {
  delete Java;
  FConnectForm = nullptr; // the main window owned it
  delete objectGenerator_;
  delete FWindow;
  FWindow = nullptr;
  delete FExceptionStack;
  FExceptionStack = nullptr;
  delete FKonfiguration;
  FKonfiguration = nullptr;
  delete images_;
}
