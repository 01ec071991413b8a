#pragma once
// The text description bonwrite turns into a Bon file and, with a "times"
// line, an Anm file. One statement per line, '#' starts a comment:
//
//   model FILE.p3d                   the set the bones deform (its MODEL vertices
//                                    in skin-vertex order: needed by carried lists)
//   bone NAME X Y Z                  a bone at its bind position (object space)
//   pair BONE BONE [roll R] [auto | N ...]
//                                    a segment; N: skin-vertex numbers it carries;
//                                    auto: it carries, with the other auto pairs,
//                                    every vertex no pair lists, each by the
//                                    nearest segment
//   times START END                  the animation's start and end time
//   key BONE TIME X Y Z              a bone position key
//   angle BONE BONE TIME A B         a pair angle key (radians)
//   scale BONE BONE K                the pair's width across its segment
//                                    (default: its bind length)
//
// A bone without keys holds its bind position, a pair without angle keys the
// angles that leave it untwisted at rest. Names are checked as the animation
// reader matches them (letters without regard to case, up to the first ':'),
// key times as its spline needs them (rising, after START - 1, before END + 1).

#include <string>

#include "lib/bon_writer.h"

struct BoneDescription {
  BonOutFile bon;
  bool animated = false;  // a "times" line was given
  AnmOutFile anm;
  // The auto pairs (indices into bon.pairs) and how many vertices the nearest-segment rule gave each.
  std::vector<std::pair<int32_t, int32_t>> autoTaken;
};

// false with a message naming the file and line.
bool ReadBoneDescription(const std::string& path, BoneDescription* out, std::string* error);
