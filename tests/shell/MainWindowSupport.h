#pragma once
// A main window as the tests of documents inside it need it: every document kind registered,
// shown at a fixed size.
#include "config/TFKonfiguration.h"
#include "config/store/SystemTexts.h"
#include "editor/TFObjectGenerator.h"
#include "shell/ProgramKinds.h"
#include "shell/TFJava.h"
#include "shell/TFMessages.h"

#include <QApplication>
#include <QTimer>

inline TFJava *NewShownMainWindow() {
  RegisterDocumentKinds();
  auto *java = new TFJava();
  java->resize(1000, 700);
  java->show();
  QApplication::processEvents();
  return java;
}

// The program as its entry starts it, to the end of the deferred start (run at once, not by its
// timer): the class library's texts and the style of the program folder, the main window, the
// configuration and the forms, Init, the files opened. Closed and deleted with this.
struct TStartedProgram {
  TFJava *Java = nullptr;
  TFKonfiguration *Config = nullptr;
  TFObjectGenerator *Generator = nullptr;

  void Start(const QString &programFolder, const QStringList &files = {}) {
    const QStringList arguments;
    SystemTexts::InitClassLibraryTexts(arguments, programFolder);
    TFKonfiguration::getGUIStyle(arguments, programFolder);
    Java = NewShownMainWindow();
    Java->CommandLineFiles = files;
    Config = new TFKonfiguration(nullptr, {}, programFolder);
    Generator = new TFObjectGenerator();
    new TFMessages(Java);
    Java->Init();
    Java->Timer->stop();
    Java->OpenFiles();
    for (int i = 0; i < 3; ++i)
      QApplication::processEvents();
  }
  void Close() {
    if (Java)
      Java->close();
    delete Java;
    Java = nullptr;
    delete Generator;
    Generator = nullptr;
    delete Config;
    Config = nullptr;
    QApplication::processEvents();
  }
  ~TStartedProgram() { Close(); }
};
