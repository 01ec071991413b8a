#pragma once
// Writing "data.vm"-format archives (core/archive_format.h). The member data
// follow the 16-byte header in the given order; the directory comes last.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

enum class ArchiveMethodChoice {
  Smallest,  // LZRW3 when that is smaller than the contents, else stored
  Stored,
  Lzrw3,  // always method 3 (a verbatim flag block when nothing is gained)
};

struct ArchiveInput {
  std::string name;  // at most 63 characters
  std::vector<unsigned char> contents;
  ArchiveMethodChoice method = ArchiveMethodChoice::Smallest;
};

// Why a name cannot be a member name, or null when it can.
const char* ArchiveNameProblem(const std::string& name);

// The archive as bytes; false with *error set when a member cannot be stored.
bool BuildArchive(const std::vector<ArchiveInput>& members, std::vector<unsigned char>* archive,
                  std::string* error);

// BuildArchive, then writes the bytes to path.
bool WriteArchiveFile(const std::string& path, const std::vector<ArchiveInput>& members, std::string* error);
