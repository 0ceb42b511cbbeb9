#pragma once
// A paint device that records what is painted on it as a placeable Windows metafile (".wmf"):
// pens, brushes and fonts become GDI objects, lines, rectangles, polygons and text become GDI
// records, pictures become device-independent bitmaps. Diagrams of the program paint into it with
// an ordinary QPainter (or QWidget::render) and save the result as a picture file.
#include <QByteArray>
#include <QPaintDevice>
#include <QString>
#include <memory>

class WmfPaintEngine;

class WmfDevice : public QPaintDevice {
public:
  // The picture's size in pixels at 96 pixels per inch. Sizes beyond the 16-bit coordinates of
  // the format are scaled down to fit; the header's units per inch keep the physical size.
  WmfDevice(int width, int height);
  ~WmfDevice() override;
  WmfDevice(const WmfDevice &) = delete;
  WmfDevice &operator=(const WmfDevice &) = delete;

  QPaintEngine *paintEngine() const override;

  // The complete file: placeable header, metafile header, the records painted so far, the end
  // record. Valid also while a painter is active (the records up to that moment).
  QByteArray data() const;
  // Writes data() through a sibling temporary file renamed over the target; raises EFileError.
  void save(const QString &fileName) const;

  int width() const { return w_; }
  int height() const { return h_; }

protected:
  int metric(PaintDeviceMetric metric) const override;

private:
  int w_, h_;
  std::unique_ptr<WmfPaintEngine> engine_;
};
