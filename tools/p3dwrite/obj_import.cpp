/*
 * Reads an OBJ text line by line into one mesh. Positions go straight into the mesh, texture
 * coordinates stay in a local list, and each triangle gets copies of the coordinates its corners
 * name, so a face can refer only to vertices and coordinates from lines above it. The current
 * material name holds until the next usemtl, and a material library is read at the point where it
 * is named. Reading stops at the first error and leaves in the mesh what was added before it.
 */
#include "obj_import.h"

#include <fstream>
#include <sstream>

namespace {

std::string DirectoryOf(const std::string& path) {
  // The slash is kept so that a file name can be appended directly: "a/b.obj" gives "a/", a bare
  // "b.obj" gives an empty string.
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// line 0: about the file as a whole.
bool Fail(std::string* error, const std::string& path, int line, const std::string& what) {
  *error = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
  return false;
}

bool ReadMtl(const std::string& path, ObjMesh* mesh, std::string* error) {
  std::ifstream in(path);
  if (!in) return Fail(error, path, 0, "cannot open material library");
  std::string line, current;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "newmtl") {
      words >> current;
    } else if (key == "map_Kd") {
      std::string file;
      words >> file;
      // Both lists grow together, so entry i of materialPlaces tells where entry i of
      // materialTextures was read.
      mesh->materialTextures.emplace_back(current, file);
      mesh->materialPlaces.push_back(path + ":" + std::to_string(number));
    }
  }
  return true;
}

// "v", "v/t", "v//n" or "v/t/n", 1-based or negative (relative to the end).
// *uv is -1 when the corner names no texture coordinate.
bool ParseCorner(const std::string& word, int vertexCount, int uvCount, int* vertex, int* uv) {
  int v = 0, t = 0;
  char slash;
  std::istringstream in(word);
  // With 5 vertices so far, "5" and "-1" both give index 4; "0" gives -1, which the range test at
  // the end refuses.
  if (!(in >> v)) return false;
  *vertex = v < 0 ? vertexCount + v : v - 1;
  *uv = -1;
  // In "v//n" the peek sees the second slash and *uv stays -1. A lone trailing slash as in "3/" is
  // refused, because no number follows it.
  if (in >> slash && in.peek() != '/') {
    if (slash != '/' || !(in >> t)) return false;
    *uv = t < 0 ? uvCount + t : t - 1;
    if (*uv < 0 || *uv >= uvCount) return false;
  }
  return *vertex >= 0 && *vertex < vertexCount;
}

}  // namespace

bool ReadObj(const std::string& path, ObjMesh* mesh, std::string* error) {
  std::ifstream in(path);
  if (!in) return Fail(error, path, 0, "cannot open");
  std::vector<float> uvs;
  std::string line, material;
  for (int number = 1; std::getline(in, line); ++number) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "v") {
      float x, y, z;
      if (!(words >> x >> y >> z)) return Fail(error, path, number, "bad vertex");
      mesh->vertices.insert(mesh->vertices.end(), {x, y, -z});
    } else if (key == "vt") {
      float u, v;
      if (!(words >> u >> v)) return Fail(error, path, number, "bad texture coordinate");
      uvs.insert(uvs.end(), {u, v});
    } else if (key == "usemtl") {
      words >> material;
    } else if (key == "mtllib") {
      std::string file;
      words >> file;
      if (!ReadMtl(DirectoryOf(path) + file, mesh, error)) return false;
    } else if (key == "f") {
      std::vector<int> corners, cornerUvs;
      for (std::string word; words >> word;) {
        int v, t;
        if (!ParseCorner(word, static_cast<int>(mesh->vertices.size() / 3), static_cast<int>(uvs.size() / 2),
                         &v, &t))
          return Fail(error, path, number, "bad face corner '" + word + "'");
        corners.push_back(v);
        cornerUvs.push_back(t);
      }
      if (corners.size() < 3) return Fail(error, path, number, "face with fewer than 3 corners");
      // The fan turns about corner 0: four corners give (0, 1, 2) and (0, 2, 3), and n corners
      // give n - 2 triangles.
      for (size_t k = 1; k + 1 < corners.size(); ++k) {
        ObjTriangle t;
        const size_t pick[3] = {0, k, k + 1};
        for (int c = 0; c < 3; ++c) {
          t.vertex[c] = corners[pick[c]];
          const int uv = cornerUvs[pick[c]];
          t.u[c] = uv >= 0 ? uvs[uv * 2] : 0.0f;
          t.v[c] = uv >= 0 ? uvs[uv * 2 + 1] : 0.0f;
        }
        t.material = material;
        mesh->triangles.push_back(t);
      }
    }
  }
  return true;
}
