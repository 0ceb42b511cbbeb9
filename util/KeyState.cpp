// The keyboard's state. Apart from the other text routines, so programs without a GUI do not
// need the GUI library.
#include "util/Text.h"

#include <QGuiApplication>

bool IsCtrlPressed() {
  // The keyboard state needs a GUI; headless there is no key held.
  if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    return false;
  return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}
