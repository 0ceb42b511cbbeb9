#include "platform/LargePages.h"

#include <cstdlib>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace LargePages {

void *Allocate(size_t bytes) {
#ifdef MADV_HUGEPAGE
  if (bytes >= kPageSize / 2) {
    const size_t size = (bytes + kPageSize - 1) / kPageSize * kPageSize;
    if (void *p = std::aligned_alloc(kPageSize, size)) {
      ::madvise(p, size, MADV_HUGEPAGE);
      return p;
    }
  }
#endif
  void *p = std::malloc(bytes);
  if (!p)
    throw std::bad_alloc();
  return p;
}

QByteArray Buffer(qsizetype size) {
#ifdef MADV_HUGEPAGE
  constexpr qsizetype huge = qsizetype(kPageSize);
  if (size >= huge && size <= std::numeric_limits<qsizetype>::max() - huge) {
    // The array's header is written when its room is made, which brings in the page it stands
    // on: its bytes begin at the next boundary of a large page instead, and the pages from there
    // are asked for before any is touched. The room before that boundary is never written, so
    // it takes no memory.
    QByteArray data;
    data.reserve(size + huge);
    const quintptr at = quintptr(data.constData());
    const quintptr from = (at + quintptr(huge) - 1) & ~quintptr(huge - 1);
    const quintptr to = (at + quintptr(data.capacity())) & ~quintptr(4095);
    if (to > from)
      ::madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    const qsizetype skip = qsizetype(from - at);
    data.resize(skip + size);
    data.remove(0, skip); // moves where the bytes begin, not the bytes
    return data;
  }
#endif
  return QByteArray(size, Qt::Uninitialized);
}

} // namespace LargePages
