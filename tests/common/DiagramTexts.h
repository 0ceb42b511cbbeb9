#pragma once
// The texts of a class diagram's connections where its canvas draws them, and the overlaps a
// reader would meet: a text on a box or on another text.
#include "kivmodel/Components/TConnection.h"
#include "kivmodel/Components/TKivConnectPanel.h"
#include "kivmodel/Components/TPanelTransparent.h"
#include "kivmodel/Components/TRtfdBox.h"
#include "kivmodel/Model/TModelEntity.h"
#include <QStringList>
#include <algorithm>

struct TPlacedText {
  int connection;
  QString text;
  TRect rect;
};

inline QVector<TPlacedText> PlacedTexts(const kiv::TKivConnectPanel &canvas) {
  QVector<TPlacedText> out;
  const QVector<kiv::TConnectionShape> shapes = canvas.PlacedShapes();
  for (qsizetype i = 0; i < shapes.size(); ++i)
    for (const kiv::TShapePrim &p : shapes[i].prims)
      if (p.kind == kiv::TShapePrim::pkText)
        out.append({int(i), p.text, p.textRect});
  return out;
}

// "text 'hat' of line 3 on box TB", "texts 'hat' of line 3 and '1' of line 5"; empty when the
// texts lie on no box and on no other text.
inline QStringList TextOverlaps(const kiv::TKivConnectPanel &canvas) {
  struct Item {
    TRect r;
    QString what;
    bool box;
  };
  QVector<Item> items;
  for (const TPlacedText &t : PlacedTexts(canvas))
    items.append({t.rect, QStringLiteral("'%1' of line %2").arg(t.text).arg(t.connection), false});
  for (QWidget *w : canvas.GetManagedObjects()) {
    if (!IsVisibleFlag(w))
      continue;
    auto *box = qobject_cast<kiv::TRtfdBox *>(w);
    const QString name = box && box->Entity ? box->Entity->Name() : QStringLiteral("?");
    items.append({TRect::FromQRect(w->geometry()), QStringLiteral("box ") + name, true});
  }
  std::sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.r.Left < b.r.Left; });
  QStringList found;
  for (qsizetype i = 0; i < items.size(); ++i)
    for (qsizetype j = i + 1; j < items.size() && items[j].r.Left < items[i].r.Right; ++j) {
      const Item &a = items[i], &b = items[j];
      if (a.box && b.box)
        continue;
      if (a.r.Top < b.r.Bottom && b.r.Top < a.r.Bottom && a.r.Left < b.r.Right && b.r.Left < a.r.Right)
        found << a.what + QStringLiteral(" on ") + b.what;
    }
  return found;
}
