// vmpack's messages, archive opening and extraction (see extract.h).
#include "vmpack/extract.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/counted.h"
#include "core/escape.h"

namespace fs = std::filesystem;

// The result 1 serves both as an exit status (return Fail(...)) and as a failure count, which
// EachMember adds up.
int Fail(const std::string& what, const std::string& problem) {
  std::fprintf(stderr, "vmpack: '%s': %s\n", Escaped(what.c_str()).text, Escaped(problem.c_str()).text);
  return 1;
}

bool Refuse(const std::string& what, const std::string& problem) {
  Fail(what, problem);
  return false;
}

// Judges the name alone, without looking at the disk; LinkProblem covers what already lies in the
// target folder.
const char* ExtractionProblem(const std::string& name) {
  if (name.empty()) return "empty member name";
  if (name.front() == '/') return "absolute member name would escape the target folder";
  const fs::path path(name);
  // Whole path parts are compared, so "a/../b" is refused while "a..b" passes.
  for (const fs::path& part : path)
    if (part == "..") return "member name with '..' would escape the target folder";
  return nullptr;
}

// Also runs after a failed Open: a null stream is skipped, but the directory is freed either way,
// so it has to start out initialised.
OpenArchive::~OpenArchive() {
  if (stream) std::fclose(stream);
  ArchiveFreeDirectory(&directory);
}

// After a failure the stream may stay open until the destructor closes it. Call this once per
// object, as a second call would replace the stream without closing the first.
bool OpenArchive::Open(const std::string& path) {
  stream = std::fopen(path.c_str(), "rb");
  if (!stream) return Refuse(path, std::string("cannot open: ") + std::strerror(errno));
  if (const char* why = ArchiveReadDirectory(stream, &directory))
    return Refuse(path, std::string("not an archive: ") + why);
  return true;
}

namespace {

// Why writing name below target would leave target through a symbolic link
// already there (a folder or the file itself), or null.
const char* LinkProblem(const fs::path& target, const std::string& name) {
  // For "a/b.txt" this looks at target/a, then target/a/b.txt. The target itself is not tested and
  // may be a link; a part that does not exist yet passes.
  fs::path at = target;
  for (const fs::path& part : fs::path(name)) {
    at /= part;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(at, ec)))
      return "member path runs through a symbolic link in the target folder";
  }
  return nullptr;
}

// Member files already below target (names extraction would write), in directory order.
std::vector<std::string> MembersOnDisk(const ArchiveDirectory& directory, const fs::path& target) {
  std::vector<std::string> found;
  ArchiveRecord record;
  for (int32_t i = 0; i < directory.header.memberCount; ++i) {
    ArchiveRecordAt(directory, i, &record);
    if (ExtractionProblem(record.name) || LinkProblem(target, record.name)) continue;  // refused anyway
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target / fs::path(record.name), ec))) found.emplace_back(record.name);
  }
  return found;
}

}  // namespace

// Without overwrite the archive is opened twice: first to compare its directory with the disk,
// then by EachMember to unpack. A member that fails in the second pass does not stop the others,
// so status 1 can leave some files written.
int ExtractArchive(const std::string& archivePath, const std::string& targetName, bool overwrite) {
  const fs::path target(targetName);
  if (!overwrite) {
    // Nothing is written when a member would replace a file: an edited script is not lost.
    OpenArchive archive;
    if (!archive.Open(archivePath)) return 1;
    const std::vector<std::string> found = MembersOnDisk(archive.directory, target);
    if (!found.empty()) {
      constexpr size_t NAMED_MAX = 3;
      std::string names;
      // With five files found, three are named, followed by ", ...", while the count in the
      // message still says 5.
      for (size_t i = 0; i < found.size() && i < NAMED_MAX; ++i) names += (i ? ", " : "") + found[i];
      if (found.size() > NAMED_MAX) names += ", ...";
      return Fail(target.string(), std::to_string(found.size()) + " of the archive's members " +
                                       (found.size() == 1 ? "is" : "are") + " already there (" + names +
                                       "): nothing written; --overwrite replaces them");
    }
  }
  int32_t written = 0;
  const int status = EachMember(archivePath, [&](const ArchiveRecord& record, const unsigned char* data) {
    if (const char* problem = ExtractionProblem(record.name)) return Refuse(record.name, problem);
    // Needed here as well, because the first pass merely skips such names and does not run at all
    // with overwrite.
    if (const char* problem = LinkProblem(target, record.name)) return Refuse(record.name, problem);
    const fs::path out = target / fs::path(record.name);
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // is reported below.
    if (out.has_parent_path()) fs::create_directories(out.parent_path(), ec);
    std::ofstream file(out, std::ios::binary);
    // An empty member still leaves an empty file, since opening the stream creates it.
    if (file && record.unpackedSize > 0) file.write(reinterpret_cast<const char*>(data), record.unpackedSize);
    if (!file) return Refuse(out.string(), "cannot be written");
    ++written;
    return true;
  });
  if (status == 0)
    std::printf("wrote %s into %s\n", Counted(written, "member").c_str(), target.string().c_str());
  return status;
}
