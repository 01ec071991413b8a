#pragma once
// The LZRW3 compressor: the writing side of core/lzrw3.h, keeping its table
// exactly as the decoder does so that every block it writes unpacks again.

#include <cstddef>
#include <vector>

// A whole packed block: the flag word, then the compressed items, or the
// input verbatim (flag 1) when compression would not make it smaller.
std::vector<unsigned char> Lzrw3Compress(const unsigned char* src, size_t length);
