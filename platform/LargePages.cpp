#include "platform/LargePages.h"

#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace LargePages {

namespace {

constexpr quintptr kPage = quintptr(kPageSize);

// The whole pages of [from, to).
void AdviseWithin(quintptr from, quintptr to, bool gatherNow) {
#ifdef MADV_HUGEPAGE
  from = (from + kPage - 1) & ~(kPage - 1);
  to &= ~(kPage - 1);
  if (to <= from)
    return;
  void *const room = reinterpret_cast<void *>(from);
  ::madvise(room, to - from, MADV_HUGEPAGE);
  if (gatherNow) {
    // where the system cannot gather them, the pages come one by one, as without the advice
    constexpr int collapse = 25; // MADV_COLLAPSE, newer than the C library's headers
    ::madvise(room, to - from, collapse);
  }
#else
  (void)from, (void)to, (void)gatherNow;
#endif
}

} // namespace

void *Allocate(size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes >= kPageSize / 2) {
    const size_t size = (bytes + kPageSize - 1) / kPageSize * kPageSize;
    if (void *p = std::aligned_alloc(kPageSize, size)) {
      AdviseWithin(quintptr(p), quintptr(p) + size, false);
      return p;
    }
  }
#endif
  void *p = std::malloc(bytes);
  if (!p)
    throw std::bad_alloc();
  return p;
}

// The array's room is whole pages, which the system places on a page boundary. Its header is
// written when it is made, so its first page is already there: the pages are gathered at once
// rather than only asked for.
QByteArray Buffer(qsizetype size) {
#ifdef MADV_HUGEPAGE
  constexpr qsizetype huge = qsizetype(kPageSize), headers = 128;
  if (size >= huge) {
    QByteArray data;
    data.reserve((size + headers + huge - 1) / huge * huge - headers);
    data.resize(size);
    const quintptr at = quintptr(data.data());
    // the room's start, when the headers alone stand before the bytes, else the next boundary,
    // and its end, never past the room
    const quintptr down = at & ~(kPage - 1);
    const quintptr begin = at - down < quintptr(headers) ? down : down + kPage;
    AdviseWithin(begin, at + quintptr(data.capacity()) + quintptr(headers), true);
    return data;
  }
#endif
  return QByteArray(size, Qt::Uninitialized);
}

void Advise(QString &text) {
  const quintptr at = quintptr(text.data());
  AdviseWithin(at, at + quintptr(text.capacity()) * 2, false);
}

} // namespace LargePages
