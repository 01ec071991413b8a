// vmpack: builds, lists, extracts and verifies "data.vm" archives.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/counted.h"
#include "core/escape.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "lib/archive_writer.h"
#include "lib/read_bytes.h"
#include "vmpack/extract.h"

namespace fs = std::filesystem;

namespace {

const char USAGE[] =
    "Usage: vmpack COMMAND ARCHIVE [ARGS]\n"
    "Builds and reads \"data.vm\" archives for the Velmora show engine.\n"
    "\n"
    "  vmpack create ARCHIVE PATH...  pack files and folders (folders recursively; member\n"
    "                                 names are relative to the folder, or the file path as given)\n"
    "  vmpack list ARCHIVE            show every member: method, packed and unpacked size, name\n"
    "  vmpack extract [--overwrite] ARCHIVE [DIR]\n"
    "                                 unpack every member below DIR (default: current folder);\n"
    "                                 refuses, writing nothing, when a member's file is already\n"
    "                                 there, unless --overwrite (then it replaces such files)\n"
    "  vmpack verify ARCHIVE          unpack every member in memory and report damage\n"
    "                                 and names held by two records\n"
    "  vmpack --help                  this text\n"
    "\n"
    "Members are LZRW3-compressed (method 3) when that is smaller, else stored (method 0).\n"
    "Member names have at most 63 characters (the show opens names of at most 55).\n"
    "Exit status: 0 on success, 1 on any error.\n";

// Collects the members for one command-line path.
bool AddPath(const std::string& arg, const fs::path& archivePath, std::vector<ArchiveInput>* members) {
  std::error_code ec;
  // Checks one file and appends it with its contents, so all members are in memory before anything
  // is written. The skipped archive file counts as success. The lambda shares ec with the folder
  // walk, which must therefore be finished and tested before add runs.
  auto add = [&](const fs::path& file, const std::string& name) {
    if (fs::equivalent(file, archivePath, ec)) return true;  // never pack the archive into itself
    if (const char* problem = ArchiveNameProblem(name)) return Refuse(file.string(), problem);
    // The rule for extraction is applied when packing too, so that create does not store a name
    // extract would refuse.
    if (const char* problem = ExtractionProblem(name)) return Refuse(file.string(), problem);
    // A warning only: the member is packed all the same.
    if (name.size() > static_cast<size_t>(FILE_NAME_MAX))
      std::fprintf(stderr, "vmpack: '%s': warning: the show opens names of at most %d characters only\n",
                   name.c_str(), FILE_NAME_MAX);
    ArchiveInput member;
    member.name = name;
    if (!ReadBytes(file.string(), &member.contents)) return Refuse(file.string(), "cannot be read");
    if (member.contents.size() > static_cast<size_t>(INT32_MAX / 2))
      return Refuse(file.string(), "too large");
    members->push_back(std::move(member));
    return true;
  };
  const fs::path path(arg);
  if (fs::is_directory(path, ec)) {
    std::vector<fs::path> files;
    // Links are packed as what they point at, links to folders as well as to files.
    constexpr auto FOLLOW = fs::directory_options::follow_directory_symlink;
    // A failed step sets ec and ends the loop; the test after it then refuses the folder instead
    // of packing just the files found so far.
    for (fs::recursive_directory_iterator it(path, FOLLOW, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return Refuse(arg, "folder cannot be read: " + ec.message());
    // The order of a directory walk is unspecified; sorting gives the same tree the same member
    // order on each run.
    std::sort(files.begin(), files.end());
    // For the folder "show", the file "show/gfx/a.bmp" becomes the member "gfx/a.bmp".
    for (const fs::path& file : files)
      if (!add(file, file.lexically_relative(path).generic_string())) return false;
    return true;
  }
  if (!fs::is_regular_file(path, ec)) return Refuse(arg, "no such file or folder");
  // Normalising turns "./gfx/../a.txt" into "a.txt". A leading '..' survives it, so "../a.txt" is
  // refused by add.
  return add(path, path.lexically_normal().generic_string());
}

// Gathers and checks all members first and writes last, so a bad path or a name clash leaves an
// existing archive as it was.
int Create(const std::vector<std::string>& args) {
  if (args.size() < 2) return Fail("create", "needs an archive name and at least one file or folder");
  const fs::path archivePath(args[0]);
  std::vector<ArchiveInput> members;
  for (size_t i = 1; i < args.size(); ++i)
    if (!AddPath(args[i], archivePath, &members)) return 1;
  // Compares each pair once, across all paths given: "a/x.txt" from one folder clashes with
  // "A/X.TXT" from another, and naming the same file twice is refused too.
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (NamesEqualCaseBlind(members[i].name.c_str(), members[j].name.c_str()))
        return Fail(members[i].name,
                    "same member name as '" + members[j].name + "' (letter case is ignored)");
  std::string error;
  if (!WriteArchiveFile(args[0], members, &error)) {
    std::fprintf(stderr, "vmpack: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  std::printf("%s: %s\n", args[0].c_str(), Counted(static_cast<long long>(members.size()), "member").c_str());
  return 0;
}

// Reads only the directory and unpacks nothing, so damaged member data does not show here. args[0]
// exists because main checks minArgs.
int List(const std::vector<std::string>& args) {
  OpenArchive archive;
  if (!archive.Open(args[0])) return 1;
  std::printf("method     packed   unpacked  name\n");
  ArchiveRecord record;
  for (int32_t i = 0; i < archive.directory.header.memberCount; ++i) {
    ArchiveRecordAt(archive.directory, i, &record);
    // packedSize is used for LZRW3 members only; for others the unpacked size fills both columns.
    std::printf("%6d %10d %10d  %s\n", record.method,
                record.method == ARCHIVE_METHOD_LZRW3 ? record.packedSize : record.unpackedSize,
                record.unpackedSize, Escaped(record.name).text);
  }
  return 0;
}

// The option is accepted at any position, also after the folder; the remaining words keep their
// order as archive and folder.
int Extract(const std::vector<std::string>& given) {
  std::vector<std::string> args;
  bool overwrite = false;
  for (const std::string& arg : given) {
    if (arg == "--overwrite")
      overwrite = true;
    else
      args.push_back(arg);
  }
  // minArgs counts the option as well, so a lone "--overwrite" passes main's check and is caught
  // here.
  if (args.empty() || args.size() > 2) return Fail("extract", "takes an archive and at most one folder");
  return ExtractArchive(args[0], args.size() > 1 ? args[1] : std::string("."), overwrite);
}

// Called through the ProblemSink that Verify fills: path is the untyped pointer stored there and
// has to point to a std::string.
void ReportNameProblem(void* path, const char* text) { Fail(*static_cast<const std::string*>(path), text); }

// Checks the names in the directory, then unpacks each member with a callback that only counts.
// The second check runs even when the first found something, so one call reports both bad names
// and damage.
int Verify(const std::vector<std::string>& args) {
  OpenArchive archive;
  // A copy of its own, because the sink takes a non-const pointer and args is const; it has to
  // outlive the name check.
  std::string path = args[0];
  if (!archive.Open(path)) return 1;
  const int named = CheckArchiveNames(archive.directory, ProblemSink{ReportNameProblem, &path});
  int32_t members = 0;
  int status = EachMember(args[0], [&](const ArchiveRecord&, const unsigned char*) {
    ++members;
    return true;
  });
  // The status from EachMember covers opening and unpacking only, so name problems are added here.
  if (named > 0) status = 1;
  if (status == 0) std::printf("%s: %s OK\n", args[0].c_str(), Counted(members, "member").c_str());
  return status;
}

// minArgs counts the words after the command name. A run function may index args below that number
// without a check, as List and Verify do with args[0].
struct Command {
  const char* name;
  size_t minArgs;
  int (*run)(const std::vector<std::string>& args);
};

constexpr Command COMMANDS[] = {
    {"create", 2, Create},
    {"list", 1, List},
    {"extract", 1, Extract},
    {"verify", 1, Verify},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(USAGE, argc < 2 ? stderr : stdout);
    return argc < 2 ? 1 : 0;
  }
  StackHeapInit(STACK_HEAP_SIZE, /*quiet=*/true);  // standard output is the tool's own
  // argc is at least 2 here, so the range is valid, and it is empty when the command stands alone.
  const std::vector<std::string> args(argv + 2, argv + argc);
  for (const Command& c : COMMANDS) {
    if (std::strcmp(argv[1], c.name) != 0) continue;
    if (args.size() < c.minArgs) return Fail(c.name, "missing arguments (see vmpack --help)");
    return c.run(args);
  }
  return Fail(argv[1], "unknown command (see vmpack --help)");
}
