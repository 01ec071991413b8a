// Fuzzes the archive reader and the LZRW3 decoder: the input is an archive;
// every member is loaded and unpacked.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/archive.h"
#include "core/stackheap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Lzrw3Table table;
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  if (size == 0) return 0;
  std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!stream) return 0;
  ArchiveDirectory directory;
  if (ArchiveReadDirectory(stream, &directory) == nullptr) {
    ArchiveRecord record;
    for (int32_t i = 0; i < directory.header.memberCount && i < 64; ++i) {
      ArchiveRecordAt(directory, i, &record);
      const char* why = nullptr;
      unsigned char* member = ArchiveLoadMember(stream, directory, record, table, &why);
      if (member) pfree(member);
    }
    ArchiveFreeDirectory(&directory);
  }
  std::fclose(stream);
  return 0;
}
