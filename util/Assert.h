#pragma once
// A check of an invariant the code relies on that stays in a release build: where it does not
// hold, the silent log and the standard error get the condition and its place, and the code runs
// the action given, which takes it back to safe ground, instead of going on with wrong data:
//   VEL_ASSERT(i < rows.size(), return);
//   VEL_ASSERT(layer[v->Order] == v, continue);
// The action runs only when the condition fails; a condition that holds costs its test alone.
#include "util/SilentLog.h"

#include <QtGlobal>

namespace VelAssert {
inline void Failed(const char *condition, const char *file, int line) {
  const QString text = QStringLiteral("Invariant broken: %1 (%2:%3)")
                           .arg(QString::fromUtf8(condition), QString::fromUtf8(file))
                           .arg(line);
  qWarning("%s", qPrintable(text));
  LogSilent(text);
}
} // namespace VelAssert

#define VEL_ASSERT(cond, action)                                                                                       \
  if (Q_LIKELY(cond)) {                                                                                                \
  } else {                                                                                                             \
    VelAssert::Failed(#cond, __FILE__, __LINE__);                                                                      \
    action;                                                                                                            \
  }                                                                                                                    \
  do {                                                                                                                 \
  } while (0)
