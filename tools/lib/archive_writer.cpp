/*
 * Builds an archive in memory and, if asked, writes it to disk. Each member's name is checked, its
 * contents are packed or kept as they are, and its bytes are appended while a matching record
 * gathers in a separate directory. The directory is joined on after the last member, and the
 * header, reserved as zeros at the start, is filled in once the directory's offset is known.
 */
#include "lib/archive_writer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/archive_format.h"
#include "lib/lzrw3_compress.h"

namespace {

constexpr int64_t MAX_ARCHIVE_BYTES = INT32_MAX;  // offsets are 32-bit

// Returns the bytes to store and sets *method to match them. When the choice is left open, packing
// must win outright: 100 bytes that pack to 100 are stored.
std::vector<unsigned char> PackedBytes(const ArchiveInput& member, int32_t* method) {
  const auto& c = member.contents;
  if (member.method == ArchiveMethodChoice::Stored) {
    *method = ARCHIVE_METHOD_STORED;
    return c;
  }
  std::vector<unsigned char> packed = Lzrw3Compress(c.data(), c.size());
  if (member.method == ArchiveMethodChoice::Lzrw3 || packed.size() < c.size()) {
    *method = ARCHIVE_METHOD_LZRW3;
    return packed;
  }
  *method = ARCHIVE_METHOD_STORED;
  return c;
}

}  // namespace

const char* ArchiveNameProblem(const std::string& name) {
  if (name.empty()) return "empty member name";
  if (name.size() > static_cast<size_t>(ARCHIVE_NAME_FIELD - 1))
    return "member name longer than 63 characters";
  if (name.find('\0') != std::string::npos) return "member name contains a zero byte";
  return nullptr;
}

bool BuildArchive(const std::vector<ArchiveInput>& members, std::vector<unsigned char>* archive,
                  std::string* error) {
  std::vector<unsigned char>& out = *archive;
  out.assign(ARCHIVE_HEADER_SIZE, 0);
  std::vector<unsigned char> directory;
  for (const ArchiveInput& member : members) {
    if (const char* problem = ArchiveNameProblem(member.name)) {
      *error = "'" + member.name + "': " + problem;
      return false;
    }
    ArchiveRecord record{};
    const std::vector<unsigned char> bytes = PackedBytes(member, &record.method);
    if (static_cast<int64_t>(out.size()) + static_cast<int64_t>(bytes.size()) > MAX_ARCHIVE_BYTES) {
      *error = "'" + member.name + "': archive would exceed 2 GB";
      return false;
    }
    // Taken before the bytes are inserted, so it is where this member begins; the first one starts
    // right after the header.
    record.offset = static_cast<int32_t>(out.size());
    record.packedSize = static_cast<int32_t>(bytes.size());
    record.unpackedSize = static_cast<int32_t>(member.contents.size());
    // The record starts zeroed and the name was checked to fit, so the last byte of the field
    // stays zero as its terminator.
    std::strncpy(record.name, member.name.c_str(), ARCHIVE_NAME_FIELD - 1);
    out.insert(out.end(), bytes.begin(), bytes.end());
    unsigned char recordBytes[ARCHIVE_RECORD_SIZE];
    FormatArchiveRecord(record, recordBytes);
    directory.insert(directory.end(), recordBytes, recordBytes + ARCHIVE_RECORD_SIZE);
  }
  ArchiveHeader header{};
  std::memcpy(header.ident, ARCHIVE_IDENT, sizeof header.ident);
  header.directoryOffset = static_cast<int32_t>(out.size());
  header.memberCount = static_cast<int32_t>(members.size());
  FormatArchiveHeader(header, out.data());
  out.insert(out.end(), directory.begin(), directory.end());
  return true;
}

bool WriteArchiveFile(const std::string& path, const std::vector<ArchiveInput>& members, std::string* error) {
  std::vector<unsigned char> bytes;
  // Built before the file is opened, so a refused member leaves an existing file at path
  // untouched.
  if (!BuildArchive(members, &bytes, error)) return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    *error = "'" + path + "': cannot create: " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered bytes may reach the disk only here, so a full disk can show up first as a failed
  // close. The file is closed even after a short write.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    *error = "'" + path + "': write failed";
    return false;
  }
  return true;
}
