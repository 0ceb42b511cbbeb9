// The structogram window's pictures: the bitmap of its diagrams, printing, export and the clipboard picture of one
// diagram.
#include "structogram/TFStructogram.h"

#include "platform/Dialogs.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/StringList.h"
#include "platform/wmf/WmfDevice.h"
#include "structogram/StructogramConfig.h"
#include "structogram/TFStructogramHelpers.h"
#include "structogram/core/TStrElement.h"
#include "structogram/core/TStrStream.h"
#include "util/Paths.h"
#include "util/Text.h"
#include "util/widgets/Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

using namespace StructogramWindow;

namespace {

// Pictures made of diagrams (export, clipboard, print): a metafile holds 16-bit coordinates, and
// a larger bitmap would take more memory than a person's machine may have.
constexpr int kMaxPictureSide = 32000;
constexpr qint64 kMaxPicturePixels = 64'000'000;

} // namespace

QRect TFStructogram::PicturesRect() const {
  QRect all;
  for (TListImage *i : Images)
    all |= PictureRect(i);
  const int shadow = StructogramConfig::ShadowWidth();
  return QRect(all.topLeft(), QSize(std::max(1, all.width() + shadow), std::max(1, all.height() + shadow)));
}

bool TFStructogram::FitsInPicture(QSize size) {
  return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide &&
         qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

QImage TFStructogram::PictureOf(const QRect &area) const {
  if (!FitsInPicture(area.size()))
    return QImage();
  QImage bitmap(area.size(), QImage::Format_RGB32);
  if (bitmap.isNull())
    return bitmap;
  // filled before, so that no pixel stays unset whatever the brush
  bitmap.fill(TColorToQColor(StructogramConfig::BrushColor()));
  QPainter p(&bitmap);
  DrawPictures(p, area);
  p.end();
  return bitmap;
}

void TFStructogram::DrawPictures(QPainter &p, const QRect &area) const {
  p.fillRect(QRect(QPoint(0, 0), area.size()), TColorToQColor(StructogramConfig::BrushColor()));
  for (TListImage *i : Images) {
    TStrList *d = i->StrList;
    const QRect part = PictureRect(i).intersected(area).translated(-d->ImagePos); // in the diagram's picture
    if (part.isEmpty())
      continue;
    p.save();
    p.translate(d->ImagePos - area.topLeft());
    d->PaintPart(p, part);
    p.restore();
  }
}

QImage TFStructogram::PictureOf(const QRect &area, double scale) const {
  const QSize size(std::max(1, int(std::lround(area.width() * scale))),
                   std::max(1, int(std::lround(area.height() * scale))));
  if (!FitsInPicture(size))
    return QImage();
  QImage bitmap(size, QImage::Format_RGB32);
  if (bitmap.isNull())
    return bitmap;
  QPainter p(&bitmap);
  p.scale(double(size.width()) / area.width(), double(size.height()) / area.height());
  DrawPictures(p, area);
  return bitmap;
}

QImage TFStructogram::getBitmap() const { return PictureOf(PicturesRect()); }

bool TFStructogram::PictureShown(const QImage &picture, const QRect &area) {
  if (!picture.isNull())
    return true;
  ErrorMsg(QString(LNGPictureTooLarge)
               .arg(area.width())
               .arg(area.height())
               .arg(kMaxPictureSide)
               .arg(kMaxPicturePixels / 1000000));
  return false;
}

void TFStructogram::Print() {
  if (QPrinter *printer = ::Printer())
    Print(*printer);
}

void TFStructogram::Print(QPrinter &printer) { PrintTo(printer); }

void TFStructogram::PrintTo(QPaintDevice &device) {
  // The size on paper is that on the screen; a structogram larger than the page is made smaller
  // until it fits, so that nothing of it is cut off. The picture is drawn at up to the page's
  // resolution, so that its lines and texts stay sharp.
  const QScreen *screen = QGuiApplication::primaryScreen();
  const double screenX = screen ? screen->logicalDotsPerInchX() : 96,
               screenY = screen ? screen->logicalDotsPerInchY() : 96;
  const double toPageX = device.logicalDpiX() / screenX, toPageY = device.logicalDpiY() / screenY;
  const QRect all = PicturesRect();
  const double fit =
      std::min({1.0, device.width() / (all.width() * toPageX), device.height() / (all.height() * toPageY)});
  const int w = std::max(1, int(std::floor(all.width() * toPageX * fit))),
            h = std::max(1, int(std::floor(all.height() * toPageY * fit)));
  // Pixels of the picture per pixel of the screen: as many as the page has, at most four, and no
  // more than a picture may hold.
  double sharp = std::clamp(std::min(double(w) / all.width(), double(h) / all.height()), 0.01, 4.0);
  const double most = std::sqrt(double(kMaxPicturePixels) / (double(all.width()) * all.height()));
  sharp = std::min({sharp, most, double(kMaxPictureSide) / all.width(), double(kMaxPictureSide) / all.height()});
  const QImage bitmap = PictureOf(all, sharp);
  QPainter painter;
  if (bitmap.isNull() || !painter.begin(&device))
    return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRect(0, 0, w, h), bitmap);
  painter.end();
}

