#include "platform/widgets/WindowCaption.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

int CaptionWidth(const QWidget *window) {
  QFont font = QApplication::font();
  font.setBold(true);
  // Window managers set titles in a bold face of about the desktop's size, with the window icon
  // at the left and three buttons at the right.
  constexpr int TitleBarRoom = 128;
  return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + TitleBarRoom;
}
