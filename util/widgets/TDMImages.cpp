/*
 * Draws the program's small images with vector commands on a 16 by 16 grid and serves them as
 * icons. TDMImages::Icon and Bookmark wrap a drawing function in a TDrawnIcon, which calls it when
 * a size and look is first needed. For the program images that leads through Draw, which scales
 * the painter, to Paint, which tries the group painters one after another until one knows the
 * image. Pixmaps are kept in the icon engine and icons in static caches, so repeated requests
 * reuse them. The painting helpers change the painter's pen and brush without restoring them, so
 * the order of calls within an image matters.
 */
#include "util/widgets/TDMImages.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <functional>
#include <iterator>

TDMImages *DMImages = nullptr;

namespace {

struct Palette {
  QColor ink, paper, accent, accent2, warm;
};

Palette PaletteFor(bool dark, bool disabled) {
  Palette p = dark ? Palette{QColor(0xE8, 0xE8, 0xE8), QColor(0x3A, 0x3F, 0x46), QColor(0x6C, 0xB4, 0xFF),
                             QColor(0x7E, 0xD3, 0x8A), QColor(0xF2, 0xC1, 0x4E)}
                   : Palette{QColor(0x30, 0x30, 0x30), QColor(0xFF, 0xFF, 0xFF), QColor(0x1E, 0x6F, 0xD0),
                             QColor(0x2E, 0x9B, 0x44), QColor(0xE0, 0xA0, 0x20)};
  if (disabled) {
    // One grey takes the place of the ink and the colours, while paper keeps its value, so filled
    // sheets and boxes still stand out from their outlines.
    const QColor g = dark ? QColor(0x80, 0x80, 0x80) : QColor(0xA8, 0xA8, 0xA8);
    p.ink = p.accent = p.accent2 = p.warm = g;
  }
  return p;
}

// A sheet of paper with a folded corner.
void Page(QPainter &g, const Palette &c, QRectF r) {
  QPainterPath path;
  path.moveTo(r.left(), r.top());
  path.lineTo(r.right() - 4, r.top());
  path.lineTo(r.right(), r.top() + 4);
  path.lineTo(r.right(), r.bottom());
  path.lineTo(r.left(), r.bottom());
  path.closeSubpath();
  g.setBrush(c.paper);
  g.drawPath(path);
  g.drawLine(QPointF(r.right() - 4, r.top()), QPointF(r.right() - 4, r.top() + 4));
  g.drawLine(QPointF(r.right() - 4, r.top() + 4), QPointF(r.right(), r.top() + 4));
}

// The insets are fixed while the heights are shares of r, so r must be wider than 7: at width 9
// the paper part is 3 wide and the ink part 2. The outline uses the pen the caller has set.
void Floppy(QPainter &g, const Palette &c, QRectF r) {
  g.setBrush(c.accent);
  g.drawRoundedRect(r, 1, 1);
  g.setBrush(c.paper);
  g.drawRect(QRectF(r.left() + 3, r.top(), r.width() - 6, r.height() * 0.4));
  g.setBrush(c.ink);
  g.drawRect(QRectF(r.left() + 3.5, r.bottom() - r.height() * 0.35, r.width() - 7, r.height() * 0.3));
}

void Arrow(QPainter &g, const Palette &c, bool right) {
  QPainterPath p;
  if (right) {
    p.moveTo(3, 11);
    p.cubicTo(3, 5, 9, 4, 12, 7);
  } else {
    p.moveTo(13, 11);
    p.cubicTo(13, 5, 7, 4, 4, 7);
  }
  // The shaft is an open curve, so it needs a pen and no brush; the head that follows is a filled
  // polygon without a pen.
  g.setBrush(Qt::NoBrush);
  g.setPen(QPen(c.accent, 1.8, Qt::SolidLine, Qt::RoundCap));
  g.drawPath(p);
  QPolygonF head;
  if (right)
    head << QPointF(13.5, 4) << QPointF(13.5, 9) << QPointF(8.5, 8.5);
  else
    head << QPointF(2.5, 4) << QPointF(2.5, 9) << QPointF(7.5, 8.5);
  g.setPen(Qt::NoPen);
  g.setBrush(c.accent);
  g.drawPolygon(head);
}

// Draws one horizontal line per length, 3 units apart: four lengths from y0 = 3.5 land at 3.5,
// 6.5, 9.5 and 12.5. The ink pen stays set for what the caller draws next.
void Lines(QPainter &g, const Palette &c, qreal x, const QList<qreal> &lengths, qreal y0) {
  g.setPen(QPen(c.ink, 1.2));
  qreal y = y0;
  for (qreal l : lengths) {
    g.drawLine(QPointF(x, y), QPointF(x + l, y));
    y += 3;
  }
}

void Magnifier(QPainter &g, const Palette &c) {
  g.setBrush(c.paper);
  g.setPen(QPen(c.ink, 1.5));
  g.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
  g.setPen(QPen(c.ink, 2.2, Qt::SolidLine, Qt::RoundCap));
  g.drawLine(QPointF(10, 10), QPointF(14, 14));
}

// The size is in grid units, because the painter is already scaled: 11 becomes 22 pixels in a
// 32-pixel image. Fractions are cut off, and at least 1 is passed since Qt does not accept a pixel
// size of 0.
void Text(QPainter &g, const QColor &color, const QRectF &r, const QString &text, qreal size, bool bold = true) {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(qMax(1, int(size)));
  f.setBold(bold);
  g.setFont(f);
  g.setPen(color);
  g.drawText(r, Qt::AlignCenter, text);
}

// Three sections give dividers at 35 and 68 percent of the height: a box from 1.5 with height 13
// has them at 6.05 and 10.34.
void Box(QPainter &g, const Palette &c, QRectF r, int sections) {
  g.setBrush(c.paper);
  g.drawRect(r);
  for (int i = 1; i < sections; ++i) {
    const qreal y = r.top() + r.height() * (i == 1 ? 0.35 : 0.68);
    g.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
}

// The file images: open, save, new, close, print.
// False for an image of another group.
bool PaintFileImage(QPainter &g, TImage image, const Palette &c) {
  switch (image) {
  case TImage::Open:
    g.setBrush(c.warm);
    g.drawRect(QRectF(1.5, 4.5, 12, 9));
    g.drawLine(QPointF(1.5, 4.5), QPointF(3.5, 2.5));
    g.drawLine(QPointF(3.5, 2.5), QPointF(7, 2.5));
    g.drawLine(QPointF(7, 2.5), QPointF(8.5, 4.5));
    g.setBrush(c.paper);
    g.drawPolygon(QPolygonF() << QPointF(3.5, 7.5) << QPointF(15, 7.5) << QPointF(13.5, 13.5) << QPointF(1.5, 13.5));
    return true;
  case TImage::Save:
    Floppy(g, c, QRectF(2.5, 2.5, 11, 11));
    return true;
  case TImage::SaveAll:
    Floppy(g, c, QRectF(1.5, 1.5, 9, 9));
    // Overlaps the first one from 5.5 to 10.5, so the order decides which disk lies in front.
    Floppy(g, c, QRectF(5.5, 5.5, 9, 9));
    return true;
  case TImage::New:
    Page(g, c, QRectF(2.5, 1.5, 10, 13));
    g.setPen(QPen(c.accent2, 2));
    g.drawLine(QPointF(11, 9), QPointF(11, 15));
    g.drawLine(QPointF(8, 12), QPointF(14, 12));
    return true;
  case TImage::Close:
    g.setPen(QPen(c.ink, 2, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(4, 4), QPointF(12, 12));
    g.drawLine(QPointF(12, 4), QPointF(4, 12));
    return true;
  case TImage::Print:
    g.setBrush(c.paper);
    g.drawRect(QRectF(4.5, 1.5, 7, 5));
    g.setBrush(c.ink);
    g.drawRect(QRectF(1.5, 6.5, 13, 5));
    g.setBrush(c.paper);
    g.drawRect(QRectF(4.5, 9.5, 7, 5));
    return true;
  default:
    return false;
  }
}

// The edit images: undo and redo, the clipboard, the font, search and zoom.
// False for an image of another group.
bool PaintEditImage(QPainter &g, TImage image, const Palette &c) {
  switch (image) {
  case TImage::Redo:
    Arrow(g, c, true);
    return true;
  case TImage::Undo:
    Arrow(g, c, false);
    return true;
  case TImage::Font:
    Text(g, c.ink, QRectF(0, 0, 12, 16), QStringLiteral("A"), 13);
    g.setPen(QPen(c.accent2, 1.5));
    g.drawLine(QPointF(10.5, 4), QPointF(15.5, 4));
    g.drawLine(QPointF(13, 1.5), QPointF(13, 6.5));
    g.drawLine(QPointF(10.5, 12), QPointF(15.5, 12));
    return true;
  case TImage::ZoomOut:
  case TImage::ZoomIn:
    Magnifier(g, c);
    g.setPen(QPen(c.accent, 1.4));
    g.drawLine(QPointF(4.5, 6.5), QPointF(8.5, 6.5));
    if (image == TImage::ZoomIn)
      g.drawLine(QPointF(6.5, 4.5), QPointF(6.5, 8.5));
    return true;
  case TImage::Search:
    Magnifier(g, c);
    return true;
  case TImage::Cut:
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
    g.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
    g.drawLine(QPointF(6, 10), QPointF(11, 1.5));
    g.drawLine(QPointF(10, 10), QPointF(5, 1.5));
    return true;
  case TImage::Copy:
    Page(g, c, QRectF(1.5, 1.5, 8, 10));
    Page(g, c, QRectF(6.5, 4.5, 8, 10));
    return true;
  case TImage::Paste:
    g.setBrush(c.warm);
    g.drawRect(QRectF(2.5, 2.5, 10, 12));
    Page(g, c, QRectF(6.5, 6.5, 8, 8));
    return true;
  default:
    return false;
  }
}

// The images of the editor's text: brackets, comments, indents, wrapping,
// marks, signs. False for an image of another group.
bool PaintTextImage(QPainter &g, TImage image, const Palette &c) {
  switch (image) {
  case TImage::MatchBracket:
    Text(g, c.ink, QRectF(0, 0, 16, 16), QStringLiteral("{}"), 12);
    return true;
  case TImage::Comment:
    Text(g, c.accent2, QRectF(0, 0, 16, 16), QStringLiteral("//"), 12);
    return true;
  case TImage::Indent:
  case TImage::Unindent: {
    Lines(g, c, 6.5, {8, 8, 8, 8}, 3.5);
    const bool in = image == TImage::Indent;
    g.setPen(Qt::NoPen);
    g.setBrush(c.accent);
    QPolygonF tri;
    // The tip points right at x = 5 to indent and left at x = 1 to unindent.
    if (in)
      tri << QPointF(1, 5) << QPointF(5, 8) << QPointF(1, 11);
    else
      tri << QPointF(5, 5) << QPointF(1, 8) << QPointF(5, 11);
    g.drawPolygon(tri);
    return true;
  }
  case TImage::WordWrap:
    Lines(g, c, 1.5, {12, 8}, 3.5);
    g.setPen(QPen(c.accent, 1.3));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 90 degrees and going back 180 runs down the right side from (11.5, 6) to (11.5,
    // 12), where the arrow shaft begins.
    g.drawArc(QRectF(9, 6, 5, 6), 90 * 16, -180 * 16);
    g.drawLine(QPointF(11.5, 12), QPointF(8, 12));
    g.drawLine(QPointF(9.5, 10.5), QPointF(8, 12));
    g.drawLine(QPointF(9.5, 13.5), QPointF(8, 12));
    return true;
  case TImage::Bookmark:
  case TImage::GotoBookmark:
    g.setBrush(c.accent);
    g.drawPolygon(QPolygonF() << QPointF(4.5, 1.5) << QPointF(11.5, 1.5) << QPointF(11.5, 14.5) << QPointF(8, 11)
                              << QPointF(4.5, 14.5));
    if (image == TImage::GotoBookmark) {
      g.setPen(QPen(c.accent2, 1.6));
      g.drawLine(QPointF(12, 8), QPointF(15.5, 8));
      g.drawLine(QPointF(14, 6), QPointF(15.5, 8));
      g.drawLine(QPointF(14, 10), QPointF(15.5, 8));
    }
    return true;
  case TImage::Paragraph:
    Text(g, c.ink, QRectF(0, 0, 16, 16), QStringLiteral("\u00B6"), 13);
    return true;
  case TImage::Numbers:
    Text(g, c.ink, QRectF(0, 0, 16, 16), QStringLiteral("12"), 9);
    return true;
  default:
    return false;
  }
}

// The images of the diagrams, the explorer and the messages.
// False for an image of another group.
bool PaintDiagramImage(QPainter &g, TImage image, const Palette &c) {
  switch (image) {
  case TImage::DiagramFromOpenFiles:
    Box(g, c, QRectF(1.5, 1.5, 6, 6), 3);
    Box(g, c, QRectF(8.5, 8.5, 6, 6), 3);
    g.setPen(QPen(c.accent, 1.2));
    g.drawLine(QPointF(4.5, 7.5), QPointF(4.5, 11.5));
    g.drawLine(QPointF(4.5, 11.5), QPointF(8.5, 11.5));
    return true;
  case TImage::Messages:
    g.setBrush(c.paper);
    g.drawRect(QRectF(1.5, 2.5, 13, 11));
    g.setBrush(c.accent);
    g.drawRect(QRectF(1.5, 10.5, 13, 3));
    Lines(g, c, 3.5, {8, 6}, 5.5);
    return true;
  case TImage::Class:
    Box(g, c, QRectF(2.5, 1.5, 11, 13), 3);
    // The fill has no pen and keeps half a unit inside the frame, so it colours the title
    // compartment without painting over the outline or the divider at 6.05.
    g.setPen(Qt::NoPen);
    g.setBrush(c.accent);
    g.drawRect(QRectF(3, 2, 10, 3.5));
    return true;
  case TImage::Structogram:
    g.setBrush(c.paper);
    g.drawRect(QRectF(1.5, 1.5, 13, 13));
    g.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
    g.drawLine(QPointF(1.5, 5.5), QPointF(8, 10));
    g.drawLine(QPointF(14.5, 5.5), QPointF(8, 10));
    g.drawLine(QPointF(8, 10), QPointF(8, 14.5));
    g.drawLine(QPointF(1.5, 10), QPointF(14.5, 10));
    return true;
  case TImage::Sequence:
    g.setBrush(c.paper);
    g.drawRect(QRectF(1.5, 1.5, 5, 3));
    g.drawRect(QRectF(9.5, 1.5, 5, 3));
    g.setPen(QPen(c.ink, 1, Qt::DashLine));
    g.drawLine(QPointF(4, 4.5), QPointF(4, 15));
    g.drawLine(QPointF(12, 4.5), QPointF(12, 15));
    g.setPen(QPen(c.accent, 1.3));
    g.drawLine(QPointF(4, 9), QPointF(11, 9));
    g.drawLine(QPointF(9, 7.5), QPointF(11, 9));
    g.drawLine(QPointF(9, 10.5), QPointF(11, 9));
    return true;
  case TImage::Explorer:
    g.setBrush(c.warm);
    g.drawRect(QRectF(1.5, 2.5, 6, 4));
    g.drawRect(QRectF(7.5, 9.5, 7, 5));
    g.drawLine(QPointF(3.5, 6.5), QPointF(3.5, 12));
    g.drawLine(QPointF(3.5, 12), QPointF(7.5, 12));
    return true;
  case TImage::ClassStructure:
    Box(g, c, QRectF(1.5, 1.5, 9, 12), 3);
    g.setPen(QPen(c.accent2, 1.8, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(QPointF(9, 14), QPointF(14.5, 8.5));
    return true;
  case TImage::ClassOpen:
    Box(g, c, QRectF(5.5, 4.5, 9, 10), 3);
    g.setPen(QPen(c.accent, 1.5));
    g.drawLine(QPointF(1.5, 1.5), QPointF(6, 6));
    g.drawLine(QPointF(6, 2.5), QPointF(6, 6));
    g.drawLine(QPointF(2.5, 6), QPointF(6, 6));
    return true;
  default:
    return false;
  }
}

// The program's own images: configuration, help, the program.
// False for an image of another group.
bool PaintProgramImage(QPainter &g, TImage image, const Palette &c) {
  switch (image) {
  case TImage::Configuration:
    g.setBrush(c.accent);
    g.drawEllipse(QPointF(8, 8), 5.5, 5.5);
    g.setBrush(c.paper);
    g.drawEllipse(QPointF(8, 8), 2, 2);
    return true;
  case TImage::Help:
    g.setBrush(c.accent);
    g.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    // White in each look, since the sign sits on the accent colour and not on paper.
    Text(g, Qt::white, QRectF(0, 0, 16, 16), QStringLiteral("?"), 11);
    return true;
  case TImage::Program:
    g.setBrush(c.accent);
    g.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    Text(g, Qt::white, QRectF(0, 0, 16, 16), QStringLiteral("V"), 12);
    return true;
  default:
    return false;
  }
}

// The structure window's outline images.
// False for an image of another group.
bool PaintStructureImage(QPainter &g, TImage image, const Palette &c) {
  switch (image) {
  case TImage::StructClass:
  case TImage::StructInterface: {
    const QColor fill = image == TImage::StructClass ? c.accent : c.accent2;
    g.setBrush(fill);
    g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    Text(g, Qt::white, QRectF(0, 0, 16, 16), image == TImage::StructClass ? QStringLiteral("C") : QStringLiteral("I"),
         10);
    return true;
  }
  case TImage::StructAttribute:
    g.setBrush(c.warm);
    g.drawRect(QRectF(4.5, 4.5, 7, 7));
    return true;
  case TImage::StructMethod:
  case TImage::StructConstructor:
    g.setBrush(image == TImage::StructMethod ? c.accent2 : c.accent);
    g.drawEllipse(QPointF(8, 8), 4, 4);
    return true;
  default:
    return false;
  }
}

// Sets the thin ink pen that images without a pen of their own rely on, then asks the groups in
// turn. An image no group has a case for leaves the pixmap transparent, so a new TImage value
// needs a case in one group; if two have it, the earlier group wins.
void Paint(QPainter &g, TImage image, const Palette &c) {
  g.setPen(QPen(c.ink, 1));
  using TGroup = bool (*)(QPainter &, TImage, const Palette &);
  for (TGroup group :
       {PaintFileImage, PaintEditImage, PaintTextImage, PaintDiagramImage, PaintProgramImage, PaintStructureImage})
    if (group(g, image, c))
      return;
}

} // namespace

TDMImages::TDMImages(QObject *parent) : QObject(parent) {
  setObjectName(QStringLiteral("DMImages"));
  DMImages = this;
}

TDMImages::~TDMImages() {
  // An older instance that goes away must not clear the pointer to a newer one.
  if (DMImages == this)
    DMImages = nullptr;
}

namespace {

// A pixmap painted through a painter keeps the painter's engine as long as it lives; a copy of
// its pixels does not.
QPixmap WithoutEngine(const QPixmap &painted) { return QPixmap::fromImage(painted.toImage().copy()); }

// Has a fixed blue and takes its ink from the light palette, so there is one look for both themes.
// The painter has to end before the pixmap's pixels are copied.
QPixmap DrawBookmark(int i, int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.scale(size / 16.0, size / 16.0);
  const Palette c = PaletteFor(false, false);
  g.setPen(QPen(c.ink, 1));
  g.setBrush(QColor(0x3C, 0x8D, 0xE8));
  g.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
  Text(g, Qt::white, QRectF(0, 0, 16, 16), QString::number(i), 11);
  g.end();
  return WithoutEngine(pm);
}

// An image as an icon that draws each size and look only when it is first shown: most images
// of the menus are never seen in a run, and each drawn pixmap costs its pixels. It answers as an
// icon holding the pixmaps of the three sizes would: the smallest of them that is not smaller
// than asked for (else the largest), scaled down to what is asked; the disabled look drawn, or,
// where the image has none, made by the style as the other looks are.
class TDrawnIcon : public QIconEngine {
public:
  using TDraw = std::function<QPixmap(int size, bool disabled)>;
  // disabledDrawn tells whether draw can produce the disabled look itself; if not, draw is called
  // with disabled false and the style derives that look.
  TDrawnIcon(TDraw draw, bool disabledDrawn) : draw_(std::move(draw)), disabledDrawn_(disabledDrawn) {}

  QIconEngine *clone() const override { return new TDrawnIcon(draw_, disabledDrawn_); }
  bool isNull() override { return false; }

  // Scales down but never up. Asked for 20 by 20 it picks the drawing of 24 and answers 20 by 20;
  // asked for 64 by 64 it answers 32 by 32; asked for 16 by 40 the area 640 selects 32, which then
  // shrinks to 16 by 16.
  QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
    const int side = DrawnSide(size);
    QSize actual(side, side);
    if (actual.width() > size.width() || actual.height() > size.height())
      actual.scale(size, Qt::KeepAspectRatio);
    return actual;
  }

  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    // Sizes are named only for the looks that are drawn; the looks the style derives, and the On
    // state, report none.
    if (state != QIcon::Off || (mode != QIcon::Normal && !(mode == QIcon::Disabled && disabledDrawn_)))
      return {};
    QList<QSize> sizes;
    for (int side : kSides)
      sizes << QSize(side, side);
    return sizes;
  }

  // Looks in shown_ for the finished pixmap first. If there is none, it takes the drawing, scales
  // it to the actual size and, for a look that is not drawn, lets the style alter it. Scaling
  // comes before styling, so the style works on the pixels that will be seen.
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    const QSize actual = actualSize(size, mode, state);
    const bool disabledLook = mode == QIcon::Disabled && disabledDrawn_;
    const bool styled = mode != QIcon::Normal && !disabledLook;
    const int side = DrawnSide(size);
    // The application palette enters the key for styled looks alone, since it is handed to the
    // style; after a palette change the old entry no longer matches and the look is made anew. The
    // state is left out because it changes nothing in the result.
    const TKey key{side, actual.width(), actual.height(), int(mode),
                   styled ? QGuiApplication::palette().cacheKey() : 0};
    if (auto it = shown_.constFind(key); it != shown_.constEnd())
      return *it;
    QPixmap pm = Drawn(side, disabledLook);
    if (pm.size() != actual)
      pm = pm.scaled(actual, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (styled) {
      QStyleOption option(0);
      option.palette = QGuiApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, pm, &option);
      if (!generated.isNull())
        pm = generated;
    }
    shown_.insert(key, pm);
    return pm;
  }

  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override {
    // The rectangle is in logical units, so the ratio of the target device turns it into pixels:
    // 16 by 16 at ratio 2 asks for 32 by 32.
    const QPaintDevice *device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }

private:
  static constexpr int kSides[] = {16, 24, 32};
  // A pixmap shown: the size drawn, the size it was scaled to, the look.
  struct TKey {
    int Side, W, H, Mode;
    qint64 Palette;
    bool operator==(const TKey &o) const {
      return Side == o.Side && W == o.W && H == o.H && Mode == o.Mode && Palette == o.Palette;
    }
  };
  // Equal keys must hash alike, so this may use no field that the comparison leaves out.
  friend size_t qHash(const TKey &k, size_t seed) { return qHashMulti(seed, k.Side, k.W, k.H, k.Mode, k.Palette); }

  // Compares areas, not sides: 20 by 20 is 400, above 256 and below 576, so 24 is chosen. The
  // products are 64-bit so that a large size cannot overflow, and beyond 1024 the largest side is
  // returned.
  static int DrawnSide(const QSize &size) {
    const qint64 asked = qint64(size.width()) * size.height();
    for (int side : kSides)
      if (qint64(side) * side >= asked)
        return side;
    return kSides[std::size(kSides) - 1];
  }
  QPixmap Drawn(int side, bool disabled) {
    // The first index is the look, the second the size in the order of kSides. A null pixmap means
    // not drawn yet, and the reference stores the result in place.
    QPixmap &pm = drawn_[disabled ? 1 : 0][side == 16 ? 0 : side == 24 ? 1 : 2];
    if (pm.isNull())
      pm = draw_(side, disabled);
    return pm;
  }

  TDraw draw_;
  bool disabledDrawn_;
  QPixmap drawn_[2][3];
  QHash<TKey, QPixmap> shown_;
};

} // namespace

// A size of 24 scales the grid by 1.5. At 16 a straight line one unit wide through a .5 coordinate
// fills exactly one row or column of pixels and stays sharp.
QPixmap TDMImages::Draw(TImage image, bool dark, int size, bool disabled) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter g(&pm);
  g.setRenderHint(QPainter::Antialiasing);
  g.scale(size / 16.0, size / 16.0);
  Paint(g, image, PaletteFor(dark, disabled));
  g.end();
  return WithoutEngine(pm);
}

QIcon TDMImages::Icon(TImage image, bool dark) const {
  static QHash<int, QIcon> cache;
  // Light and dark of one image get neighbouring numbers, such as 10 and 11 for image 5, so no two
  // looks share a key.
  const int key = int(image) * 2 + (dark ? 1 : 0);
  auto it = cache.find(key);
  if (it != cache.end())
    return *it;
  // The icon takes ownership of the engine. The last argument says that Draw supplies the disabled
  // look.
  const QIcon icon(
      new TDrawnIcon([image, dark](int size, bool disabled) { return Draw(image, dark, size, disabled); }, true));
  cache.insert(key, icon);
  return icon;
}

QIcon TDMImages::Bookmark(int i) const {
  // One icon a mark: every editor window defines its ten marks from them.
  static QHash<int, QIcon> cache;
  // Bounded before the lookup, so 12 is served as mark 9 and -1 as mark 0, from the same cache
  // entries.
  i = qBound(0, i, 9);
  if (auto it = cache.constFind(i); it != cache.constEnd())
    return *it;
  // The drawing has no disabled look, so its flag goes unused and false leaves that look to the
  // style.
  const QIcon icon(new TDrawnIcon([i](int size, bool) { return DrawBookmark(i, size); }, false));
  cache.insert(i, icon);
  return icon;
}
