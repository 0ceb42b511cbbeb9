#pragma once
// Flags of the lines of a range, a bit each, for the line diff engine: which lines occur in the
// other side, which are changed. The walks over long runs of lines without a change go a word
// at a time.
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <vector>

class TLineFlags {
public:
  explicit TLineFlags(size_t n = 0) : words_((n + 63) / 64, 0) {}
  void Set(size_t i) { words_[i >> 6] |= quint64(1) << (i & 63); }
  void Reset(size_t i) { words_[i >> 6] &= ~(quint64(1) << (i & 63)); }
  bool operator[](size_t i) const { return (words_[i >> 6] >> (i & 63)) & 1; }
  // The first set flag in [i, n), or n (n: the lines the flags were made for).
  size_t NextSet(size_t i, size_t n) const {
    if (i >= n)
      return n;
    size_t w = i >> 6;
    quint64 bits = words_[w] & (~quint64(0) << (i & 63));
    while (!bits) {
      if (++w >= words_.size())
        return n;
      bits = words_[w];
    }
    return std::min(n, (w << 6) + size_t(__builtin_ctzll(bits)));
  }
  // The clear flags in [from, to).
  size_t ClearIn(size_t from, size_t to) const {
    size_t set = 0;
    for (size_t i = from; i < to;) {
      const size_t w = i >> 6, end = std::min(to, (w << 6) + 64);
      quint64 bits = words_[w] >> (i & 63);
      if (end - i < 64)
        bits &= (quint64(1) << (end - i)) - 1;
      set += size_t(__builtin_popcountll(bits));
      i = end;
    }
    return (to - from) - set;
  }
  // The place after the k-th clear flag at or after j, where the places from n on count as
  // clear: where j ends when it passes k lines without a change and the changed ones around them.
  size_t AfterClear(size_t j, size_t k, size_t n) const {
    if (k == 0)
      return j;
    if (j >= n)
      return j + k;
    size_t w = j >> 6;
    quint64 bits = ~words_[w] & (~quint64(0) << (j & 63));
    for (;;) {
      const size_t base = w << 6;
      if (n - base < 64)
        bits &= (quint64(1) << (n - base)) - 1;
      const size_t clear = size_t(__builtin_popcountll(bits));
      if (clear >= k) {
        for (size_t t = 1; t < k; ++t)
          bits &= bits - 1;
        return base + size_t(__builtin_ctzll(bits)) + 1;
      }
      k -= clear;
      if (n - base <= 64)
        return n + k;
      bits = ~words_[++w];
    }
  }

private:
  std::vector<quint64> words_;
};
