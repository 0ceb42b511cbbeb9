#include "shell/TFWindow.h"

TFWindow *FWindow = nullptr;

TFWindow::TFWindow(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FWindow"));
  setWindowTitle(QStringLiteral("EnumWindows - Demo"));
}

TFWindow::WindowHandle TFWindow::GetWindowHandle(const QString &titlePart) {
  aWindowHandle = 0;
  WindowCaption = titlePart;
  // No listing of other programs' windows exists to search.
  return aWindowHandle;
}
