#pragma once
// Shared pieces of the structogram core tests.
#include "structogram/core/TStrElement.h"
#include "config/store/TMemorySettings.h"
#include "structogram/core/TStructogramSettings.h"
#include <QFont>

// A font the test machine has, so that text widths are real.
inline QFont TestFont(int points = 12) { return QFont(QStringLiteral("DejaVu Sans"), points); }

inline TStrStatement *Statement(TStrList *list, const QString &text) {
  auto *s = new TStrStatement(list);
  s->text = text;
  return s;
}

// Appends elements to the end of a diagram's top chain, one after the other.
struct TAppend {
  TStrList *list;
  TStrElement *at;
  explicit TAppend(TStrList *d) : list(d), at(d->Last()) {}
  template <class T> T *operator()(T *e) {
    list->insert(at, e);
    at = e;
    return e;
  }
};

// Restores the process-wide settings when a test changed them; the stored options are fresh
// defaults in memory for the scope.
struct TSettingsScope {
  TStructogramSettings saved = StructogramSettings();
  TScopedMemorySettings stored;
  ~TSettingsScope() { StructogramSettings() = saved; }
};

// Every box and text position of the element and what it holds, in a fixed order.
inline void CollectGeometry(const TStrElement *e, QList<QList<int>> &out) {
  for (; e; e = e->next) {
    out.append({e->Kind, e->rct.Left, e->rct.Top, e->rct.Right, e->rct.Bottom, e->textPos.x(), e->textPos.y()});
    for (const TStrListHead *h : e->Lists())
      CollectGeometry(h, out);
  }
}
