// The program's entry: the fixed start-up order of the single forms, then the message loop.
#include "platform/FileNames.h"
#include "platform/widgets/QtDialogService.h"
#include "shell/ProgramStart.h"
#include "shell/TFJava.h"

#include <QApplication>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Velmora"));
  QtDialogService dialogs;
  SetDialogService(&dialogs);
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  QStringList unnamed;
  const QStringList files = FileNames::TextArguments(argc, argv, &unnamed);
  int result = 0;
  {
    TProgramStart program(arguments, files, unnamed);
    program.Java->show();
    result = QApplication::exec();
  }
  SetDialogService(nullptr);
  return result;
}
