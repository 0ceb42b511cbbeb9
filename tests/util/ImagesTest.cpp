#include "util/widgets/TDMImages.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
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

namespace {

// An icon of the image holding its drawn pixmaps, the three sizes of each look.
QIcon HeldIcon(TImage image, bool dark) {
  QIcon icon;
  for (int size : {16, 24, 32}) {
    icon.addPixmap(TDMImages::Draw(image, dark, size), QIcon::Normal);
    icon.addPixmap(TDMImages::Draw(image, dark, size, true), QIcon::Disabled);
  }
  return icon;
}

} // namespace

// An image's icon draws its pixmaps when they are first asked for, and shows what an icon
// holding every drawn size shows: at every size asked for (between and beyond the drawn ones,
// not square), in every look and state, in both sets, asked in any order.
TEST(Images, AnIconDrawnWhenShownShowsWhatTheDrawnSizesShow) {
  TDMImages images;
  const QList<QSize> asked{{16, 16}, {24, 24}, {32, 32}, {8, 8},   {12, 12}, {20, 20},
                           {28, 28}, {48, 48}, {64, 64}, {16, 24}, {40, 18}, {0, 0}};
  for (bool dark : {false, true})
    for (int i = 0; i < kImages; ++i) {
      const QIcon held = HeldIcon(TImage(i), dark);
      const QIcon drawn = images.Icon(TImage(i), dark);
      EXPECT_FALSE(drawn.isNull());
      for (QIcon::State state : {QIcon::Off, QIcon::On})
        for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
          EXPECT_EQ(drawn.availableSizes(mode, state), held.availableSizes(mode, state)) << i;
          // Largest first once, then smallest first: what one size drew does not change another.
          for (bool reversed : {true, false})
            for (qsizetype k = 0; k < asked.size(); ++k) {
              const QSize size = asked[reversed ? asked.size() - 1 - k : k];
              EXPECT_EQ(drawn.actualSize(size, mode, state), held.actualSize(size, mode, state)) << i;
              EXPECT_EQ(drawn.pixmap(size, mode, state).toImage(), held.pixmap(size, mode, state).toImage())
                  << "image " << i << " dark " << dark << " mode " << mode << " state " << state << " size "
                  << size.width() << "x" << size.height();
            }
        }
      // Painted into a rectangle, as buttons and menus paint it.
      for (const QRect r : {QRect(0, 0, 16, 16), QRect(2, 3, 24, 24), QRect(0, 0, 20, 30)}) {
        QImage a(40, 40, QImage::Format_ARGB32_Premultiplied), b = a;
        a.fill(Qt::transparent);
        b.fill(Qt::transparent);
        QPainter pa(&a), pb(&b);
        drawn.paint(&pa, r, Qt::AlignCenter, QIcon::Disabled);
        held.paint(&pb, r, Qt::AlignCenter, QIcon::Disabled);
        pa.end();
        pb.end();
        EXPECT_EQ(a, b) << i;
      }
    }
}

// The gutter's marks: ten icons of their own, each at the three sizes, their disabled look made
// from the enabled one.
TEST(Images, EveryBookmarkHasItsOwnPictureAtEverySize) {
  TDMImages images;
  QList<QImage> shown;
  for (int i = 0; i < 10; ++i) {
    const QIcon mark = images.Bookmark(i);
    EXPECT_EQ(mark.availableSizes(), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}}));
    EXPECT_TRUE(mark.availableSizes(QIcon::Disabled).isEmpty());
    for (int size : {16, 24, 32}) {
      const QImage image = mark.pixmap(size).toImage();
      EXPECT_EQ(image.size(), QSize(size, size));
      EXPECT_FALSE(Blank(image)) << i;
      EXPECT_NE(image, mark.pixmap(size, QIcon::Disabled).toImage()) << i;
    }
    for (const QImage &other : shown)
      EXPECT_NE(mark.pixmap(16).toImage(), other) << i;
    shown << mark.pixmap(16).toImage();
  }
}
