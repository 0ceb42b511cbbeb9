#pragma once
// Rooms of two-megabyte pages for the search's stores of hits and their texts, which are made
// anew for every search, and for the bytes of a large file read whole: filling a room of small
// pages costs a fault for every four kilobytes, which there costs more than the work done in it.
// Where the system offers no large pages, each is a room as without them.
#include <QByteArray>
#include <cstddef>

namespace LargePages {

constexpr size_t kPageSize = size_t(2) << 20;

// At least bytes of room, not filled in, of large pages from half a page on; freed with
// std::free. Throws std::bad_alloc when there is no room.
void *Allocate(size_t bytes);
// A byte array of size bytes, not filled in, of large pages from one page on.
QByteArray Buffer(qsizetype size);

} // namespace LargePages
