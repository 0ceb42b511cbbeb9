/*
 * Turns QPainter drawing into the bytes of a placeable Windows metafile. WmfDevice lends the
 * painter its engine, which maps shapes, text and images to 16-bit coordinates and appends them to
 * one growing buffer as records. Drawing code brings the clip up to date first and then selects
 * pen, brush or font, because a clip change restores the saved state and drops what was selected.
 * State changes from the painter are merely remembered; records for them follow when something is
 * drawn. The headers and the closing record are added around a copy of the buffer when the file's
 * bytes are asked for.
 */
#include "platform/wmf/WmfDevice.h"

#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/Win1252.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

// Record functions of the format.
enum : quint16 {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_SETBKMODE = 0x0102,
  META_SETPOLYFILLMODE = 0x0106,
  META_RESTOREDC = 0x0127,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_DELETEOBJECT = 0x01F0,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_INTERSECTCLIPRECT = 0x0416,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_POLYPOLYGON = 0x0538,
  META_EXTTEXTOUT = 0x0A32,
  META_STRETCHDIB = 0x0F43,
};

constexpr quint16 PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5;
constexpr quint16 BS_SOLID = 0, BS_NULL = 1;
constexpr quint16 TRANSPARENT = 1, ALTERNATE = 1, WINDING = 2, TA_BASELINE = 24;
constexpr quint32 SRCCOPY = 0x00CC0020;
constexpr int DevicePpi = 96;
// The largest signed 16-bit value; the device scales larger pictures down to it.
constexpr int MaxCoordinate = 32767;

// Red goes in the lowest byte, the reverse of Qt's own order: QColor(255, 128, 0) gives
// 0x000080FF.
quint32 ColorRef(const QColor &c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }

// Values out of range stick to the limit instead of wrapping to the other side: 40000 becomes
// 32767, not a negative coordinate. Halves round away from zero.
qint16 Clamp16(double v) { return qint16(std::clamp<long>(std::lround(v), -32768, 32767)); }

// One record's parameters, as the words and bytes the format lays out.
class Params {
public:
  // Low byte first, whatever the host's byte order. Bits above the sixteenth are dropped, and -1
  // is written as FF FF.
  void w(int v) { words.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); }
  void dw(quint32 v) {
    w(int(v & 0xFFFF));
    w(int(v >> 16));
  }
  // Record sizes are counted in 16-bit words, so an odd number of bytes gets a zero after it.
  void bytes(const QByteArray &b) {
    words.append(b);
    if (b.size() % 2)
      words.append('\0');
  }
  QByteArray words;
};

} // namespace

// Besides the records, the engine keeps a model of what a reader will have selected at this point
// of the file, so unchanged pens, brushes, fonts and modes are not written again. AllFeatures
// makes QPainter pass on gradients, transforms and transparency as they are; the engine reduces
// them to what the format can hold.
class WmfPaintEngine : public QPaintEngine {
public:
  WmfPaintEngine(int w, int h, double scale) : QPaintEngine(AllFeatures), w_(w), h_(h), scale_(scale) {}

  bool begin(QPaintDevice *) override {
    // Origin and extent belong to the whole picture, so a second painter on the same device does
    // not write them again.
    if (!preambleDone_) {
      Params org;
      org.w(0);
      org.w(0);
      Rec(META_SETWINDOWORG, org);
      Params ext;
      // Height comes before width: this format stores such parameter pairs with y first. Point
      // lists are the exception, with x first.
      ext.w(h_);
      ext.w(w_);
      Rec(META_SETWINDOWEXT, ext);
      preambleDone_ = true;
    }
    // Painting starts from a saved state with only the stock objects selected, so a clip can
    // be dropped by restoring it.
    Rec(META_SAVEDC, Params());
    saved_ = true;
    // No clip is in force after the fresh save, so the next drawing call compares its clip with
    // none.
    emittedClip_.reset();
    ForgetSelection();
    return true;
  }

  bool end() override {
    // The restore comes before the deletions: it puts the stock objects back, so none of the
    // objects deleted below is still selected.
    if (saved_) {
      Params p;
      p.w(-1);
      Rec(META_RESTOREDC, p);
      saved_ = false;
    }
    ForgetSelection();
    for (int i = 0; i < int(slots_.size()); ++i)
      if (slots_[i])
        DeleteObject(i);
    // The slots are free now; -1 keeps a later painting session from deleting or selecting objects
    // that no longer exist.
    penSlot_ = brushSlot_ = fontSlot_ = -1;
    return true;
  }

