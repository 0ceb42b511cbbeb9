#include "platform/LargePages.h"

#include <cstdlib>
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

} // namespace LargePages
