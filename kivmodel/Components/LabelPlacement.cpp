#include "kivmodel/Components/LabelPlacement.h"
#include <QHash>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace kiv {

namespace {

bool Overlap(const TRect &a, const TRect &b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

// Rectangles filed by the square cells they cover, so that a text meets only its neighbours.
class TRectGrid {
public:
  void Add(const TRect &r) {
    const int id = int(rects_.size());
    rects_.push_back(r);
    stamps_.push_back(0);
    ForCells(r, [&](quint64 key) {
      cells_[key].push_back(id);
      return false;
    });
  }
  bool Meets(const TRect &r) const {
    return ForCells(r, [&](quint64 key) {
      const auto it = cells_.constFind(key);
      return it != cells_.cend() &&
             std::any_of(it->cbegin(), it->cend(), [&](int id) { return Overlap(r, rects_[size_t(id)]); });
    });
  }
  // The rectangles that meet the window, each once.
  void Gather(const TRect &window, std::vector<TRect> &out) {
    out.clear();
    ++stamp_;
    ForCells(window, [&](quint64 key) {
      const auto it = cells_.constFind(key);
      if (it != cells_.cend())
        for (int id : *it)
          if (stamps_[size_t(id)] != stamp_ && Overlap(window, rects_[size_t(id)])) {
            stamps_[size_t(id)] = stamp_;
            out.push_back(rects_[size_t(id)]);
          }
      return false;
    });
  }

private:
  static constexpr int Cell = 256;
  static int CellOf(int v) { return v >= 0 ? v / Cell : -((Cell - 1 - v) / Cell); }
  // Calls f for each cell r covers until f answers true; answers whether it did.
  template <class F> static bool ForCells(const TRect &r, F f) {
    for (int cx = CellOf(r.Left); cx <= CellOf(r.Right - 1); ++cx)
      for (int cy = CellOf(r.Top); cy <= CellOf(r.Bottom - 1); ++cy)
        if (f((quint64(quint32(cx)) << 32) | quint32(cy)))
          return true;
    return false;
  }
  std::vector<TRect> rects_;
  std::vector<int> stamps_;
  int stamp_ = 0;
  QHash<quint64, std::vector<int>> cells_;
};

// The places tried around a text's own, in steps of Step pixels along its line (a) and off it
// (b, positive on its own side), cheapest first: a text that slides along its line stays beside
// it, so a step off the line costs twice a step along it, and one across it six times.
constexpr int Step = 2, Reach = 120;
struct TOffset {
  short a, b;
  int Cost() const { return a * a + (b < 0 ? 36 : 4) * b * b; }
};

const std::vector<TOffset> &Offsets() {
  static const std::vector<TOffset> table = [] {
    std::vector<TOffset> t;
    for (int a = -Reach; a <= Reach; ++a)
      for (int b = -Reach; b <= Reach; ++b)
        if (TOffset o{short(a), short(b)}; o.Cost() <= 4 * Reach * Reach)
          t.push_back(o);
    std::sort(t.begin(), t.end(), [](TOffset x, TOffset y) {
      const int cx = x.Cost(), cy = y.Cost();
      if (cx != cy)
        return cx < cy;
      if (x.b != y.b)
        return x.b > y.b;
      return x.a > y.a;
    });
    return t;
  }();
  return table;
}

bool Inside(const TRect &r, const TRect &area) {
  return r.Left >= area.Left && r.Top >= area.Top && r.Right <= area.Right && r.Bottom <= area.Bottom;
}

TRect Moved(const TRect &r, QPoint d) { return {r.Left + d.x(), r.Top + d.y(), r.Right + d.x(), r.Bottom + d.y()}; }

QPoint Offset(const TShapePrim &p, double a, double b) {
  return QPoint(RoundEven(Step * (a * p.along.x() + b * p.away.x())),
                RoundEven(Step * (a * p.along.y() + b * p.away.y())));
}

// The key that orders the connections: end points, then texts.
struct TOrderKey {
  int fx, fy, tx, ty;
  QString texts;
  bool operator<(const TOrderKey &o) const {
    if (fx != o.fx)
      return fx < o.fx;
    if (fy != o.fy)
      return fy < o.fy;
    if (tx != o.tx)
      return tx < o.tx;
    if (ty != o.ty)
      return ty < o.ty;
    return texts < o.texts;
  }
};

TOrderKey KeyOf(const TConnectionShape &s) {
  TOrderKey k{s.FromP.x(), s.FromP.y(), s.ToP.x(), s.ToP.y(), QString()};
  for (const TShapePrim &p : s.prims)
    if (p.kind == TShapePrim::pkText)
      k.texts += p.text + QChar(0);
  return k;
}

} // namespace

namespace {

// The cheapest free place for a text whose own place is taken. The obstacles near it are
// gathered once into a short list, widened when a place farther off is tried; the one that
// blocked the last place is tried first, as it mostly blocks the next as well.
TRect NearestFree(const TShapePrim &p, TRectGrid &obstacles, const TRect &area) {
  const TRect start = p.textRect;
  std::vector<TRect> near;
  int reach = -1;
  size_t last = 0;
  const auto blocked = [&](const TRect &r) {
    if (!Inside(r, area))
      return true;
    if (last < near.size() && Overlap(r, near[last]))
      return true;
    for (size_t k = 0; k < near.size(); ++k)
      if (Overlap(r, near[k])) {
        last = k;
        return true;
      }
    return false;
  };
  for (const TOffset o : Offsets()) {
    const QPoint d = Offset(p, o.a, o.b);
    const int far = std::max(std::abs(d.x()), std::abs(d.y()));
    if (far > reach) {
      reach = std::max(64, 4 * far);
      obstacles.Gather({start.Left - reach, start.Top - reach, start.Right + reach, start.Bottom + reach}, near);
      last = 0;
    }
    if (const TRect r = Moved(start, d); !blocked(r))
      return r;
  }
  // Farther off the line, on its side, then on the other.
  for (int side : {1, -1})
    for (int b = Reach + 1; b <= 20000 / Step; ++b)
      if (const TRect r = Moved(start, Offset(p, 0, side * b)); Inside(r, area) && !obstacles.Meets(r))
        return r;
  return start;
}

} // namespace

void PlaceLabels(const QVector<TConnectionShape *> &shapes, const QVector<TRect> &boxes, const TRect &area) {
  // Boxes a pixel wider all round, so that a text that only meets them keeps a pixel off.
  TRectGrid obstacles;
  for (const TRect &b : boxes)
    obstacles.Add({b.Left - 1, b.Top - 1, b.Right + 1, b.Bottom + 1});
  std::vector<TOrderKey> keys;
  keys.reserve(size_t(shapes.size()));
  for (const TConnectionShape *s : shapes)
    keys.push_back(KeyOf(*s));
  std::vector<int> order(size_t(shapes.size()));
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int x, int y) { return keys[size_t(x)] < keys[size_t(y)]; });

  for (int i : order)
    for (TShapePrim &p : shapes[i]->prims) {
      if (p.kind != TShapePrim::pkText || p.textRect.IsEmpty())
        continue;
      const TRect &r = p.textRect;
      if (!Inside(r, area) || obstacles.Meets(r))
        p.textRect = NearestFree(p, obstacles, area);
      obstacles.Add(p.textRect);
    }
}

