#pragma once
// Reading "data.vm"-format archives from an open stream: the directory and
// single members. The file layer uses it for "data.vm"; the archive tool for
// any archive it lists, extracts or verifies. Memory comes from pmalloc.

#include <cstdint>
#include <cstdio>

#include "core/archive_format.h"
#include "core/lzrw3.h"
#include "core/problem.h"

struct ArchiveDirectory {
  ArchiveHeader header;
  int64_t fileLength;      // bytes in the archive file
  unsigned char* records;  // memberCount x ARCHIVE_RECORD_SIZE raw bytes (pmalloc), or null
};

// Reads the header and the directory. On failure returns a short reason
// ("not an archive: ..." style text) and leaves *directory empty; null on success.
const char* ArchiveReadDirectory(std::FILE* stream, ArchiveDirectory* directory);
void ArchiveFreeDirectory(ArchiveDirectory* directory);

void ArchiveRecordAt(const ArchiveDirectory& directory, int32_t index, ArchiveRecord* record);

// Index of the first member whose name equals name, A-Z compared case-blind; -1 if none.
int32_t ArchiveFind(const ArchiveDirectory& directory, const char* name);

// True when a and b are equal with ASCII letters A-Z compared case-blind.
bool NamesEqualCaseBlind(const char* a, const char* b);

// Reports every member whose name (compared as ArchiveFind compares) an earlier
// record already holds: the file layer only ever opens the first, so the other
// is dead weight or, worse, the first holds what the author meant for another
// name. Returns how many.
int CheckArchiveNames(const ArchiveDirectory& directory, const ProblemSink& sink);

// Reads and unpacks one member into a new pmalloc block of record.unpackedSize
// bytes (null for an empty member: check *why). On failure returns null and
// sets *why to the reason; on success *why is null.
unsigned char* ArchiveLoadMember(std::FILE* stream, const ArchiveDirectory& directory,
                                 const ArchiveRecord& record, Lzrw3Table& table, const char** why);
