#include "editor/core/TSearchNeedle.h"

namespace {

// How often each ASCII byte stands in program sources, as a rank (0 the rarest, 127 the most
// frequent); the needle is looked for by its two rarest bytes, which then seldom match where
// the needle does not stand.
constexpr quint8 kByteRank[128] = {
    0,   18,  19,  1,   2,   3,   4,   36,  5,   171, 246, 6,   7,   103, 8,   9,   23,  24,  10,  11,  12,  20,
    13,  14,  100, 21,  15,  81,  16,  17,  25,  26,  255, 166, 189, 168, 212, 160, 165, 197, 229, 230, 228, 181,
    239, 222, 220, 206, 241, 223, 217, 203, 193, 194, 192, 187, 191, 196, 237, 240, 179, 210, 180, 161, 182, 221,
    198, 219, 211, 225, 215, 188, 185, 218, 172, 173, 208, 202, 207, 209, 213, 169, 216, 226, 224, 190, 186, 184,
    178, 177, 162, 175, 201, 174, 167, 227, 158, 250, 235, 243, 242, 254, 236, 231, 234, 249, 183, 195, 245, 233,
    252, 248, 238, 170, 251, 247, 253, 244, 214, 204, 205, 232, 176, 199, 163, 200, 159, 22};

} // namespace

TNeedleText::TNeedleText(const QByteArray &text, bool caseless) : Text(text), Caseless(caseless) {
  const auto rank = [&](qsizetype i) { return kByteRank[uchar(text[i]) & 127]; };
  for (qsizetype i = 1; i < text.size(); ++i)
    if (rank(i) < rank(Rare1))
      Rare1 = i;
  // The second: the rarest of another byte value, else any other place.
  Rare2 = Rare1 == text.size() - 1 ? 0 : text.size() - 1;
  bool other = false;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i] != text[Rare1] && (!other || rank(i) < rank(Rare2))) {
      Rare2 = i;
      other = true;
    }
}
