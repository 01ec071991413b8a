// mapc: world maps (Quake-1 BSP, version 29) and their "palette.lmp" from a
// level description (docs/formats/level.md).
//
//   mapc LEVEL.txt OUTPUT.bsp

#include <cstdio>
#include <cstring>
#include <string>

#include "compile_level.h"
#include "core/counted.h"
#include "core/escape.h"
#include "core/stackheap.h"

namespace {

constexpr const char* USAGE = "Usage: mapc LEVEL.txt OUTPUT.bsp\n";

// The argument order shown here has to stay in step with what Parser in level.cpp reads.
constexpr const char* HELP =
    "Compiles a level description into a world map and writes \"palette.lmp\" beside it.\n"
    "A description holds one statement per line ('#' starts a comment); units are map\n"
    "units, x and y across, z up:\n"
    "  texture NAME FILE.bmp                         sides powers of two, 16..512\n"
    "  room X0 Y0 X1 Y1 FLOOR CEILING FLOOR_TEX CEILING_TEX WALL_TEX\n"
    "  corridor X0 Y0 X1 Y1 FLOOR CEILING FLOOR_TEX CEILING_TEX WALL_TEX\n"
    "  light X Y Z RADIUS BRIGHTNESS\n"
    "  info_player_start X Y Z ANGLE\n"
    "Rooms and corridors are boxes of open space; where they touch or overlap they join.\n";

}  // namespace

// Exit status is 0 for success or help, 1 when compiling or writing fails and 2 for a wrong
// argument count.
int main(int argc, char** argv) {
  // Help is recognised only as the sole argument; with two arguments both are taken as paths.
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(USAGE, stdout);
    std::fputs(HELP, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  StackHeapInit(STACK_HEAP_SIZE, /*quiet=*/true);  // the image readers allocate from it
  LevelCompile compiled;
  std::string error;
  // The || stops at the first failure, so nothing is written after a failed compile and error
  // holds the message of the step that failed.
  if (!CompileLevel(argv[1], &compiled, &error) || !WriteCompiledMap(compiled, argv[2], &error)) {
    std::fprintf(stderr, "mapc: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  // Runs after the map has been written: unreachable rooms are reported but change neither the
  // output nor the exit status.
  for (int32_t box : UnreachableBoxes(compiled.level))
    std::fprintf(stderr,
                 "mapc: %s:%d: warning: this box joins no box the player start can reach: an unreachable "
                 "room\n",
                 Escaped(argv[1]).text, compiled.level.boxes[static_cast<size_t>(box)].line);
  // One is taken off the leaf count because leaf 0 is the shared solid leaf. The strings behind
  // the c_str() calls live until printf returns.
  std::printf("mapc: wrote %s: %s, %s, %s\n", argv[2],
              Counted(static_cast<long long>(compiled.map.leaves.size() - 1), "leaf", "leaves").c_str(),
              Counted(static_cast<long long>(compiled.file.faces.size()), "face").c_str(),
              Counted(static_cast<long long>(compiled.map.portals.size()), "portal").c_str());
  return 0;
}
