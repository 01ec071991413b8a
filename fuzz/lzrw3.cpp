// Fuzzes the LZRW3 decoder alone: the first 4 bytes give the wanted output
// length (up to 1 MiB), the rest is the packed block.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_order.h"
#include "core/lzrw3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Lzrw3Table table;
  if (size < 4 || size > (1u << 24)) return 0;
  const int32_t length = static_cast<int32_t>(LoadLe32(data) % (1u << 20));
  std::vector<unsigned char> out(static_cast<size_t>(length));
  Lzrw3Decompress(data + 4, static_cast<int32_t>(size - 4), out.data(), length, table);
  return 0;
}
