/*
 * Reads an archive file: a header, a directory of fixed-size records, and members that are either
 * stored as they are or packed with LZRW3. ArchiveReadDirectory comes first and keeps the raw
 * records in memory; ArchiveFind and ArchiveRecordAt decode them on demand, and ArchiveLoadMember
 * uses a decoded record to fetch the bytes from the stream. Offsets and sizes from the file are
 * checked against its length before they are used. Failures come back as a short reason text.
 */
#include "core/archive.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/stackheap.h"

namespace {

// Leaves the stream at its end, which does no harm because ReadAt seeks before it reads. The -1 of
// a failure is below the header size, so ArchiveReadDirectory rejects it as too short.
int64_t StreamLength(std::FILE* stream) {
  if (std::fseek(stream, 0, SEEK_END) != 0) return -1;
  const long length = std::ftell(stream);
  return length;
}

bool ReadAt(std::FILE* stream, int64_t offset, void* buffer, int32_t count) {
  if (count == 0) return true;
  if (std::fseek(stream, static_cast<long>(offset), SEEK_SET) != 0) return false;
  // A short read counts as a failure, so callers never use a partly filled buffer.
  return std::fread(buffer, 1, static_cast<size_t>(count), stream) == static_cast<size_t>(count);
}

// Folds ASCII letters only, so matching does not depend on the locale.
char FoldAz(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The member's stored bytes must lie inside the file.
bool InsideFile(const ArchiveDirectory& directory, int32_t offset, int32_t count) {
  // Added in 64 bits, because two large 32-bit values from the file could wrap to a small sum.
  return offset >= 0 && count >= 0 && static_cast<int64_t>(offset) + count <= directory.fileLength;
}

}  // namespace

bool NamesEqualCaseBlind(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (FoldAz(*a) != FoldAz(*b)) return false;
    // Both names end here, since the characters were just found equal.
    if (*a == 0) return true;
  }
}

// Returns the number of surplus records: three records with one name give two reports, both
// against the first. That is the record ArchiveFind returns, as it scans from index 0.
int CheckArchiveNames(const ArchiveDirectory& directory, const ProblemSink& sink) {
  const int32_t count = directory.header.memberCount;
  std::vector<ArchiveRecord> records(static_cast<size_t>(count > 0 ? count : 0));
  std::vector<int32_t> order(records.size());
  for (int32_t i = 0; i < count; ++i) {
    ArchiveRecordAt(directory, i, &records[i]);
    for (char& c : records[i].name) c = FoldAz(c);
    order[i] = i;
  }
  // Sorted by folded name, then by record: equal names stand together, the first record leading.
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return std::strcmp(records[a].name, records[b].name) < 0; });
  int found = 0;
  size_t first = 0;  // the group of equal names starts here
  for (size_t k = 1; k < order.size(); ++k) {
    if (std::strcmp(records[order[first]].name, records[order[k]].name) != 0) {
      first = k;
      continue;
    }
    // Decoded again because the copy in records was folded, and the message should show the name
    // as written.
    ArchiveRecord shown;
    ArchiveRecordAt(directory, order[k], &shown);
    ReportProblem(sink,
                  "member '%s' is named twice (directory records %d and %d): the show reads only record %d",
                  shown.name, order[first] + 1, order[k] + 1, order[first] + 1);
    ++found;
  }
  return found;
}

const char* ArchiveReadDirectory(std::FILE* stream, ArchiveDirectory* directory) {
  *directory = ArchiveDirectory{};
  directory->fileLength = StreamLength(stream);
  unsigned char bytes[ARCHIVE_HEADER_SIZE];
  if (directory->fileLength < ARCHIVE_HEADER_SIZE || !ReadAt(stream, 0, bytes, ARCHIVE_HEADER_SIZE))
    return "shorter than the 16-byte header";
  ParseArchiveHeader(bytes, &directory->header);
  const ArchiveHeader& h = directory->header;
  if (h.memberCount < 0 || h.directoryOffset < 0 ||
      h.directoryOffset + static_cast<int64_t>(h.memberCount) * ARCHIVE_RECORD_SIZE > directory->fileLength) {
    // With the count at zero, a later search of this directory finds nothing instead of reading
    // records that were never loaded.
    directory->header.memberCount = 0;
    return "directory lies outside the file";
  }
  // An archive without members is valid; records stays null.
  if (h.memberCount == 0) return nullptr;
  const int32_t size = h.memberCount * ARCHIVE_RECORD_SIZE;
  directory->records = static_cast<unsigned char*>(pmalloc(size));
  if (!directory->records || !ReadAt(stream, h.directoryOffset, directory->records, size)) {
    ArchiveFreeDirectory(directory);
    return "directory cannot be read";
  }
  return nullptr;
}

