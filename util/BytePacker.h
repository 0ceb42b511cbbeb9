#pragma once
// A fast byte packer for long texts that are kept but seldom read: repeats of four bytes or more
// within the last 64 KiB become a reference back. It packs at several hundred megabytes a second,
// where a deflate of the same texts would cost more than the parse that produced them.
#include <cstddef>
#include <vector>

// The packed form of the bytes; empty when packing would not make them smaller.
std::vector<unsigned char> PackBytes(const unsigned char *from, std::size_t size);
// Unpacks into exactly size bytes (the size they had when packed).
void UnpackBytes(const unsigned char *packed, std::size_t packedSize, unsigned char *to, std::size_t size);
