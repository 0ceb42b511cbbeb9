#include "util/widgets/TDMImages.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

constexpr int kImages = int(TImage::StructConstructor) + 1;

QImage Drawn(int image, bool dark, int size, bool disabled = false) {
  return TDMImages::Draw(TImage(image), dark, size, disabled).toImage();
}

bool Blank(const QImage &image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0)
        return false;
  return true;
}

} // namespace

// Each image is a picture of its own at every size, in both sets, with a disabled look apart
// from the enabled one: none falls back to another's drawing or to nothing.
TEST(Images, EveryImageHasAPictureOfItsOwnInEverySetAndSize) {
  for (int size : {16, 24, 32}) {
    for (bool dark : {false, true}) {
      QList<QImage> drawn;
      for (int i = 0; i < kImages; ++i) {
        const QImage image = Drawn(i, dark, size);
        EXPECT_EQ(image.size(), QSize(size, size)) << i;
        EXPECT_FALSE(Blank(image)) << "image " << i << " size " << size << " dark " << dark;
        EXPECT_NE(image, Drawn(i, dark, size, true)) << "disabled look of image " << i;
        EXPECT_NE(image, Drawn(i, !dark, size)) << "the other set of image " << i;
        for (int j = 0; j < i; ++j)
          EXPECT_NE(image, drawn[j]) << "images " << j << " and " << i << " size " << size;
        drawn << image;
      }
    }
  }
}
