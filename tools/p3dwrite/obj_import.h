#pragma once
// Wavefront OBJ meshes with MTL materials: positions, texture coordinates and
// faces (triangulated as fans). z is negated on import, so that a right-handed
// OBJ keeps its look in the engine's left-handed space and its faces their
// visible side.

#include <string>
#include <vector>

struct ObjTriangle {
  int vertex[3];
  float u[3], v[3];
  std::string material;
};

struct ObjMesh {
  std::vector<float> vertices;  // 3 per vertex
  std::vector<ObjTriangle> triangles;
  std::vector<std::pair<std::string, std::string>> materialTextures;  // material -> map_Kd file
  std::vector<std::string> materialPlaces;  // "FILE.mtl:LINE" of each map_Kd, for its mistakes
};

// false with a message naming the file and line on a malformed file.
bool ReadObj(const std::string& path, ObjMesh* mesh, std::string* error);
