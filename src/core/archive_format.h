#pragma once
// The "data.vm" archive format, shared by the engine's reader and the tools'
// writer. All integers are 32-bit little-endian; records are read and written
// field by field.
//
//   header (16 bytes): 8 identifying bytes (ignored by the reader),
//                      directoryOffset, memberCount
//   directory at directoryOffset: memberCount records of 80 bytes:
//                      offset, method, packedSize, unpackedSize, name[64]

#include <cstdint>
#include <cstring>

#include "core/byte_order.h"

constexpr char ARCHIVE_FILE_NAME[] = "data.vm";
constexpr int32_t ARCHIVE_HEADER_SIZE = 16;
constexpr int32_t ARCHIVE_RECORD_SIZE = 80;
constexpr int32_t ARCHIVE_NAME_FIELD = 64;  // zero-terminated: at most 63 characters
constexpr int32_t ARCHIVE_METHOD_STORED = 0;
constexpr int32_t ARCHIVE_METHOD_LZRW3 = 3;

// What our own writer puts into the 8 identifying bytes.
constexpr unsigned char ARCHIVE_IDENT[8] = {'V', 'M', 'P', 'A', 'C', 'K', '0', '1'};

struct ArchiveHeader {
  unsigned char ident[8];
  int32_t directoryOffset;
  int32_t memberCount;
};

struct ArchiveRecord {
  int32_t offset;                 // start of the stored bytes in the archive
  int32_t method;                 // ARCHIVE_METHOD_STORED or ARCHIVE_METHOD_LZRW3
  int32_t packedSize;             // stored bytes (LZRW3 members)
  int32_t unpackedSize;           // size of the contents
  char name[ARCHIVE_NAME_FIELD];  // always zero-terminated after parsing
};

inline void ParseArchiveHeader(const unsigned char* bytes, ArchiveHeader* header) {
  std::memcpy(header->ident, bytes, 8);
  header->directoryOffset = static_cast<int32_t>(LoadLe32(bytes + 8));
  header->memberCount = static_cast<int32_t>(LoadLe32(bytes + 12));
}

inline void FormatArchiveHeader(const ArchiveHeader& header, unsigned char* bytes) {
  std::memcpy(bytes, header.ident, 8);
  StoreLe32(bytes + 8, static_cast<uint32_t>(header.directoryOffset));
  StoreLe32(bytes + 12, static_cast<uint32_t>(header.memberCount));
}

inline void ParseArchiveRecord(const unsigned char* bytes, ArchiveRecord* record) {
  record->offset = static_cast<int32_t>(LoadLe32(bytes));
  record->method = static_cast<int32_t>(LoadLe32(bytes + 4));
  record->packedSize = static_cast<int32_t>(LoadLe32(bytes + 8));
  record->unpackedSize = static_cast<int32_t>(LoadLe32(bytes + 12));
  std::memcpy(record->name, bytes + 16, ARCHIVE_NAME_FIELD);
  record->name[ARCHIVE_NAME_FIELD - 1] = 0;
}

inline void FormatArchiveRecord(const ArchiveRecord& record, unsigned char* bytes) {
  StoreLe32(bytes, static_cast<uint32_t>(record.offset));
  StoreLe32(bytes + 4, static_cast<uint32_t>(record.method));
  StoreLe32(bytes + 8, static_cast<uint32_t>(record.packedSize));
  StoreLe32(bytes + 12, static_cast<uint32_t>(record.unpackedSize));
  std::memset(bytes + 16, 0, ARCHIVE_NAME_FIELD);
  const size_t n = strnlen(record.name, ARCHIVE_NAME_FIELD - 1);
  std::memcpy(bytes + 16, record.name, n);
}