  Type type() const override { return User; }

  void updateState(const QPaintEngineState &state) override {
    // The transform is taken over first because SetClip maps the clip through transform_. When
    // both change at once, the other order would place the clip with the old transform.
    const DirtyFlags f = state.state();
    if (f & DirtyTransform)
      transform_ = state.transform();
    if (f & DirtyPen)
      pen_ = state.pen();
    if (f & DirtyBrush)
      brush_ = state.brush();
    if (f & DirtyFont)
      font_ = state.font();
    // Switching the clip off leaves clip_ alone, so switching it on again brings the same
    // rectangle back.
    if (f & DirtyClipEnabled)
      clipEnabled_ = state.isClipEnabled();
    // Regions and paths are both reduced to their bounding rectangle, the one clip shape this
    // engine writes.
    if (f & DirtyClipRegion)
      SetClip(state.clipOperation(), QRectF(state.clipRegion().boundingRect()));
    if (f & DirtyClipPath)
      SetClip(state.clipOperation(), state.clipPath().boundingRect());
  }

  using QPaintEngine::drawEllipse;
  using QPaintEngine::drawLines;
  using QPaintEngine::drawPoints;
  using QPaintEngine::drawPolygon;
  using QPaintEngine::drawRects;

  void drawRects(const QRectF *rects, int n) override {
    if (brush_.style() == Qt::TexturePattern) {
      for (int i = 0; i < n; ++i)
        TileTexture(rects[i]);
      // The tiles have already filled the area, so the outline is drawn without a brush. The
      // texture brush must come back afterwards, as the painter reports a brush only when it
      // changes.
      QBrush keep = brush_;
      brush_ = Qt::NoBrush;
      DrawRectsPlain(rects, n);
      brush_ = keep;
      return;
    }
    DrawRectsPlain(rects, n);
  }

  void drawLines(const QLineF *lines, int n) override {
    if (!HasPen())
      return;
    SyncClip();
    SelectPen(pen_);
    for (int i = 0; i < n; ++i) {
      const QPoint a = Map(lines[i].p1()), b = Map(lines[i].p2());
      Point(META_MOVETO, a);
      Point(META_LINETO, b);
    }
  }

  // Points come mostly from lines plotted pixel by pixel; runs of neighbouring points are
  // written as polylines, so the picture stays a drawing and small.
  void drawPoints(const QPointF *points, int n) override {
    if (!HasPen() || n <= 0)
      return;
    SyncClip();
    const QColor color = pen_.color();
    std::vector<QPoint> chain;
    // A lone point becomes a pixel record; two or more go out as a polyline. The chain is empty
    // afterwards in either case.
    auto flush = [&] {
      if (chain.size() == 1) {
        Params p;
        p.dw(ColorRef(color));
        p.w(chain[0].y());
        p.w(chain[0].x());
        Rec(META_SETPIXEL, p);
      } else if (chain.size() > 1) {
        WriteChain(chain);
      }
      chain.clear();
    };
    for (int i = 0; i < n; ++i) {
      const QPoint p = Map(points[i]);
      if (!chain.empty()) {
        // The chain goes on while the next point is one of the eight neighbours of the last. With
        // (5,5), (6,6), (8,6) the first two form a chain and the third starts a new one; a
        // repeated point starts a new one too.
        const QPoint d = p - chain.back();
        if (d == QPoint() || std::abs(d.x()) > 1 || std::abs(d.y()) > 1)
          flush();
      }
      chain.push_back(p);
    }
    flush();
  }

