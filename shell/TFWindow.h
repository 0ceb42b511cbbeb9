#pragma once
// The window finder: the hidden window that would find another program's visible top-level
// window by part of its title, to reuse an open browser window. On this platform a program
// can neither list nor type into the windows of other programs, so it finds none: the browser
// is always started with the address as its own argument.
#include <QString>
#include <QWidget>

class TFWindow : public QWidget {
  Q_OBJECT
public:
  explicit TFWindow(QWidget *parent = nullptr);

  using WindowHandle = quintptr;
  WindowHandle aWindowHandle = 0; // the window found; 0 for none
  QString WindowCaption;          // the title part searched for

  // The window found for the title part, or 0; always 0 here.
  WindowHandle GetWindowHandle(const QString &titlePart);
};

extern TFWindow *FWindow;