// ---------------------------------------------------------------- export and clipboard pictures

void TFStructogram::Export() {
  FileDialogRequest req;
  req.title = LNGExportTo;
  req.filter = QStringLiteral("PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|WMF (*.wmf)|*.wmf|");
  req.initialDir = Pathname.isEmpty() ? StructogramConfig::Sourcepath() : QFileInfo(Pathname).absolutePath();
  req.fileName = WithoutExtension(Pathname);
  req.overwritePrompt = false; // the question below asks
  req.parent = this;
  const FileDialogResult r = Dialogs().SaveFile(req);
  if (!r.accepted || r.files.isEmpty())
    return;
  QString name = r.files.first();
  StructogramConfig::SetSourcepath(QFileInfo(name).absolutePath());
  if (QFileInfo(name).suffix().isEmpty())
    name += r.filterIndex == 2   ? QStringLiteral(".bmp")
            : r.filterIndex == 3 ? QStringLiteral(".wmf")
                                 : QStringLiteral(".png");
  if (QFileInfo::exists(name) && !AskOverwrite(name))
    return;
  const QString ext = QFileInfo(name).suffix().toLower();
  const bool raster = ext == QLatin1String("png") || ext == QLatin1String("bmp");
  if (!raster && ext != QLatin1String("wmf")) {
    ErrorMsg(QString(LNGNoPictureFormat).replace(QLatin1String("%s"), name));
    setFocus();
    return;
  }
  const QRect all = PicturesRect();
  if (raster) {
    const QImage bitmap = PictureOf(all);
    try {
      if (PictureShown(bitmap, all))
        PlatformFiles::SaveImage(bitmap, name, ext == QLatin1String("png") ? "png" : "bmp");
    } catch (const Exception &e) {
      ErrorMsg(e.Message);
    }
  } else {
    try {
      // Lines, boxes and texts as the metafile's own records.
      WmfDevice wmf(all.width() + 20, all.height() + 20);
      {
        QPainter p(&wmf);
        DrawPictures(p, all);
      }
      wmf.save(name);
    } catch (const Exception &e) {
      ErrorMsg(e.Message);
    }
  }
  setFocus();
}

void TFStructogram::MICopyDiagramClipboard() {
  TListImage *image = ImageOf(curList);
  if (!image)
    return;
  // What the scroll box shows there, overlapping diagrams too.
  const int shadow = StructogramConfig::ShadowWidth();
  const QRect r = PictureRect(image);
  const QRect area(r.topLeft(), r.size() + QSize(shadow, shadow));
  const QImage bitmap = PictureOf(area);
  if (PictureShown(bitmap, area))
    QApplication::clipboard()->setImage(bitmap);
}
