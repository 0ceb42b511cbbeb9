#include "util/BytePacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<unsigned char>;

Bytes Of(const std::string &s) { return Bytes(s.begin(), s.end()); }

Bytes Random(std::size_t n, unsigned seed, int alphabet = 256) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &c : b)
    c = static_cast<unsigned char>(rng() % unsigned(alphabet));
  return b;
}

std::string Repeat(const std::string &s, std::size_t times) {
  std::string r;
  for (std::size_t i = 0; i < times; ++i)
    r += s;
  return r;
}

Bytes Unpacked(const Bytes &packed, std::size_t size) {
  Bytes out(size, 0xAA);
  UnpackBytes(packed.data(), packed.size(), out.data(), out.size());
  return out;
}
} // namespace

// Whatever the bytes, what packs unpacks to the same bytes and is smaller; the forms of repeat the
// steps encode (short and long literal runs and repeats, runs that copy themselves, repeats at the
// far end of the window and just beyond it, the last bytes) are all among the cases.
TEST(BytePacker, WhatPacksUnpacksToTheSameBytes) {
  struct Case {
    const char *what;
    Bytes bytes;
  };
  Bytes farRepeat = Random(70000, 7);
  for (std::size_t i = 0; i < 64; ++i)
    farRepeat[65535 + i] = farRepeat[i]; // a repeat at the window's last distance
  Bytes beyond = Random(70000, 8);
  for (std::size_t i = 0; i < 64; ++i)
    beyond[65536 + i] = beyond[i]; // one further: it cannot be reached
  Bytes mixed;
  for (unsigned k = 0; k < 200; ++k) {
    const Bytes noise = Random(k % 37, k);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const std::string text = Repeat("\\u30" + std::to_string(k % 10), 1 + k % 300);
    mixed.insert(mixed.end(), text.begin(), text.end());
  }
  const Case cases[] = {
      {"one byte over and over", Bytes(100000, 'x')},
      {"a short text repeated", Of(Repeat("null, ", 20000))},
      {"a run that copies itself", Of("abc" + Repeat("d", 5000) + "abc")},
      {"escapes of a table", Of(Repeat("\"\\u3000\\uFF0C\\u3001\\u3002\", ", 3000))},
      {"noise and repeats in turn", mixed},
      {"a repeat at the window's edge", farRepeat},
      {"a repeat just beyond it", beyond},
      {"few letters at random", Random(50000, 3, 4)},
      {"sixteen bytes", Of("abcdabcdabcdabcd")},
      {"a repeat in the last bytes", Of(Repeat("0123456789abcdef", 3) + "0123")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes packed = PackBytes(c.bytes.data(), c.bytes.size());
    if (packed.empty())
      continue;
    EXPECT_LT(packed.size(), c.bytes.size());
    EXPECT_EQ(Unpacked(packed, c.bytes.size()), c.bytes);
  }
  // The repeats of a table leave a small part of it.
  const Bytes table = Of(Repeat("{ null, null, \"\\u4e00\" }, ", 4000));
  EXPECT_LT(PackBytes(table.data(), table.size()).size(), table.size() / 8);
}

// Bytes without repeats, and texts too short to gain, are left unpacked rather than grown.
TEST(BytePacker, LeavesWhatWouldNotShrink) {
  for (std::size_t n : {0u, 1u, 15u, 100u, 5000u, 200000u}) {
    const Bytes noise = Random(n, unsigned(n));
    EXPECT_TRUE(PackBytes(noise.data(), noise.size()).empty()) << n;
  }
}

// Packing many texts one after the other (the table of places carries over between calls) gives
// each its own bytes back, also after a great amount has passed.
TEST(BytePacker, EachOfManyTextsComesBackAlone) {
  std::vector<std::pair<Bytes, Bytes>> kept;
  for (unsigned k = 0; k < 3000; ++k) {
    const Bytes b = Of(Repeat("entry" + std::to_string(k % 13) + "; ", 50 + k % 200));
    kept.emplace_back(b, PackBytes(b.data(), b.size()));
  }
  for (const auto &[bytes, packed] : kept) {
    ASSERT_FALSE(packed.empty());
    ASSERT_EQ(Unpacked(packed, bytes.size()), bytes);
  }
}
