/*
 * Checks TColor integers against QColor in both directions, then against their text form. The
 * bytes run blue, green, red from the top, and clNone pairs with the invalid QColor. Integers with
 * the top bit set can name system colours, which resolve to fixed values here.
 */
#include "platform/Colors.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

TEST(Colors, IntegersAreBlueGreenRed) {
  EXPECT_EQ(TColorToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(TColorToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
  EXPECT_EQ(QColorToTColor(QColor(0x11, 0x22, 0x33)), 0x00332211);
  for (TColor c : {clBlack, clWhite, clSkyBlue, clMoneyGreen, 0x123456})
    EXPECT_EQ(QColorToTColor(TColorToQColor(c)), c);
  // This is 0x1FFFFFFF, outside the 24-bit colours, so no real colour collides with it.
  EXPECT_EQ(clNone, 536870911);
  EXPECT_FALSE(TColorToQColor(clNone).isValid());
  EXPECT_EQ(QColorToTColor(QColor()), clNone);
}

TEST(Colors, SystemColoursWithoutAPalette) {
  // The headless tests run without a GUI application: the classic colours stand in.
  EXPECT_TRUE(IsSystemColor(clBtnFace));
  EXPECT_FALSE(IsSystemColor(clRed));
  EXPECT_EQ(TColorToQColor(clBtnFace), QColor(0xF0, 0xF0, 0xF0));
  EXPECT_EQ(TColorToQColor(clWindowText), QColor(0, 0, 0));
  EXPECT_TRUE(TColorToQColor(int(0x800000FF)).isValid());
}

TEST(Colors, Names) {
  const struct {
    TColor color;
    const char *text;
  } cases[] = {{clRed, "clRed"},         {clBtnFace, "clBtnFace"},      {clNone, "clNone"},
               {clDefault, "clDefault"}, {clMenuBar, "clMenuBar"},      {0x00332211, "$00332211"},
               {clSilver, "clSilver"},   {int(0x8000001F), "$8000001F"}};
  for (const auto &c : cases) {
    EXPECT_EQ(ColorToString(c.color), c.text);
    // Starts as the opposite of the expected result, so a call that never sets it fails the test.
    bool ok = false;
    EXPECT_EQ(StringToColor(c.text, &ok), c.color) << c.text;
    EXPECT_TRUE(ok) << c.text;
  }
  const struct {
    const char *text;
    TColor color;
  } reads[] = {{"CLRED", clRed},    {"clLtGray", clSilver},     {"255", clRed},      {"$FF", clRed},
               {"0x0000FF", clRed}, {"-2147483633", clBtnFace}, {" clBlue ", clBlue}};
  for (const auto &r : reads)
    EXPECT_EQ(StringToColor(r.text), r.color) << r.text;
  // $1FFFFFFFF needs 33 bits, one more than a TColor holds.
  for (const char *bad : {"clNoSuch", "", "$", "$1FFFFFFFF", "12abc"}) {
    bool ok = true;
    // The text clNone reads as this same value, so only the flag tells failure from success.
    // Without the flag the call throws instead.
    EXPECT_EQ(StringToColor(bad, &ok), clNone) << bad;
    EXPECT_FALSE(ok) << bad;
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
  }
}
