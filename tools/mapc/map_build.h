#pragma once
// The level's geometry compiled into a BSP tree, kept in a form the later
// passes (light maps with shadows, portal visibility) can walk: the tree with
// its planes, the convex leaves, the faces on the open/solid boundary and the
// portals between open leaves, each leaf listing its faces and portals.
//
// Method: every box bound (plus a solid shell around the level and extra
// lines so that no cell is wider than MAX_CELL_SIZE) makes a grid line; a cell
// of the grid is open when its centre lies inside a box. The tree splits the
// grid along its lines until every region is all open (a leaf) or all solid
// (leaf 0); each split takes the line across which most open and solid cells
// meet. Faces are the cell sides between an open and a solid cell, merged
// into rectangles of one texture; each face's border runs through every grid
// point on it, so faces that meet share whole edges: there are no T-junctions.

#include <cstdint>
#include <string>
#include <vector>

#include "level.h"

// 224 units at one texel per unit keeps every face's texture extent (rounded
// out to 16) at most 240 texels.
constexpr int32_t MAX_CELL_SIZE = 224;
// Faces are cell sides merged into rectangles; every grid point on a face's
// border is one of its vertices, so the faces that meet it share its edges.
// At most this many edges a face (the engine's limit).
constexpr int32_t MAX_FACE_EDGES = 45;
// Thickness of the solid shell around the level.
constexpr int32_t SHELL = 16;

struct MapPlane {
  int32_t axis;  // 0, 1, 2: file x, y, z; the normal is the positive unit axis
  int32_t dist;
};

struct MapNode {
  int32_t plane;
  // > 0 a node, <= 0 the leaf ~child (leaf 0 the solid one). children[0] lies
  // in front of the plane (coordinate > dist), children[1] behind.
  int32_t children[2];
  int32_t lo[3], hi[3];  // the node's region
  std::vector<int32_t> faces;
};

struct MapFace {
  int32_t node;          // the node whose plane holds the face
  int32_t leaf;          // the open leaf it bounds
  int32_t axis, dist;    // on the plane axis = dist
  int32_t facing;        // +1 or -1: the direction (along axis) the face looks, into the leaf
  int32_t lo[3], hi[3];  // the rectangle (lo[axis] == hi[axis] == dist)
  int32_t texture;       // index into Level::textures
  int32_t surface;       // 0 floor, 1 ceiling, 2 wall
};

// The opening between two open leaves: a rectangle on plane axis = dist.
struct MapPortal {
  int32_t leaf[2];  // leaf[0] on the low side, leaf[1] on the high side
  int32_t axis, dist;
  int32_t lo[3], hi[3];
};

struct MapLeaf {
  bool open = false;  // false only for leaf 0
  int32_t lo[3] = {}, hi[3] = {};
  std::vector<int32_t> faces;
  std::vector<int32_t> portals;
};

struct CompiledMap {
  std::vector<int32_t> lines[3];  // grid lines per axis
  std::vector<MapPlane> planes;
  std::vector<MapNode> nodes;   // node 0 is the root
  std::vector<MapLeaf> leaves;  // leaf 0 is solid
  std::vector<MapFace> faces;
  std::vector<MapPortal> portals;
};

// Builds the tree, faces and portals of a checked level; false with *error
// when the level exceeds what the map format can hold.
bool BuildMap(const Level& level, CompiledMap* map, std::string* error);

// The leaf holding a point (a point on a plane goes behind it, as the engine
// decides); 0 for solid space.
int32_t FindLeaf(const CompiledMap& map, const float* point);
