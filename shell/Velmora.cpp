// The program's entry: the fixed start-up order of the single forms, then the message loop.
#include "platform/FileNames.h"
#include "platform/widgets/QtDialogService.h"
#include "shell/ProgramStart.h"
#include "shell/TFJava.h"

#include <QApplication>

#include <malloc.h>

int main(int argc, char **argv) {
  // Large blocks (a text read, its copies for a parse) go back to the system when they are freed.
  // Left to itself the allocator raises this bound to the largest block freed so far, and the
  // blocks of that size after it stay in the heap, resident, once freed.
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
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
