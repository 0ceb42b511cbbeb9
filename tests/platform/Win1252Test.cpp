/*
 * Checks the Windows-1252 conversion per character and per string, including what happens to
 * characters the code page lacks. FromUnicode reports those as -1, while Encode writes a question
 * mark and clears its flag.
 */
#include "platform/Win1252.h"

#include <gtest/gtest.h>

TEST(Win1252, EveryByteRoundTrips) {
  QByteArray all;
  for (int b = 0; b < 256; ++b)
    all.append(char(b));
  const QString text = Win1252::Decode(all);
  ASSERT_EQ(text.size(), 256);
  // The flag starts at the opposite of the expected result, so Encode has to set it.
  bool ok = false;
  EXPECT_EQ(Win1252::Encode(text, &ok), all);
  EXPECT_TRUE(ok);
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(Win1252::FromUnicode(Win1252::ToUnicode(b)), b) << b;
}

TEST(Win1252, KnownCharacters) {
  const struct {
    unsigned char byte;
    char16_t unicode;
  } cases[] = {{0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},
               {0x8A, 0x0160}, {0x9F, 0x0178}, {0x96, 0x2013}, {0xE4, 0x00E4}, {0x41, 0x0041}, {0xA0, 0x00A0}};
  // Bytes such as 0x81 map to the control character of the same number, which lets all 256 bytes
  // round-trip.
  for (const auto &c : cases) {
    EXPECT_EQ(Win1252::ToUnicode(c.byte).unicode(), c.unicode) << int(c.byte);
    EXPECT_EQ(Win1252::FromUnicode(QChar(c.unicode)), c.byte) << int(c.byte);
  }
  EXPECT_EQ(Win1252::Encode(QString::fromUtf8("€")), QByteArray("\x80"));
}

TEST(Win1252, CharactersOutsideTheCodePage) {
  EXPECT_EQ(Win1252::FromUnicode(QChar(0x0080)), -1); // its byte holds the euro sign
  EXPECT_EQ(Win1252::FromUnicode(QChar(0x0100)), -1);
  bool ok = true;
  // One question mark for a character outside the basic plane, not one per surrogate.
  EXPECT_EQ(Win1252::Encode(QString::fromUtf8("a\xF0\x9F\x98\x80\xC4\x80z"), &ok), "a??z");
  // The two question marks stand for the emoji, a surrogate pair, and for the single unit 0x0100.
  EXPECT_FALSE(ok);
  EXPECT_FALSE(Win1252::CanEncode(QString::fromUtf8("Ā")));
  EXPECT_TRUE(Win1252::CanEncode(QString::fromUtf8("Grüße €")));
}
