#pragma once
// Small helpers the source files of the structogram elements share.

#include "structogram/core/TStrElement.h"
#include "platform/DiagramPainter.h"

#include <QFont>
#include <QString>

namespace StrElementHelpers {

inline const QString CRLF = QStringLiteral("\r\n");

inline int FontPoints(const QFont &f) {
  if (f.pointSize() > 0)
    return f.pointSize();
  if (f.pixelSize() > 0)
    return RoundEven(f.pixelSize() * 72.0 / 96.0);
  return 12;
}

// Every node after the head; with a case label first for a case list.
template <class F> void ForEachAfter(const TStrElement *head, F f) {
  for (TStrElement *e = head->next; e; e = e->next)
    f(e);
}

} // namespace StrElementHelpers