void ArchiveFreeDirectory(ArchiveDirectory* directory) {
  if (directory->records) pfree(directory->records);
  directory->records = nullptr;
  directory->header.memberCount = 0;
}

// The index is not checked: it must be from 0 to memberCount - 1, and the directory must not have
// been freed.
void ArchiveRecordAt(const ArchiveDirectory& directory, int32_t index, ArchiveRecord* record) {
  ParseArchiveRecord(directory.records + static_cast<int64_t>(index) * ARCHIVE_RECORD_SIZE, record);
}

int32_t ArchiveFind(const ArchiveDirectory& directory, const char* name) {
  ArchiveRecord record;
  for (int32_t i = 0; i < directory.header.memberCount; ++i) {
    ArchiveRecordAt(directory, i, &record);
    if (NamesEqualCaseBlind(record.name, name)) return i;
  }
  return -1;
}

// A null result alone does not mean failure: an empty member also gives null, but with *why null.
// Callers must test *why. A block that is returned belongs to the caller, who releases it with
// pfree.
unsigned char* ArchiveLoadMember(std::FILE* stream, const ArchiveDirectory& directory,
                                 const ArchiveRecord& record, Lzrw3Table& table, const char** why) {
  *why = nullptr;
  if (record.unpackedSize < 0) {
    *why = "negative unpacked size";
    return nullptr;
  }
  if (record.method == ARCHIVE_METHOD_STORED) {
    // A stored member is measured by its unpacked size; packedSize is not looked at.
    if (!InsideFile(directory, record.offset, record.unpackedSize)) {
      *why = "stored bytes lie outside the archive";
      return nullptr;
    }
    if (record.unpackedSize == 0) return nullptr;
    auto* data = static_cast<unsigned char*>(pmalloc(record.unpackedSize));
    if (!data) {
      *why = "out of memory";
      return nullptr;
    }
    if (!ReadAt(stream, record.offset, data, record.unpackedSize)) {
      pfree(data);
      *why = "read error";
      return nullptr;
    }
    return data;
  }
  if (record.method != ARCHIVE_METHOD_LZRW3) {
    *why = "unknown method";
    return nullptr;
  }
  if (!InsideFile(directory, record.offset, record.packedSize) || record.packedSize < LZRW3_FLAG_BYTES) {
    *why = "packed bytes lie outside the archive";
    return nullptr;
  }
  // Checked before any allocation, so a damaged record cannot demand a huge block for a few packed
  // bytes.
  if (record.unpackedSize > Lzrw3MaxUnpacked(record.packedSize)) {
    *why = "unpacked size larger than the packed bytes can give";
    return nullptr;
  }
  auto* packed = static_cast<unsigned char*>(pmalloc(record.packedSize));
  if (!packed) {
    *why = "out of memory";
    return nullptr;
  }
  // Stays null for an unpacked size of 0; the decompressor still runs, so corrupt packed data is
  // reported even then.
  unsigned char* data = nullptr;
  if (record.unpackedSize > 0) {
    data = static_cast<unsigned char*>(pmalloc(record.unpackedSize));
    if (!data) {
      pfree(packed);
      *why = "out of memory";
      return nullptr;
    }
  }
  if (!ReadAt(stream, record.offset, packed, record.packedSize))
    *why = "read error";
  else if (!Lzrw3Decompress(packed, record.packedSize, data, record.unpackedSize, table))
    *why = "LZRW3 data corrupt";
  // The packed bytes go on success and failure alike; the output is dropped only on failure, so no
  // half-unpacked member gets out.
  pfree(packed);
  if (*why && data) pfree(data);
  return *why ? nullptr : data;
}
