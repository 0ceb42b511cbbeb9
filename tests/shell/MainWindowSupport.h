#pragma once
// A main window as the tests of documents inside it need it: every document kind registered,
// shown at a fixed size.
#include "shell/ProgramKinds.h"
#include "shell/TFJava.h"

#include <QApplication>

inline TFJava *NewShownMainWindow() {
  RegisterDocumentKinds();
  auto *java = new TFJava();
  java->resize(1000, 700);
  java->show();
  QApplication::processEvents();
  return java;
}
