// pkfwrite: a PKF camera path from a text list of keys (see key_list.h).
//
//   pkfwrite LIST OUTPUT.pkf

#include <cstdio>
#include <string>
#include <vector>

#include "core/counted.h"
#include "core/escape.h"
#include "key_list.h"
#include "lib/write_bytes.h"

namespace {

constexpr const char* USAGE = "Usage: pkfwrite LIST OUTPUT.pkf\n";

constexpr const char* HELP =
    "Writes a PKF camera path (LoadPKF, StartPKF) from a text list, one statement per\n"
    "line ('#' starts a comment):\n"
    "  format PDK2 | PDKF             PDK2 (the default) has a roll per target key\n"
    "  position X Y Z DURATION        a key of the camera's position\n"
    "  target X Y Z DURATION [ROLL]   a key of the point the camera looks at; roll in\n"
    "                                 radians, PDK2 only\n"
    "DURATION is the time from the track's previous key (unused on its first key), in\n"
    "the units StartPKF's speed counts: at speed 1 the path advances 10 per second.\n"
    "Each track takes 1 to 100 keys; a track of three keys or more needs durations\n"
    "above 0 after its first key. Both tracks run from time 0; past its last key a\n"
    "track holds still.\n"
    "Exit status: 0 on success, 1 on any error.\n";

}  // namespace

// Sorts the arguments into options and paths, then reads the list, builds the file in memory and
// writes it. Nothing is written unless the whole list was accepted.
int main(int argc, char** argv) {
  std::vector<std::string> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help wins over whatever follows it, but an unknown option before it is reported first.
    if (arg == "--help" || arg == "-h") {
      std::printf("%s%s", USAGE, HELP);
      return 0;
    }
    // A lone "-" is kept as a path. A file whose name starts with a dash has to be given with a
    // folder, as in "./-a".
    if (arg.size() > 1 && arg[0] == '-') {
      std::fprintf(stderr, "pkfwrite: unknown option '%s' (see --help)\n", arg.c_str());
      return 1;
    }
    paths.push_back(arg);
  }
  if (paths.size() != 2) {
    std::fprintf(stderr, "%s", USAGE);
    return 1;
  }
  PkfOutFile file;
  std::string error;
  // The || stops at the first failure, so BuildPkf gets only a list that passed the reader's
  // checks, and error holds the message of the step that failed.
  if (!ReadKeyList(paths[0], &file, &error) || !WriteBytes(paths[1], BuildPkf(file), &error)) {
    std::fprintf(stderr, "pkfwrite: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  // The precision in %.4s matters: the reader copies four characters into magic and no terminator.
  std::printf("pkfwrite: wrote %s: %s, %s (%.4s)\n", paths[1].c_str(),
              Counted(static_cast<long long>(file.position.values[0].size()), "position key").c_str(),
              Counted(static_cast<long long>(file.target.values[0].size()), "target key").c_str(),
              file.magic);
  return 0;
}
