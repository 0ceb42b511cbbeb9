#include "compare/core/TDiff.h"

#include "compare/core/TLineFlags.h"

#include "platform/ByteScans.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstring>

namespace {

// Marks of "no point on this diagonal yet" in the forward and the backward vector.
constexpr int NoneF = -1;
constexpr int NoneB = INT_MAX;
// Pending events are processed at most this often, so the search is not slowed by them.
constexpr qint64 EventIntervalMs = 10;

qint64 Counter() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The lines of one side that occur in the other side's range [from, to).
TLineFlags Occurs(PIntArray own, int ownFrom, int ownTo, PIntArray other, int from, int to) {
  TLineFlags result(size_t(ownTo - ownFrom));
  if (from < to) {
    qint32 lo = other[from], hi = other[from];
    for (int i = from; i < to; ++i) {
      lo = std::min(lo, other[i]);
      hi = std::max(hi, other[i]);
    }
    const qint64 span = qint64(hi) - lo + 1;
    if (span <= 4 * qint64(to - from) + 4096) {
      // Dense values (line ids): a flat table.
      std::vector<char> present(size_t(span), 0);
      for (int i = from; i < to; ++i)
        present[size_t(qint64(other[i]) - lo)] = 1;
      for (int i = ownFrom; i < ownTo; ++i) {
        const qint32 v = own[i];
        if (v >= lo && v <= hi && present[size_t(qint64(v) - lo)])
          result.Set(size_t(i - ownFrom));
      }
    } else {
      QHash<qint32, char> present;
      present.reserve(to - from);
      for (int i = from; i < to; ++i)
        present.insert(other[i], 1);
      for (int i = ownFrom; i < ownTo; ++i)
        if (present.contains(own[i]))
          result.Set(size_t(i - ownFrom));
    }
  }
  return result;
}

// CRC-32 of zip and zlib over the low byte of each code unit.
quint32 LowByteCrc(QStringView s) {
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  quint32 c = 0xFFFFFFFFu;
  for (const QChar ch : s)
    c = table[(c ^ ch.unicode()) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// A quick hash of all of each code unit, four units a step, for the table of line ids.
quint32 TableHash(QStringView s) {
  const char16_t *p = s.utf16();
  qsizetype n = s.size();
  quint64 h = 0x9E3779B97F4A7C15ull ^ quint64(n);
  for (; n >= 4; n -= 4, p += 4) {
    quint64 w;
    std::memcpy(&w, p, sizeof w);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 29;
  }
  for (; n > 0; --n, ++p)
    h = (h ^ *p) * 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 32;
  return quint32(h);
}

QString Normalized(const QString &s, bool IgnoreCase, bool IgnoreBlanks, const QLocale &locale) {
  QString result = s;
  if (IgnoreBlanks) {
    result.remove(QLatin1Char(' '));
    result.remove(QLatin1Char('\t'));
  }
  if (IgnoreCase)
    result = locale.toLower(result);
  return result;
}

} // namespace

TDiff::TDiff(QObject *aOwner) : QObject(aOwner) {
  fProgressTimer = new QTimer(this);
  fProgressTimer->setInterval(fProgressInterval);
  connect(fProgressTimer, &QTimer::timeout, this, [this] { ProgressTick(); });
}

TDiff::~TDiff() = default;

void TDiff::SetProgressInterval(int ms) {
  fProgressInterval = std::max(1, ms);
  fProgressTimer->setInterval(fProgressInterval);
}

TChangeRec TDiff::GetChanges(int index) const {
  if (index < 0 || index >= ChangeCount())
    return {};
  return fChangeList[size_t(index)];
}

bool TDiff::Execute(PIntArray Arr1, PIntArray Arr2, int ArrSize1, int ArrSize2) {
  // An event processed during the search may ask again; the running search owns the state.
  if (fRunning)
    return false;
  fChangeList.clear();
  if (!Arr1 || !Arr2 || ArrSize1 < 0 || ArrSize2 < 0)
    return false;
  return Run(Arr1, Arr2, ArrSize1, ArrSize2, nullptr, nullptr);
}

bool TDiff::Execute(std::vector<qint32> &&Ids1, std::vector<qint32> &&Ids2) {
  if (fRunning)
    return false;
  fChangeList.clear();
  if (Ids1.size() > size_t(INT_MAX) || Ids2.size() > size_t(INT_MAX))
    return false;
  std::vector<qint32> a = std::move(Ids1), b = std::move(Ids2);
  static const qint32 none = 0;
  return Run(a.empty() ? &none : a.data(), b.empty() ? &none : b.data(), int(a.size()), int(b.size()), &a, &b);
}

namespace {

// One side's lines between head and tail after the search: which are changed, and which are
// equal (a line the other side lacks equals none it has).
struct TSide {
  const TLineFlags &occurs;
  std::vector<qint32> ids; // each line's value, where it occurs in the other side
  TLineFlags changed;
  int size = 0;
  int Size() const { return size; }
  bool Same(int i, int k) const { return occurs[size_t(i)] && occurs[size_t(k)] && ids[size_t(i)] == ids[size_t(k)]; }
  bool Changed(int i) const { return i < size && changed[size_t(i)]; }
  void SetChanged(int i, bool on) { on ? changed.Set(size_t(i)) : changed.Reset(size_t(i)); }
  // The first changed line from i on, or Size().
  int NextChanged(int i) const { return int(changed.NextSet(size_t(i), size_t(size))); }
  // Where j, a place of this side, ends when it passes k unchanged lines and the changed ones
  // before each (past the end each place counts as one unchanged line).
  int PassUnchanged(int j, int k) const { return int(changed.AfterClear(size_t(j), size_t(k), size_t(size))); }
};

// Slides each run of own's changed lines along the equal lines around it, which keeps the script
// as short: up and down as far as it goes, joining the runs it meets, then back to the lowest
// place where the other side has changed lines opposite, so that the two make one hunk (a line
// edited inside a long run of equal lines stays one replaced line). Without such a place the run
// stays at its lowest. j follows the place in the other side opposite the run's top.
void SlideRuns(TSide &own, const TSide &other) {
  const int n = own.Size(), m = other.Size();
  int i = 0, j = 0;
  while (true) {
    // To the next run; j passes the other side's changed lines and the pair of each unchanged one.
    const int next = own.NextChanged(i);
    j = other.PassUnchanged(j, next - i);
    i = next;
    if (i == n)
      break;
    int start = i;
    while (i < n && own.Changed(i))
      ++i;
    const auto up = [&] {
      own.SetChanged(--start, true);
      own.SetChanged(--i, false);
      while (start > 0 && own.Changed(start - 1))
        --start;
      --j;
      while (j > 0 && other.Changed(j - 1))
        --j;
    };
    const auto opposite = [&] { return j < m && other.Changed(j); };
    int runLength, corresponding;
    do {
      runLength = i - start;
      while (start > 0 && own.Same(start - 1, i - 1))
        up();
      corresponding = opposite() ? i : n + 1;
      while (i < n && own.Same(start, i)) {
        own.SetChanged(start++, false);
        own.SetChanged(i++, true);
        while (i < n && own.Changed(i))
          ++i;
        j = other.PassUnchanged(j, 1);
        if (opposite())
          corresponding = i;
      }
    } while (runLength != i - start);
    while (corresponding < i)
      up();
  }
}

// Within each run of equal lines of own, any of them can be the changed ones: they are spread
// over the places where the other side has changed lines, at most as many at each as it has
// there, so that each pairs with one as a replaced line (two lines edited in one long run of
// equal lines are two replaced lines, not a replaced, an added and a deleted one); what is left
// goes to the lowest of those places. A run with nothing changed opposite stays as it is.
void SpreadRuns(TSide &own, const TSide &other) {
  const int n = own.Size(), m = other.Size();
  std::vector<int> gaps; // the other side's changed lines before each unchanged line of the run, and after the last
  // j: the other side's line after the pair of own's last unchanged line before i.
  for (int i = 0, j = 0; i < n;) {
    // The lines up to the next that equals the line after it stand alone: j passes the pairs
    // of the unchanged ones among them.
    int single = i;
    while (single + 1 < n && !own.Same(single, single + 1))
      ++single;
    if (single + 1 >= n)
      single = n;
    if (single > i) {
      j = other.PassUnchanged(j, int(own.changed.ClearIn(size_t(i), size_t(single))));
      i = single;
      continue;
    }
    int end = i + 1;
    while (end < n && own.Same(end - 1, end))
      ++end;
    gaps.clear();
    int changed = 0, opposite = 0, k = j;
    for (int p = i; p < end; ++p) {
      if (own.Changed(p)) {
        ++changed;
        continue;
      }
      int g = 0;
      while (k < m && other.Changed(k)) {
        ++g;
        ++k;
      }
      gaps.push_back(g);
      opposite += g;
      ++k;
    }
    int last = 0;
    while (k + last < m && other.Changed(k + last))
      ++last;
    gaps.push_back(last);
    opposite += last;
    if (changed > 0 && opposite > 0 && gaps.size() > 1) {
      int left = changed, lowest = 0;
      for (size_t t = 0; t < gaps.size(); ++t)
        if (gaps[t] > 0)
          lowest = int(t);
      std::vector<int> place(gaps.size(), 0);
      for (size_t t = 0; t < gaps.size() && left > 0; ++t) {
        place[t] = std::min(gaps[t], left);
        left -= place[t];
      }
      place[size_t(lowest)] += left;
      int p = i;
      for (size_t t = 0; t < gaps.size(); ++t) {
        for (int r = 0; r < place[t]; ++r)
          own.SetChanged(p++, true);
        if (t + 1 < gaps.size())
          own.SetChanged(p++, false);
      }
    }
    j = k;
    i = end;
  }
}

// The lines of [from, to) that occur, in place at the front of own or copied into a new vector.
std::vector<qint32> Kept(PIntArray arr, int from, int to, const TLineFlags &occurs, std::vector<qint32> *own) {
  std::vector<qint32> kept;
  if (own) {
    size_t k = 0;
    for (int i = from; i < to; ++i)
      if (occurs[size_t(i - from)])
        (*own)[k++] = (*own)[size_t(i)];
    own->resize(k);
    own->shrink_to_fit();
    kept = std::move(*own);
  } else {
    for (int i = from; i < to; ++i)
      if (occurs[size_t(i - from)])
        kept.push_back(arr[i]);
  }
  return kept;
}

} // namespace

bool TDiff::Run(PIntArray Arr1, PIntArray Arr2, int ArrSize1, int ArrSize2, std::vector<qint32> *own1,
                std::vector<qint32> *own2) {
  MaxD = std::min(std::max(ArrSize1, ArrSize2), MaxIterations);
  fChangeList.reserve(size_t(std::max(MaxD, 1024) / 32 * 4));

  // Equal head and tail lines take no part in the search.
  int head = 0;
  while (head < ArrSize1 && head < ArrSize2 && Arr1[head] == Arr2[head])
    ++head;
  int end1 = ArrSize1, end2 = ArrSize2;
  while (end1 > head && end2 > head && Arr1[end1 - 1] == Arr2[end2 - 1]) {
    --end1;
    --end2;
  }
  if (end1 == head && end2 == head)
    return true;

  fRunning = true;
  struct Cleanup {
    TDiff *d;
    ~Cleanup() {
      d->fProgressTimer->stop();
      d->diagVecF = {};
      d->diagVecB = {};
      d->fA = {};
      d->fB = {};
      d->fChangedA = {};
      d->fChangedB = {};
      d->fRunning = false;
    }
  } cleanup{this};

  // A line that the other side does not contain is added or deleted in every shortest script:
  // it stays out of the search, which keeps the result minimal and the search short when the
  // edits are scattered new lines.
  const TLineFlags occurs1 = Occurs(Arr1, head, end1, Arr2, head, end2);
  const TLineFlags occurs2 = Occurs(Arr2, head, end2, Arr1, head, end1);
  fA = Kept(Arr1, head, end1, occurs1, own1);
  fB = Kept(Arr2, head, end2, occurs2, own2);

  const int n = int(fA.size()), m = int(fB.size());
  fChangedA.assign(size_t(n), false);
  fChangedB.assign(size_t(m), false);
  fMaxX = n;
  fForwardX = 0;
  fBackwardX = n;
  // The ticks come with processed events, which only an application has.
  if (QCoreApplication::instance())
    fProgressTimer->start(fProgressInterval);
  fQpc1 = Counter();
  fQpc2 = 0;
  fEventClock.start();

  if (!CompareRange(0, 0, n, m))
    return false;
  diagVecF = {};
  diagVecB = {};

  // The changed lines of both sides between head and tail: those the other side lacks and those
  // the search found changed; then slid to where they make the fewest hunks.
  const auto sideOf = [](const TLineFlags &occurs, const std::vector<qint32> &kept, const std::vector<bool> &searched,
                         int size) {
    TSide side{occurs, std::vector<qint32>(size_t(size), 0), TLineFlags(size_t(size)), size};
    for (int i = 0, k = 0; i < size; ++i)
      if (occurs[size_t(i)]) {
        side.ids[size_t(i)] = kept[size_t(k)];
        if (searched[size_t(k++)])
          side.changed.Set(size_t(i));
      } else {
        side.changed.Set(size_t(i));
      }
    return side;
  };
  TSide side1 = sideOf(occurs1, fA, fChangedA, end1 - head);
  TSide side2 = sideOf(occurs2, fB, fChangedB, end2 - head);
  fChangedA = {};
  fChangedB = {};
  SlideRuns(side1, side2);
  SlideRuns(side2, side1);
  SpreadRuns(side1, side2);
  SpreadRuns(side2, side1);

  // Gap by gap between matching lines: the added lines of a gap pair with its deleted lines from
  // the top as replaced lines, the rest is added or deleted.
  const int n1 = side1.Size(), n2 = side2.Size();
  for (int p1 = 0, p2 = 0; p1 < n1 || p2 < n2;) {
    // Both sides' unchanged lines pair up to the next changed line of either.
    const int equal = std::min(side1.NextChanged(p1) - p1, side2.NextChanged(p2) - p2);
    if (equal > 0) {
      p1 += equal;
      p2 += equal;
      continue;
    }
    const int i = head + p1, j = head + p2;
    int a = 0, b = 0;
    for (; p1 < n1 && side1.Changed(p1); ++a)
      ++p1;
    for (; p2 < n2 && side2.Changed(p2); ++b)
      ++p2;
    if (a == 0 && b == 0) {
      // The unchanged lines of the two sides do not pair up: never for a sound search.
      fChangeList.clear();
      return false;
    }
    const int common = std::min(a, b);
    if (common > 0)
      fChangeList.push_back({ckModify, i, j, common});
    if (b > common)
      fChangeList.push_back({ckAdd, i + common, j + common, b - common});
    if (a > common)
      fChangeList.push_back({ckDelete, i + common, 0, a - common});
  }
  return true;
}

void TDiff::MarkChanges(int x1, int y1, int x2, int y2) {
  for (int x = x1; x < x2; ++x)
    fChangedA[size_t(x)] = true;
  for (int y = y1; y < y2; ++y)
    fChangedB[size_t(y)] = true;
}

void TDiff::ProcessEvents() {
  if (fEventClock.elapsed() < EventIntervalMs || !QCoreApplication::instance())
    return;
  QCoreApplication::processEvents();
  fEventClock.restart();
}

// Compares fA[x1 .. x2 - 1] with fB[y1 .. y2 - 1]. A point on diagonal k has
// y = x - x1 + y1 - k. F[k] is the largest x on diagonal k reached from (x1, y1) with at most D
// edits, B[k] the smallest x from which (x2, y2) is reached with at most D edits.
bool TDiff::CompareRange(int x1, int y1, int x2, int y2) {
  const qint32 *A = fA.data();
  const qint32 *Bs = fB.data();
  while (x1 < x2 && y1 < y2 && A[x1] == Bs[y1]) {
    ++x1;
    ++y1;
  }
  while (x2 > x1 && y2 > y1 && A[x2 - 1] == Bs[y2 - 1]) {
    --x2;
    --y2;
  }
  if (x1 == x2 || y1 == y2) {
    MarkChanges(x1, y1, x2, y2);
    return true;
  }

  const int N = x2 - x1, M = y2 - y1, delta = N - M;
  const bool odd = delta & 1;
  // Both vectors hold the diagonals [wLo, wHi]: those within R of 0 and of delta, no further
  // than any diagonal of the range (-M - 1 .. N + 1). R grows as the search goes on; what the
  // passes wrote stays where it is in diagonal terms.
  int R = 0, wLo = 0, wHi = -1;
  int *F = nullptr, *B = nullptr;
  auto reach = [&](int need) {
    if (need <= R)
      return;
    const int newR = std::max({need, 2 * R, 8});
    const int lo = std::max(-M - 1, std::min(0, delta) - newR);
    const int hi = std::min(N + 1, std::max(0, delta) + newR);
    R = newR;
    if (lo == wLo && hi == wHi)
      return;
    const size_t size = size_t(hi - lo + 1), kept = wHi >= wLo ? size_t(wHi - wLo + 1) : 0;
    for (std::vector<int> *v : {&diagVecF, &diagVecB}) {
      if (v->size() < size)
        v->resize(std::max(size, std::min(2 * v->size(), size_t(N) + size_t(M) + 3)));
      if (kept && wLo > lo)
        std::memmove(v->data() + (wLo - lo), v->data(), kept * sizeof(int));
    }
    wLo = lo;
    wHi = hi;
    F = diagVecF.data() - lo;
    B = diagVecB.data() - lo;
  };
  reach(1);
  F[0] = x1;
  B[delta] = x2;
  // The diagonals of the last two passes in each direction: [lo, hi], in steps of 2.
  int fLo = 0, fHi = 0, fLo1 = 1, fHi1 = -1;
  int bLo = delta, bHi = delta, bLo1 = delta + 1, bHi1 = delta - 1;

  for (int D = 1; D <= MaxD; ++D) {
    ProcessEvents();
    reach(D + 1);

    // Forward pass.
    const int pLo = fLo, pHi = fHi;   // pass D - 1
    const int qLo = fLo1, qHi = fHi1; // pass D - 2
    fLo = std::max(-D, -M);
    if ((fLo + D) & 1)
      ++fLo;
    fHi = std::min(D, N);
    if ((fHi + D) & 1)
      --fHi;
    for (int k = fLo; k <= fHi; k += 2) {
      int x = NoneF;
      // Down from diagonal k + 1 (a line of the second range), while that point is above the
      // last row; right from diagonal k - 1 (a line of the first range), while left of the
      // last column.
      if (k + 1 <= pHi && F[k + 1] != NoneF && F[k + 1] - x1 + y1 - (k + 1) < y2)
        x = F[k + 1];
      if (k - 1 >= pLo && F[k - 1] != NoneF && F[k - 1] < x2 && F[k - 1] + 1 > x)
        x = F[k - 1] + 1;
      int xs = x;
      if (k >= qLo && k <= qHi && F[k] > x) {
        x = xs = F[k]; // reached with fewer edits, its snake already followed
      } else if (x != NoneF) {
        int y = x - x1 + y1 - k;
        while (x < x2 && y < y2 && A[x] == Bs[y]) {
          ++x;
          ++y;
        }
      }
      F[k] = x;
      if (x > fForwardX)
        fForwardX = x;
      if (odd && x != NoneF && k >= bLo && k <= bHi && B[k] != NoneB && x >= B[k]) {
        const int ys = xs - x1 + y1 - k, ye = x - x1 + y1 - k;
        // A split that leaves the whole range on one side would never end.
        if ((xs == x2 && ys == y2) || (x == x1 && ye == y1))
          return false;
        return CompareRange(x1, y1, xs, ys) && CompareRange(x, ye, x2, y2);
      }
    }
    fLo1 = pLo;
    fHi1 = pHi;

    // Backward pass.
    const int rLo = bLo, rHi = bHi;
    const int sLo = bLo1, sHi = bHi1;
    bLo = std::max(delta - D, -M);
    if ((bLo + delta + D) & 1)
      ++bLo;
    bHi = std::min(delta + D, N);
    if ((bHi + delta + D) & 1)
      --bHi;
    for (int k = bLo; k <= bHi; k += 2) {
      int x = NoneB;
      // Left from diagonal k + 1 while right of the first column; up from diagonal k - 1 while
      // below the first row.
      if (k + 1 <= rHi && B[k + 1] != NoneB && B[k + 1] > x1)
        x = B[k + 1] - 1;
      if (k - 1 >= rLo && B[k - 1] != NoneB && B[k - 1] - x1 + y1 - (k - 1) > y1 && B[k - 1] <= x)
        x = B[k - 1];
      int xs = x;
      if (k >= sLo && k <= sHi && B[k] < x) {
        x = xs = B[k];
      } else if (x != NoneB) {
        int y = x - x1 + y1 - k;
        while (x > x1 && y > y1 && A[x - 1] == Bs[y - 1]) {
          --x;
          --y;
        }
      }
      B[k] = x;
      if (x < fBackwardX)
        fBackwardX = x;
      if (!odd && x != NoneB && k >= fLo && k <= fHi && F[k] != NoneF && F[k] >= x) {
        const int y = x - x1 + y1 - k, ys = xs - x1 + y1 - k;
        if ((x == x2 && y == y2) || (xs == x1 && ys == y1))
          return false;
        return CompareRange(x1, y1, x, y) && CompareRange(xs, ys, x2, y2);
      }
    }
    bLo1 = rLo;
    bHi1 = rHi;
  }
  return false;
}

void TDiff::ProgressTick() {
  if (!fOnProgress)
    return;
  int percent;
  if (fForwardX < fBackwardX) {
    percent = fMaxX > 0 ? int(qint64(fMaxX + fForwardX - fBackwardX) * 46 / fMaxX) : 0;
  } else {
    if (fQpc2 == 0)
      fQpc2 = Counter();
    fQpc3 = Counter();
    percent = fQpc2 > fQpc1 ? int((fQpc3 - fQpc1) * 46 / (fQpc2 - fQpc1)) : 46;
  }
  fOnProgress(this, percent);
}

qint32 HashLine(const QString &s, bool IgnoreCase, bool IgnoreBlanks) {
  return qint32(LowByteCrc(Normalized(s, IgnoreCase, IgnoreBlanks, QLocale())));
}

std::vector<QStringView> LineViews(const QString &text) {
  std::vector<QStringView> lines;
  const char16_t *p = reinterpret_cast<const char16_t *>(text.utf16());
  const qsizetype n = text.size();
  lines.reserve(size_t(n / 32 + 16));
  qsizetype start = 0, i = 0;
  while (i < n) {
    i = Scan::FindBreak(p, i, n);
    if (i == n)
      break;
    lines.emplace_back(p + start, i - start);
    if (p[i] == u'\r' && i + 1 < n && p[i + 1] == u'\n')
      ++i;
    start = ++i;
  }
  if (start < n)
    lines.emplace_back(p + start, n - start);
  return lines;
}

TLineIds LineIds(const std::vector<QStringView> &lines1, const std::vector<QStringView> &lines2, bool IgnoreCase,
                 bool IgnoreBlanks) {
  TLineIds result;
  const size_t total = lines1.size() + lines2.size();
  // The lines as compared, and their hashes.
  std::vector<QStringView> lines;
  lines.reserve(total);
  lines.insert(lines.end(), lines1.begin(), lines1.end());
  lines.insert(lines.end(), lines2.begin(), lines2.end());
  std::vector<QString> normalized;
  if (IgnoreCase || IgnoreBlanks) {
    const QLocale locale;
    normalized.reserve(total);
    for (QStringView &line : lines) {
      normalized.push_back(Normalized(line.toString(), IgnoreCase, IgnoreBlanks, locale));
      line = normalized.back();
    }
  }
  std::vector<quint32> hashes(total);
  for (size_t i = 0; i < total; ++i)
    hashes[i] = TableHash(lines[i]);

  // Open addressing; lines of equal hash are told apart by their text.
  size_t capacity = 64;
  while (capacity < total * 2)
    capacity *= 2;
  const size_t mask = capacity - 1;
  struct Bucket {
    quint32 hash = 0;
    qint32 id = -1;
  };
  std::vector<Bucket> buckets(capacity);
  std::vector<size_t> first; // the first line of each id
  std::vector<qint32> ids(total);
  auto slotOf = [mask](quint32 h) { return (h ^ (h >> 15)) & mask; };
  constexpr size_t ahead = 16;
  for (size_t i = 0; i < total; ++i) {
    if (i + ahead < total)
      __builtin_prefetch(&buckets[slotOf(hashes[i + ahead])]);
    const quint32 h = hashes[i];
    size_t slot = slotOf(h);
    qint32 id = -1;
    while (buckets[slot].id >= 0) {
      const Bucket &b = buckets[slot];
      if (b.hash == h && lines[first[size_t(b.id)]] == lines[i]) {
        id = b.id;
        break;
      }
      slot = (slot + 1) & mask;
    }
    if (id < 0) {
      id = qint32(first.size());
      buckets[slot] = {h, id};
      first.push_back(i);
    }
    ids[i] = id;
  }
  result.Ids1.assign(ids.begin(), ids.begin() + long(lines1.size()));
  result.Ids2.assign(ids.begin() + long(lines1.size()), ids.end());
  return result;
}

TLineIds LineIds(const QStringList &lines1, const QStringList &lines2, bool IgnoreCase, bool IgnoreBlanks) {
  const std::vector<QStringView> views1(lines1.cbegin(), lines1.cend());
  const std::vector<QStringView> views2(lines2.cbegin(), lines2.cend());
  return LineIds(views1, views2, IgnoreCase, IgnoreBlanks);
}

QByteArray NormalizedLines(QByteArrayView lines, bool IgnoreCase, bool IgnoreBlanks) {
  QByteArray out;
  out.reserve(lines.size());
  const QLocale locale;
  for (qsizetype start = 0; start < lines.size();) {
    qsizetype end = lines.indexOf('\n', start);
    if (end < 0)
      end = lines.size();
    out += Normalized(QString::fromUtf8(lines.sliced(start, end - start)), IgnoreCase, IgnoreBlanks, locale).toUtf8();
    out += '\n';
    start = end + 1;
  }
  return out;
}
