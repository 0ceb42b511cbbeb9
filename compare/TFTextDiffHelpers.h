#pragma once
// What the compare window's source files share.

#include <QString>

namespace TextDiffHelpers {

// A language text with its "%d" filled in.
inline QString Format(QString text, int n) {
  text.replace(QLatin1String("%d"), QString::number(n));
  text.replace(QLatin1String("%%"), QLatin1String("%"));
  return text;
}

} // namespace TextDiffHelpers