  void drawPolygon(const QPointF *points, int n, PolygonDrawMode mode) override {
    if (n < 2)
      return;
    SyncClip();
    QVector<QPoint> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i)
      pts.append(Map(points[i]));
    if (mode == PolylineMode) {
      if (!HasPen())
        return;
      SelectPen(pen_);
      PointList(META_POLYLINE, pts);
      return;
    }
    if (!HasPen() && !HasBrush())
      return;
    // A polygon record is outlined with whatever pen is selected, so having no pen means selecting
    // a null pen, not skipping the selection.
    SelectPen(HasPen() ? pen_ : QPen(Qt::NoPen));
    SelectBrush(brush_);
    SetPolyFillMode(mode == WindingMode ? WINDING : ALTERNATE);
    PointList(META_POLYGON, pts);
  }

  void drawEllipse(const QRectF &r) override {
    // The path's curves are flattened to polygons in drawPath, so an ellipse is filled and
    // outlined like other paths.
    QPainterPath path;
    path.addEllipse(r);
    drawPath(path);
  }

  void drawPath(const QPainterPath &path) override {
    SyncClip();
    // Filling and outlining are separate passes. The fill puts all subpaths into one record so
    // that holes stay open; the outline is written as polylines, since a polygon record would also
    // draw a closing line on open subpaths.
    const QList<QPolygonF> polys = path.toSubpathPolygons();
    if (HasBrush()) {
      Params p;
      QList<QVector<QPoint>> mapped;
      for (const QPolygonF &poly : polys) {
        QVector<QPoint> pts;
        for (const QPointF &pt : poly)
          pts.append(Map(pt));
        if (pts.size() >= 2)
          mapped.append(pts);
      }
      if (!mapped.isEmpty()) {
        // The fill has no outline of its own; the second pass draws it.
        SelectPen(QPen(Qt::NoPen));
        SelectBrush(brush_);
        SetPolyFillMode(path.fillRule() == Qt::WindingFill ? WINDING : ALTERNATE);
        // The layout is the number of polygons, then each one's point count, then all points. A
        // triangle and a square given as 3 and 4 points start with 2, 3, 4, followed by 14
        // coordinate words.
        p.w(int(mapped.size()));
        for (const auto &pts : mapped)
          p.w(int(pts.size()));
        for (const auto &pts : mapped)
          for (const QPoint &pt : pts) {
            p.w(pt.x());
            p.w(pt.y());
          }
        Rec(META_POLYPOLYGON, p);
      }
    }
    if (HasPen()) {
      SelectPen(pen_);
      for (const QPolygonF &poly : polys) {
        QVector<QPoint> pts;
        for (const QPointF &pt : poly)
          pts.append(Map(pt));
        if (pts.size() >= 2)
          PointList(META_POLYLINE, pts);
      }
    }
  }

  void drawTextItem(const QPointF &p, const QTextItem &item) override {
    const QString text = item.text();
    if (text.isEmpty() || pen_.style() == Qt::NoPen)
      return;
    SyncClip();
    SelectFont(item.font());
    SetTextColor(pen_.color());
    if (!textModeSet_) {
      // Readers do not all keep these through a restore, so they follow every one.
      Rec1(META_SETBKMODE, TRANSPARENT);
      Rec1(META_SETTEXTALIGN, TA_BASELINE);
      textModeSet_ = true;
    }
    const QPoint at = Map(p);
    // The cut keeps the length within a signed 16-bit word.
    const QByteArray bytes = Win1252::Encode(text).left(32767);
    Params r;
    r.w(at.y());
    r.w(at.x());
    // The count is the real length, without the padding byte that bytes() may add: three
    // characters encoded as three bytes give count 3 and four bytes of data.
    r.w(int(bytes.size()));
    // No option flags, so no rectangle follows and the text comes next.
    r.w(0);
    r.bytes(bytes);
    Rec(META_EXTTEXTOUT, r);
  }

  void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override {
    drawImage(r, pm.toImage(), sr, Qt::AutoColor);
  }

  void drawImage(const QRectF &r, const QImage &image, const QRectF &sr, Qt::ImageConversionFlags) override {
    // Fractional source edges are widened to whole pixels, then cut to the image, so copying never
    // reads outside it.
    const QRect src = sr.toAlignedRect().intersected(image.rect());
    if (src.isEmpty())
      return;
    SyncClip();
    // Transparent parts are laid on white: the format's bitmaps have no alpha.
    QImage part(src.size(), QImage::Format_RGB32);
    // The white has to be there before the image is painted over it: half-transparent black then
    // ends up mid grey.
    part.fill(Qt::white);
    {
      QPainter p(&part);
      p.drawImage(QPoint(0, 0), image, src);
    }
    const int w = part.width(), h = part.height();
    // Bitmap rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, so the row gets
    // 16.
    const int rowBytes = (w * 3 + 3) & ~3;
    // The 40-byte header is followed by the rows. Header fields not set below, and the padding at
    // the row ends, rely on the zero fill.
    QByteArray dib(40 + rowBytes * h, '\0');
    auto put32 = [&](int at, quint32 v) {
      for (int i = 0; i < 4; ++i)
        dib[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    put32(0, 40);
    put32(4, quint32(w));
    put32(8, quint32(h)); // bottom-up rows
    dib[12] = 1;          // planes
    dib[14] = 24;         // bits per pixel
    put32(20, quint32(rowBytes * h));
    for (int y = 0; y < h; ++y) {
      // Rows are stored from the bottom up, so the first row written is the image's last.
      const QRgb *line = reinterpret_cast<const QRgb *>(part.constScanLine(h - 1 - y));
      char *out = dib.data() + 40 + y * rowBytes;
      for (int x = 0; x < w; ++x) {
        // Each pixel is stored as blue, green, red.
        out[3 * x] = char(qBlue(line[x]));
        out[3 * x + 1] = char(qGreen(line[x]));
        out[3 * x + 2] = char(qRed(line[x]));
      }
    }
    // The size is the difference of two rounded corners, not a rounded width, so neighbouring
    // tiles share an edge. At scale 0.5, tiles from 0 to 5 and 5 to 10 get the edges 0, 3 and 5:
    // no gap and no overlap.
    const QPoint tl = Map(r.topLeft()), br = Map(r.bottomRight());
    Params p;
    p.dw(SRCCOPY);
    p.w(0); // colours are RGB values
    p.w(h);
    p.w(w);
    p.w(0);
    p.w(0);
    p.w(br.y() - tl.y());
    p.w(br.x() - tl.x());
    p.w(tl.y());
    p.w(tl.x());
    p.bytes(dib);
    Rec(META_STRETCHDIB, p);
  }

  QByteArray FileData() const {
    // Working on a copy leaves records_ without a closing record, so more can be drawn and the
    // data fetched again.
    QByteArray body = records_;
    Params eof;
    const QByteArray eofRecord = RecordBytes(META_EOF, eof);
    body.append(eofRecord);
    const quint32 maxRecord = std::max<quint32>(maxRecord_, quint32(eofRecord.size() / 2));
    Params placeable;
    placeable.dw(0x9AC6CDD7u);
    placeable.w(0); // handle
    placeable.w(0);
    placeable.w(0);
    placeable.w(w_);
    placeable.w(h_);
    placeable.w(units_);
    placeable.dw(0); // reserved
    // The checksum is the exclusive or of the ten words before it, so it must be computed before
    // it is appended.
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
      sum ^= quint16(quint8(placeable.words[i]) | (quint8(placeable.words[i + 1]) << 8));
    placeable.w(sum);
    Params header;
    header.w(1); // in memory
    header.w(9); // header words
    header.w(0x0300);
    // The file size in words covers this 18-byte header and the records, but not the placeable
    // header in front. A body with just the closing record gives (18 + 6) / 2 = 12.
    header.dw(quint32((18 + body.size()) / 2));
    header.w(int(maxSlots_));
    header.dw(maxRecord);
    header.w(0);
    return placeable.words + header.words + body;
  }

  void SetUnitsPerInch(int units) { units_ = units; }

private:
  // ---- records ----
  QByteArray RecordBytes(quint16 fn, const Params &p) const {
    Params r;
    // The size in words includes itself (two words) and the function number (one), so a record
    // with two parameter words has size 5.
    r.dw(quint32(3 + p.words.size() / 2));
    r.w(fn);
    return r.words + p.words;
  }
  void Rec(quint16 fn, const Params &p) {
    const QByteArray b = RecordBytes(fn, p);
    // The file header needs the size of the largest record, so records for the buffer have to be
    // added through here.
    maxRecord_ = std::max<quint32>(maxRecord_, quint32(b.size() / 2));
    records_.append(b);
  }
  void Rec1(quint16 fn, int v) {
    Params p;
    p.w(v);
    Rec(fn, p);
  }
  void Point(quint16 fn, QPoint pt) {
    Params p;
    p.w(pt.y());
    p.w(pt.x());
    Rec(fn, p);
  }
  void PointList(quint16 fn, const QVector<QPoint> &pts) {
    // The count is a 16-bit word; longer lists go in pieces that share their end points.
    for (int start = 0; start < pts.size() - 1; start += 32000) {
      // With 40000 points the first piece holds points 0 to 32000 and the second 32000 to 39999. A
      // list of fewer than two points writes nothing.
      const int count = std::min<int>(int(pts.size()) - start, 32001);
      Params p;
      p.w(count);
      for (int i = 0; i < count; ++i) {
        p.w(pts[start + i].x());
        p.w(pts[start + i].y());
      }
      Rec(fn, p);
    }
  }

  // ---- coordinates ----
  QPoint Map(const QPointF &p) const {
    // The painter's transform comes first, then the reduction of oversized pictures, and rounding
    // last, so rounding errors are not scaled up.
    const QPointF d = transform_.map(p) * scale_;
    return QPoint(Clamp16(d.x()), Clamp16(d.y()));
  }
  QRect MapRect(const QRectF &r) const {
    const QRectF d = transform_.mapRect(r);
    return QRect(QPoint(Clamp16(d.left() * scale_), Clamp16(d.top() * scale_)),
                 QPoint(Clamp16(d.right() * scale_), Clamp16(d.bottom() * scale_)));
  }

  // A chain of neighbouring pixels as few straight pieces as keep every pixel within half a
  // pixel of its piece; the last piece reaches one pixel further, since a line leaves out its
  // end point.
  void WriteChain(const std::vector<QPoint> &chain) {
    QVector<QPoint> pts{chain[0]};
    size_t start = 0;
    while (start + 1 < chain.size()) {
      // Each further pixel allows a range of directions from the start that pass within half a
      // pixel of it; lo and hi hold what all ranges share. For (0,0), (1,0), (2,1) the ranges are
      // about -30 to 30 and 14 to 39 degrees, leaving 14 to 30, so one piece serves. Once nothing
      // is left, the piece ends at the last pixel that fitted.
      double lo = -1e9, hi = 1e9, base = 0;
      // The direct neighbour is accepted at once, so each round moves on by at least one pixel and
      // the loop ends.
      size_t end = start + 1;
      for (size_t k = start + 1; k < chain.size(); ++k) {
        const QPointF d = chain[k] - chain[start];
        const double dist = std::hypot(d.x(), d.y());
        double angle = std::atan2(d.y(), d.x());
        if (k == start + 1)
          base = angle;
        // Angles are measured from the first step and brought into half a turn either way.
        // Otherwise a chain running left would jump between 180 and -180 degrees.
        angle = std::remainder(angle - base, 2 * M_PI);
        // A chain may come back to its start, where the distance is 0. Any direction fits then,
        // and the division is avoided.
        const double slack = dist <= 0.5 ? M_PI : std::asin(0.5 / dist);
        lo = std::max(lo, angle - slack);
        hi = std::min(hi, angle + slack);
        if (lo > hi)
          break;
        end = k;
      }
      pts.append(chain[end]);
      start = end;
    }
    // The extension follows the last move of the chain itself, not the direction of the last
    // piece, so it is exactly one pixel step.
    const QPoint last = pts.back(), step = pts.size() >= 2 ? chain.back() - chain[chain.size() - 2] : QPoint(1, 0);
    pts.back() = last + step;
    QPen thin(pen_);
    // A dashed pen would leave out pixels that the caller plotted one by one.
    thin.setStyle(Qt::SolidLine);
    SelectPen(thin);
    PointList(META_POLYLINE, pts);
  }

  void DrawRectsPlain(const QRectF *rects, int n) {
    if (!HasPen() && !HasBrush())
      return;
    SyncClip();
    SelectPen(HasPen() ? pen_ : QPen(Qt::NoPen));
    SelectBrush(brush_);
    // The rectangle record can hold just upright rectangles, so rotated or sheared ones are
    // written as polygons.
    const bool rotated = transform_.type() > QTransform::TxScale;
    for (int i = 0; i < n; ++i) {
      if (rotated) {
        const QPolygonF poly = QPolygonF(rects[i]);
        QVector<QPoint> pts;
        for (const QPointF &pt : poly)
          pts.append(Map(pt));
        SetPolyFillMode(ALTERNATE);
        PointList(META_POLYGON, pts);
        continue;
      }
      // An outlined rectangle covers one pixel more than its width and height; the format's
      // rectangle leaves out its right and bottom edge, with or without an outline.
      const QPoint tl = Map(rects[i].topLeft()), br = Map(rects[i].bottomRight());
      // At scale 1, a rectangle at (10,10) of size 20 by 5 is written with right 31 and bottom 16
      // when outlined, and with 30 and 15 when not.
      const int extra = HasPen() ? 1 : 0;
      Params p;
      p.w(br.y() + extra);
      p.w(br.x() + extra);
      p.w(tl.y());
      p.w(tl.x());
      Rec(META_RECTANGLE, p);
    }
  }

  void TileTexture(const QRectF &r) {
    const QImage tile = brush_.textureImage();
    // An empty tile would make the steps below zero and the loops endless.
    if (tile.isNull() || tile.width() <= 0 || tile.height() <= 0)
      return;
    for (double y = r.top(); y < r.bottom(); y += tile.height())
      for (double x = r.left(); x < r.right(); x += tile.width()) {
        // Tiles start at the rectangle's top left corner and are cropped at the right and bottom:
        // a 10 wide tile in a 25 wide rectangle gives widths 10, 10 and 5.
        const double w = std::min<double>(tile.width(), r.right() - x),
                     h = std::min<double>(tile.height(), r.bottom() - y);
        drawImage(QRectF(x, y, w, h), tile, QRectF(0, 0, w, h), Qt::AutoColor);
      }
  }

  // ---- GDI objects ----
  bool HasPen() const { return pen_.style() != Qt::NoPen && pen_.color().alpha() > 0; }
  bool HasBrush() const { return brush_.style() != Qt::NoBrush && BrushColor().alpha() > 0; }
  // The format's brushes get one colour here, so a gradient is reduced to its first stop. A
  // texture counts as transparent, which makes HasBrush false for it; drawRects lays the tiles
  // instead.
  QColor BrushColor() const {
    if (const QGradient *g = brush_.gradient())
      return g->stops().isEmpty() ? QColor(Qt::black) : g->stops().first().second;
    if (brush_.style() == Qt::TexturePattern)
      return QColor(Qt::transparent);
    return brush_.color();
  }

  // Objects have no number in their create records; a reader puts each one in the lowest free
  // place of its table. This search must follow the same rule, or later select and delete records
  // would name the wrong object.
  int NewSlot() {
    for (int i = 0; i < int(slots_.size()); ++i)
      if (!slots_[i]) {
        slots_[i] = true;
        return i;
      }
    slots_.push_back(true);
    maxSlots_ = std::max(maxSlots_, slots_.size());
    return int(slots_.size()) - 1;
  }
  void DeleteObject(int slot) {
    Rec1(META_DELETEOBJECT, slot);
    slots_[slot] = false;
  }
  // Selects a newly created object in place of the one held in slot; the old one is deleted.
  void Replace(int &slot, quint16 createFn, const Params &p) {
    // The new object is selected before the old one is deleted, so a selected object is never
    // deleted. The new one therefore cannot take over the old slot at once: a pen alone moves
    // between slots 0 and 1.
    const int old = slot;
    Rec(createFn, p);
    slot = NewSlot();
    Rec1(META_SELECTOBJECT, slot);
    if (old >= 0)
      DeleteObject(old);
  }
  void Reselect(int slot, bool &selected) {
    if (!selected && slot >= 0) {
      Rec1(META_SELECTOBJECT, slot);
      selected = true;
    }
  }

  void SelectPen(const QPen &pen) {
    quint16 style = PS_SOLID;
    if (pen.style() == Qt::NoPen || pen.color().alpha() == 0)
      style = PS_NULL;
    else if (pen.style() == Qt::DashLine)
      style = PS_DASH;
    else if (pen.style() == Qt::DotLine)
      style = PS_DOT;
    else if (pen.style() == Qt::DashDotLine)
      style = PS_DASHDOT;
    else if (pen.style() == Qt::DashDotDotLine)
      style = PS_DASHDOTDOT;
    // The root of the determinant is the mean scale of both axes: stretching by 2 and by 8 gives
    // 4. Pens have one width, so uneven scaling has to be averaged.
    const double scale = std::sqrt(std::abs(transform_.determinant())) * scale_;
    const int width = pen.isCosmetic() ? 1 : std::max(1, int(std::lround(pen.widthF() * scale)));
    const quint32 color = style == PS_NULL ? 0 : ColorRef(pen.color());
    // The key holds the values as written, so pens that differ in something the record lacks, such
    // as the cap style, share one object.
    const QString key = QStringLiteral("%1/%2/%3").arg(style).arg(width).arg(color);
    if (key == penKey_ && penSlot_ >= 0) {
      Reselect(penSlot_, penSelected_);
      return;
    }
    Params p;
    p.w(style);
    p.w(width);
    p.w(0);
    p.dw(color);
    Replace(penSlot_, META_CREATEPENINDIRECT, p);
    penKey_ = key;
    penSelected_ = true;
  }

  void SelectBrush(const QBrush &brush) {
    // The colour comes from BrushColor, which reads brush_ and not the argument, so callers must
    // pass brush_ itself.
    const bool none = brush.style() == Qt::NoBrush || BrushColor().alpha() == 0;
    const quint32 color = none ? 0 : ColorRef(BrushColor());
    const QString key = QStringLiteral("%1/%2").arg(none).arg(color);
    if (key == brushKey_ && brushSlot_ >= 0) {
      Reselect(brushSlot_, brushSelected_);
      return;
    }
    Params p;
    p.w(none ? BS_NULL : BS_SOLID);
    p.dw(color);
    p.w(0);
    Replace(brushSlot_, META_CREATEBRUSHINDIRECT, p);
    brushKey_ = key;
    brushSelected_ = true;
  }

  void SelectFont(const QFont &font) {
    // The pixel size is not positive for a font set in points, which is converted at 96 dots per
    // inch: 12 points give 16 pixels.
    double px = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * DevicePpi / 72.0;
    px *= std::sqrt(std::abs(transform_.determinant())) * scale_;
    // A negative height asks for the height of the characters; a positive one would mean the line
    // cell with its extra space.
    const int height = -std::max(1, int(std::lround(px)));
    // The name field is 32 bytes including its closing zero, so at most 31 bytes of the name are
    // kept and the rest is filled with zeros.
    QByteArray face = Win1252::Encode(font.family()).left(31);
    face.append(QByteArray(32 - face.size(), '\0'));
    const QString key = QStringLiteral("%1/%2/%3/%4/%5/%6")
                            .arg(height)
                            .arg(font.weight())
                            .arg(font.italic())
                            .arg(font.underline())
                            .arg(font.strikeOut())
                            .arg(QString::fromLatin1(face.toHex()));
    if (key == fontKey_ && fontSlot_ >= 0) {
      Reselect(fontSlot_, fontSelected_);
      return;
    }
    Params p;
    p.w(height);
    p.w(0); // width: by the face's aspect
    p.w(0); // escapement
    p.w(0); // orientation
    p.w(int(font.weight()));
    // One word holds two byte fields: italic in the low byte, underline in the high byte.
    p.w((font.italic() ? 1 : 0) | (font.underline() ? 0x100 : 0));
    p.w(font.strikeOut() ? 1 : 0); // strike-out; character set 0 = ANSI
    p.w(0);                        // output and clip precision
    p.w(0);                        // quality, pitch and family
    p.bytes(face);
    Replace(fontSlot_, META_CREATEFONTINDIRECT, p);
    fontKey_ = key;
    fontSelected_ = true;
  }

  void SetTextColor(const QColor &c) {
    const quint32 ref = ColorRef(c);
    // Black is 0, so "not yet written" needs the empty optional and cannot be a colour value.
    if (textColor_ && *textColor_ == ref)
      return;
    Params p;
    p.dw(ref);
    Rec(META_SETTEXTCOLOR, p);
    textColor_ = ref;
  }
  void SetPolyFillMode(quint16 mode) {
    if (polyFill_ == mode)
      return;
    Rec1(META_SETPOLYFILLMODE, mode);
    polyFill_ = mode;
  }

  // After a restore the stock objects and default attributes are selected again.
  void ForgetSelection() {
    penSelected_ = brushSelected_ = fontSelected_ = false;
    // With the keys cleared, the next selection creates its object anew. The slot numbers stay,
    // since a restore does not delete objects; Replace or end() still has to do that.
    penKey_.clear();
    brushKey_.clear();
    fontKey_.clear();
    textColor_.reset();
    // 0 is neither of the two fill modes, so the next polygon writes its mode.
    polyFill_ = 0;
    textModeSet_ = false;
  }

  // ---- clipping: the painter's clip and the system clip, as one rectangle ----
  void SetClip(Qt::ClipOperation op, const QRectF &logical) {
    // The clip is fixed in device coordinates when it is set, so later transforms do not move it.
    // The scale for oversized pictures is applied in SyncClip.
    const QRectF device = transform_.mapRect(logical);
    if (op == Qt::NoClip) {
      clipEnabled_ = false;
      clip_.reset();
      return;
    }
    clipEnabled_ = true;
    // Intersecting when no clip is stored simply sets the new one.
    if (op == Qt::IntersectClip && clip_)
      clip_ = clip_->intersected(device);
    else
      clip_ = device;
  }

  void SyncClip() {
    std::optional<QRectF> want;
    const QRegion sys = systemClip();
    // An empty system clip means there is none, not that everything is hidden.
    if (!sys.isEmpty())
      want = QRectF(sys.boundingRect());
    if (clipEnabled_ && clip_)
      want = want ? want->intersected(*clip_) : *clip_;
    std::optional<QRect> dev;
    if (want)
      dev = QRect(QPoint(Clamp16(want->left() * scale_), Clamp16(want->top() * scale_)),
                  QPoint(Clamp16(want->right() * scale_), Clamp16(want->bottom() * scale_)));
    // Nothing is written while the clip stays the same, which also keeps the selected objects in
    // use.
    if (dev == emittedClip_)
      return;
    // The clip record can only make the clip smaller. To widen or move it, the state saved without
    // a clip is restored and saved again at once, so there is one open save at a time.
    if (saved_) {
      Params p;
      p.w(-1);
      Rec(META_RESTOREDC, p);
    }
    Rec(META_SAVEDC, Params());
    saved_ = true;
    ForgetSelection();
    if (dev) {
      Params p;
      // A QRect made from two corners returns exactly these as bottom and right; its width and
      // height would be one larger than the difference.
      p.w(dev->bottom());
      p.w(dev->right());
      p.w(dev->top());
      p.w(dev->left());
      Rec(META_INTERSECTCLIPRECT, p);
    }
    emittedClip_ = dev;
  }

  int w_, h_;
  // Metafile units per device pixel, at most 1.
  double scale_;
  int units_ = DevicePpi;
  QByteArray records_;
  // In words, as the file header wants it.
  quint32 maxRecord_ = 0;
  // The index is the object's number in the file; true means the place is taken.
  std::vector<bool> slots_;
  size_t maxSlots_ = 0;
  bool preambleDone_ = false;
  bool saved_ = false;

  QTransform transform_;
  QPen pen_;
  QBrush brush_;
  QFont font_;
  bool clipEnabled_ = false;
  // In device pixels before scaling, while emittedClip_ is in metafile units as last written.
  std::optional<QRectF> clip_;
  std::optional<QRect> emittedClip_;

  int penSlot_ = -1, brushSlot_ = -1, fontSlot_ = -1;
  bool penSelected_ = false, brushSelected_ = false, fontSelected_ = false;
  QString penKey_, brushKey_, fontKey_;
  std::optional<quint32> textColor_;
  quint16 polyFill_ = 0;
  bool textModeSet_ = false;
};

// Sizes below 1 are raised to 1. A width of 65534 gives scale 0.5, hence 32767 units at 48 per
// inch, so the picture keeps its physical size.
WmfDevice::WmfDevice(int width, int height) : w_(std::max(1, width)), h_(std::max(1, height)) {
  const int largest = std::max(w_, h_);
  const double scale = largest > MaxCoordinate ? double(MaxCoordinate) / largest : 1.0;
  engine_ = std::make_unique<WmfPaintEngine>(std::max(1, int(w_ * scale)), std::max(1, int(h_ * scale)), scale);
  engine_->SetUnitsPerInch(std::max(1, int(std::lround(DevicePpi * scale))));
}

// Defined here because the engine's class is complete in this file, as deleting it requires.
WmfDevice::~WmfDevice() = default;

QPaintEngine *WmfDevice::paintEngine() const { return engine_.get(); }

// Call this after the painter has ended: end() closes the saved state and deletes the objects, and
// those records belong in the file.
QByteArray WmfDevice::data() const { return engine_->FileData(); }

void WmfDevice::save(const QString &fileName) const {
  PlatformFiles::TFileWriter f(fileName);
  // The steps stop at the first failure, so a file that could not be written in full is not
  // committed; the caller gets an EFileError with the name and the reason.
  if (!f.Open() || !f.Write(data()) || !f.Commit())
    throw EFileError(QStringLiteral("%1: %2").arg(fileName, f.Reason()));
}

int WmfDevice::metric(PaintDeviceMetric m) const {
  // The painter sees the requested size at 96 dots per inch, even when the engine scales the
  // picture down, so drawing code need not know of the 16-bit limit.
  switch (m) {
  case PdmWidth:
    return w_;
  case PdmHeight:
    return h_;
  case PdmWidthMM:
    return int(std::lround(w_ * 25.4 / DevicePpi));
  case PdmHeightMM:
    return int(std::lround(h_ * 25.4 / DevicePpi));
  case PdmNumColors:
    return 0x7FFFFFFF;
  case PdmDepth:
    return 24;
  case PdmDpiX:
  case PdmDpiY:
  case PdmPhysicalDpiX:
  case PdmPhysicalDpiY:
    return DevicePpi;
  case PdmDevicePixelRatio:
    return 1;
  case PdmDevicePixelRatioScaled:
    return int(devicePixelRatioFScale());
  }
  return 0;
}
