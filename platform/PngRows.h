#pragma once
// A palette PNG written row by row, so that a picture far larger than the memory one wants to
// spend on it never stands whole as an image: eight bits a pixel, the colours opaque, each row
// unfiltered and deflated as it comes, as QImageWriter writes an 8-bit palette image.
#include <QList>
#include <QRgb>
#include <functional>
#include <memory>

class QIODevice;

class TPngRows {
public:
  // The header and the palette (at most 256 colours); dots per metre as QImage keeps them.
  TPngRows(QIODevice *to, int width, int height, const QList<QRgb> &palette, int dotsPerMeterX, int dotsPerMeterY);
  ~TPngRows();
  TPngRows(const TPngRows &) = delete;
  TPngRows &operator=(const TPngRows &) = delete;
  // The next row: width palette indices.
  void Row(const uchar *indices);
  // Gives a part's rows in their order to put: rows [first, first + count) of the picture.
  using TPartRows = std::function<void(int first, int count, const std::function<void(const uchar *indices)> &put)>;
  // Every row at once, in parts deflated side by side on up to threads threads, each part's rows
  // asked of rowsOf on its own thread (so rowsOf reads only what no one changes meanwhile). The
  // data is one stream as the rows one by one give it, but for where the deflater's blocks end.
  // Only before any Row.
  void AllRows(const TPartRows &rowsOf, int threads);
  // After the last row: the end of the data and the end chunk. False when a write failed or
  // fewer rows came than the height.
  bool Finish();

private:
  struct State;
  std::unique_ptr<State> s_;
};
