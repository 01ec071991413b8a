#pragma once
// vmpack's member handling shared by its commands and the fuzz target of
// `vmpack extract`: messages, the open archive, unpacking every member, and
// writing members below a target folder.
#include <cstdio>
#include <string>

#include "core/archive.h"
#include "core/stackheap.h"

// Prints "vmpack: 'WHAT': PROBLEM" (escaped) and returns 1.
int Fail(const std::string& what, const std::string& problem);

// Fail, returning false.
bool Refuse(const std::string& what, const std::string& problem);

// Why a member name may not be written below a target folder, or null.
const char* ExtractionProblem(const std::string& name);

// An open archive with its directory read; closes itself.
struct OpenArchive {
  std::FILE* stream = nullptr;
  ArchiveDirectory directory{};
  ~OpenArchive();
  bool Open(const std::string& path);
};

// Unpacks every member and hands it to use(record, bytes); reports every failure.
template <typename Use>
int EachMember(const std::string& path, Use use) {
  OpenArchive archive;
  if (!archive.Open(path)) return 1;
  static Lzrw3Table table;
  int failures = 0;
  ArchiveRecord record;
  for (int32_t i = 0; i < archive.directory.header.memberCount; ++i) {
    ArchiveRecordAt(archive.directory, i, &record);
    const char* why = nullptr;
    unsigned char* data = ArchiveLoadMember(archive.stream, archive.directory, record, table, &why);
    if (why) {
      failures += Fail(path + "' member '" + record.name, why);
      continue;
    }
    failures += use(record, data) ? 0 : 1;
    if (data) pfree(data);
  }
  return failures == 0 ? 0 : 1;
}

// `vmpack extract [--overwrite] ARCHIVE TARGET`: every member written below
// target, none when one is there already unless overwrite; 0 when all were.
int ExtractArchive(const std::string& archive, const std::string& target, bool overwrite);
