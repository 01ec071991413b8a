// The eye's leaf and its potentially visible set.

#include <cstring>

#include "bsp/bsp_world.h"
#include "bsp/draw_bsp.h"
#include "core/engine_exception.h"

int32_t Get_Player_Leaf(int32_t node) {
  const BspWorld& w = bspWorld;
  // The load refuses a tree with a cycle, so this walk ends.
  for (;;) {
    if (node < 0 || node >= w.nodes.count) {
      EngineExceptionf("Error in Get_Player_Leaf-recursion!");
      return -1;
    }
    const BspNode& n = w.nodes[node];
    const int32_t child = n.children[SideOf(n.planenum, w.eye)];
    if (child <= 0) return ~child;
    node = child;
  }
}

void MarkVisible(int32_t leaf) {
  BspWorld& w = bspWorld;
  const int32_t leaves = w.leaves.count;
  if (leaf != -1 && (leaf < 1 || leaf >= leaves)) {
    EngineExceptionf("Out of model!");
    return;
  }
  // A leaf without a row of its own (negative offset) sees every leaf, as in Quake.
  if (leaf == -1 || (w.vislist && w.leaves[leaf].visofs < 0)) {
    std::memset(w.visible, 1, static_cast<size_t>(leaves));
    return;
  }
  if (!w.vislist) return;
  std::memset(w.visible, 0, static_cast<size_t>(leaves));
  int32_t pos = w.leaves[leaf].visofs;
  // A row that would run past the lump stops at its end.
  for (int32_t l = 1; l < leaves && pos < w.visBytes;) {
    const uint8_t byte = w.vislist[pos++];
    if (byte == 0) {
      if (pos >= w.visBytes) break;
      l += 8 * w.vislist[pos++];
      continue;
    }
    for (int32_t bit = 0; bit < 8 && l < leaves; ++bit, ++l)
      if (byte & (1 << bit)) w.visible[l] = 1;
  }
}
