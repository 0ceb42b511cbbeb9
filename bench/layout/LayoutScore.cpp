#include "LayoutScore.h"
#include "kivmodel/Components/ConnectionGeometry.h"
#include <algorithm>
#include <set>

using namespace kiv;

TLayoutScore ScoreLayout(const std::vector<QRect> &rects, const std::vector<std::pair<int, int>> &edges) {
  TLayoutScore s;
  // Each pair of boxes counts once, as the line that a connection draws between them.
  std::set<std::pair<int, int>> seen;
  struct Seg {
    int a, b;
    QPoint p, q;
  };
  std::vector<Seg> segs;
  for (auto [a, b] : edges) {
    if (a == b)
      continue;
    auto key = std::minmax(a, b);
    if (!seen.insert(key).second)
      continue;
    const TRect ra = TRect::FromQRect(rects[a]), rb = TRect::FromQRect(rects[b]);
    const QPoint ca = getCenter(ra), cb = getCenter(rb);
    segs.push_back({a, b, BorderPoint(ca, cb, ra), BorderPoint(cb, ca, rb)});
  }
  for (size_t i = 0; i < segs.size(); ++i) {
    const Seg &u = segs[i];
    const int minX = std::min(u.p.x(), u.q.x()), maxX = std::max(u.p.x(), u.q.x());
    const int minY = std::min(u.p.y(), u.q.y()), maxY = std::max(u.p.y(), u.q.y());
    for (size_t j = i + 1; j < segs.size(); ++j) {
      const Seg &v = segs[j];
      if (v.a == u.a || v.a == u.b || v.b == u.a || v.b == u.b)
        continue;
      if (std::max(v.p.x(), v.q.x()) < minX || std::min(v.p.x(), v.q.x()) > maxX || std::max(v.p.y(), v.q.y()) < minY ||
          std::min(v.p.y(), v.q.y()) > maxY)
        continue;
      s.crossings += TSquare::LineIntersectsLine(u.p, u.q, v.p, v.q);
    }
  }
  // As the canvas tests a line against a box: against the four sides of its rectangle; the
  // boxes are tested where the segment's bounds reach them.
  for (const Seg &u : segs) {
    const QRect bounds = QRect(u.p, u.q).normalized().adjusted(-1, -1, 1, 1);
    for (size_t b = 0; b < rects.size(); ++b)
      if (int(b) != u.a && int(b) != u.b && rects[b].intersects(bounds))
        s.throughs += TSquare::intersects(u.p, u.q, TRect::FromQRect(rects[b]));
  }
  if (!rects.empty()) {
    QRect all = rects[0];
    for (const QRect &r : rects)
      all = all.united(r);
    s.area = (long long)all.width() * all.height();
  }
  return s;
}