void TLabelPlacer::Place(const QVector<TConnectionShape *> &shapes, const QVector<TRect> &boxes, const TRect &area) {
  // Everything the places depend on: each line's ends, each text's place, ways and words, the
  // boxes. The ways are kept to a millionth, far finer than a pixel over any canvas.
  QVector<qint64> input;
  const auto rect = [&input](const TRect &r) { input << r.Left << r.Top << r.Right << r.Bottom; };
  const auto way = [&input](QPointF v) { input << std::llround(v.x() * 1e6) << std::llround(v.y() * 1e6); };
  for (const TConnectionShape *s : shapes) {
    input << s->FromP.x() << s->FromP.y() << s->ToP.x() << s->ToP.y() << s->prims.size();
    for (const TShapePrim &p : s->prims)
      if (p.kind == TShapePrim::pkText) {
        rect(p.textRect);
        way(p.away);
        way(p.along);
        input << qint64(qHash(p.text));
      }
  }
  input << -1;
  rect(area);
  for (const TRect &b : boxes)
    rect(b);
  if (input == input_) {
    qsizetype k = 0;
    for (TConnectionShape *s : shapes)
      for (TShapePrim &p : s->prims)
        if (p.kind == TShapePrim::pkText)
          p.textRect = output_[k++];
    return;
  }
  PlaceLabels(shapes, boxes, area);
  input_ = std::move(input);
  output_.clear();
  for (const TConnectionShape *s : shapes)
    for (const TShapePrim &p : s->prims)
      if (p.kind == TShapePrim::pkText)
        output_ << p.textRect;
}

} // namespace kiv
