#pragma once
// The wait cursor over the whole program for as long as the guard lives, so every way out of a
// long step (an early return, an exception) gives the user's cursor back.
#include <QApplication>

class WaitCursor {
public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor &) = delete;
  WaitCursor &operator=(const WaitCursor &) = delete;
};
