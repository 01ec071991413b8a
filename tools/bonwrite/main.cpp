// bonwrite: Bon bone sets and Anm bone animations from a text description
// (see description.h).
//
//   bonwrite DESCRIPTION OUTPUT.bon [OUTPUT.anm]

#include <cstdio>
#include <string>

#include "bone_description.h"
#include "core/counted.h"
#include "core/escape.h"
#include "core/stackheap.h"
#include "lib/bon_writer.h"
#include "lib/write_bytes.h"

namespace {

constexpr const char* USAGE = "Usage: bonwrite DESCRIPTION OUTPUT.bon [OUTPUT.anm]\n";

constexpr const char* HELP =
    "Writes a bone set (Bon) and, when the description has a times line, its animation (Anm).\n"
    "A description holds one statement per line ('#' starts a comment):\n"
    "  model FILE.p3d                  the set the bones deform (found beside the description);\n"
    "                                  its MODEL vertices, in table order, are the skin vertices\n"
    "  bone NAME X Y Z                 a bone at its bind position\n"
    "  pair BONE BONE [roll R] [auto | N ...]\n"
    "                                  a segment from the first bone to the second; N: skin-vertex\n"
    "                                  numbers it carries; auto: every vertex no pair lists goes\n"
    "                                  to the nearest auto segment\n"
    "  times START END                 the animation's start and end time\n"
    "  key BONE TIME X Y Z             a bone position key\n"
    "  angle BONE BONE TIME A B        a pair's up direction (cos B cos A, sin B, sin A cos B)\n"
    "  scale BONE BONE K               the pair's width across the segment (default: bind length)\n"
    "A bone without keys keeps its bind position; a pair without angle keys is not twisted.\n"
    "Key times rise within each track, after START - 1 and before END + 1. StartAnm plays\n"
    "0.3 time units per step (15 per second at speed 1).\n"
    "Exit status: 0 on success, 1 on any error.\n";

// Turns the writer's true-on-success into a process exit code: 0 when the bytes were written, 1
// after printing the reason. In a condition a true result therefore means failure, which is how
// main tests it.
int WriteOrReport(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string error;
  if (WriteBytes(path, bytes, &error)) return 0;
  std::fprintf(stderr, "bonwrite: %s\n", Escaped(error.c_str()).text);
  return 1;
}

// One line of what was written: bones, pairs and their vertices, what each
// auto pair took, and the animation's tracks.
std::string WrittenLine(const BoneDescription& d, const char* bon, const char* anm) {
  size_t carried = 0;
  for (const BonOutPair& p : d.bon.pairs) carried += p.vertices.size();
  // Casts the container sizes to the signed type passed to Counted. Only "vertex" supplies its own
  // plural; the other nouns leave it null.
  const auto count = [](size_t n, const char* one, const char* many = nullptr) {
    return Counted(static_cast<long long>(n), one, many);
  };
  std::string line = "bonwrite: wrote " + std::string(bon) + ": " + count(d.bon.bones.size(), "bone") + ", " +
                     count(d.bon.pairs.size(), "pair") + " carrying " + count(carried, "vertex", "vertices");
  // Each autoTaken entry holds an index into d.bon.pairs and a vertex count, and that pair's boneA
  // and boneB index d.bon.bones in turn. Two entries print as "; auto: hip-knee took 12, knee-foot
  // took 9".
  for (size_t i = 0; i < d.autoTaken.size(); ++i) {
    const BonOutPair& p = d.bon.pairs[static_cast<size_t>(d.autoTaken[i].first)];
    line += (i == 0 ? "; auto: " : ", ") + d.bon.bones[static_cast<size_t>(p.boneA)].name + "-" +
            d.bon.bones[static_cast<size_t>(p.boneB)].name + " took " + std::to_string(d.autoTaken[i].second);
  }
  // A null anm means no animation was written, so the line ends with the bone set.
  if (!anm) return line;
  size_t keys = 0;
  for (const AnmOutBoneTrack& t : d.anm.boneTracks) keys += t.keys.size();
  for (const AnmOutPairTrack& t : d.anm.pairTracks) keys += t.keys.size();
  return line + "; " + anm + ": " + count(d.anm.boneTracks.size(), "bone track") + ", " +
         count(d.anm.pairTracks.size(), "pair track") + ", " + count(keys, "key");
}

}  // namespace

int main(int argc, char** argv) {
  // The argc test keeps argv[1] from being read when no argument is given. Options are looked for
  // in this first position only.
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help") {
    std::printf("%s%s", USAGE, HELP);
    return 0;
  }
  // The length test lets a lone "-" through as a file name.
  if (first.size() > 1 && first[0] == '-') {
    std::fprintf(stderr, "bonwrite: unknown option '%s' (see --help)\n", first.c_str());
    return 1;
  }
  // argc counts the program name too, so 3 means a description and a bone set, and 4 adds the
  // animation.
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "%s", USAGE);
    return 1;
  }
  // Has to stay ahead of ReadBoneDescription, which reads the model file as well.
  StackHeapInit(STACK_HEAP_SIZE, /*quiet=*/true);  // the P3D reader allocates from it
  BoneDescription description;
  std::string error;
  if (!ReadBoneDescription(argv[1], &description, &error)) {
    std::fprintf(stderr, "bonwrite: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  // The times line and the third file name must come together or not at all. Checking this before
  // the first write means a mismatch leaves both output files untouched.
  if (description.animated != (argc == 4)) {
    std::fprintf(stderr, "bonwrite: %s\n",
                 description.animated ? "the description has a times line: give OUTPUT.anm"
                                      : "OUTPUT.anm given but the description has no times line");
    return 1;
  }
  // The bone set goes first. If the animation then fails to write, the exit status is 1 but the
  // new bone set stays on disk.
  if (WriteOrReport(argv[2], BuildBon(description.bon))) return 1;
  if (argc == 4 && WriteOrReport(argv[3], BuildAnm(description.anm))) return 1;
  std::printf("%s\n", WrittenLine(description, argv[2], argc == 4 ? argv[3] : nullptr).c_str());
  return 0;
}
