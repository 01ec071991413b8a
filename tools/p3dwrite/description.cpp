/*
 * Turns a text description into a P3dOutFile, one line at a time, and stops at the first mistake
 * with its place in the error string. While an object model block is open its lines go to the
 * model's own reader, which builds meshes, turns material names into sized textures and gathers
 * keys until "end" closes the block. References between objects may point forwards, so they are
 * checked only after the last line, or the set is converted to version 0x100 instead. Texture
 * sizes may come from picture files whose pixels live in the stack heap, so StackHeapInit must
 * have run before.
 */
#include "description.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "core/image.h"
#include "core/stackheap.h"
#include "model_build.h"
#include "obj_import.h"
#include "pd3d/p3d_format.h"
#include "pd3d/texture.h"
#include "shapes.h"

namespace {

using Material = FaceMaterial;  // sizes filled in when the material is used

// A face's texture name field holds 15 bytes with its terminator.
constexpr size_t MAX_TEXTURE_NAME = 14;
// The show loads a set into its 20 MB heap, at least P3D_V2_FACE_SIZE bytes a
// face: a short line asking for more (a sphere of thousands of segments and
// rings, an OBJ file named again and again) is refused before it is built.
constexpr int64_t MAX_SET_FACES = STACK_HEAP_SIZE / P3D_V2_FACE_SIZE;

// True when nothing but spaces is left of the statement.
bool AtEnd(std::istringstream& in) {
  std::string rest;
  // Extraction skips white space and fails when no word follows. It fails just as well on a stream
  // that is already bad, so callers test their own reads first and call this last.
  return !(in >> rest);
}

// A whole word as an unsigned number: decimal, 0x hexadecimal or 0 octal.
bool ParseUnsigned(const std::string& word, uint32_t* value) {
  // strtoul takes a sign and wraps negative numbers round, so signs are refused here. An empty
  // word would otherwise pass as 0, since its end pointer already stands on the terminator.
  if (word.empty() || word[0] == '-' || word[0] == '+') return false;
  char* end = nullptr;
  // Base 0 lets the prefix choose: "0x200" and "512" both give 512, "010" gives 8.
  const unsigned long number = std::strtoul(word.c_str(), &end, 0);
  *value = static_cast<uint32_t>(number);
  // The whole word must be used up, so "12z" fails. The upper limit matters where unsigned long
  // has 64 bits and the cast above would cut the number; the value is written even on failure.
  return *end == 0 && number <= 0xFFFFFFFFul;
}

// Only warns: the size is still used for texture coordinates and the description goes on.
void WarnIfUndrawable(const std::string& name, int32_t w, int32_t h) {
  if (TextureSideValid(w) && TextureSideValid(h)) return;
  std::fprintf(stderr,
               "p3dwrite: warning: texture '%s' is %dx%d; the engine draws only sides that are powers "
               "of two from 4 to 4096 and shows the standard texture instead\n",
               name.c_str(), int(w), int(h));
}

// The sign is tested first because a negative index cast to size_t would become a huge number.
// With a count of 0 no index is in range.
bool InRange(int32_t index, size_t count) { return index >= 0 && static_cast<size_t>(index) < count; }

// The state carried from line to line. The readers return false once the error string is set, and
// the caller stops there, so a half-filled file or model left by a failure is not read on.
struct Parser {
  std::string path, textureDir;
  // Starts at 1 for the first line read. The checks after parsing set it back to an object's own
  // line so that Fail names that statement.
  int line = 0;
  std::string* error;
  P3dOutFile* file;
  // Holds sizes from texture lines and from files, and 0x0 for a texture that was looked for
  // without success, so each name is searched for on disk once at most.
  std::map<std::string, std::pair<int, int>> textureSizes;
  std::map<std::string, std::string> textureProblems;  // why a texture file found could not be read
  std::map<std::string, Material> materials;
  // Points into file->objects, which may move its elements when it grows. It stays good because no
  // object is added while a block is open: Statement sends each line to ModelStatement until "end"
  // sets this back to null.
  P3dOutObject* model = nullptr;  // open "object model" block
  float offset[3] = {0, 0, 0};
  // One list for each of a key's seven numbers; all seven have the same length.
  std::vector<float> keys[7];
  // -1 means that the open model has no parent.
  int32_t parent = -1;
  // Runs parallel to file->objects: entry i belongs to object i, so both must grow together.
  std::vector<int> objectLines;  // the line of each object statement

  // Returns false so that a reader can report and leave in one step with "return Fail(...)".
  bool Fail(const std::string& what) {
    *error = path + ":" + std::to_string(line) + ": " + what;
    return false;
  }

  // A mistake of another file, at its place ("FILE:LINE").
  bool FailAt(const std::string& place, const std::string& what) {
    *error = place + ": " + what;
    return false;
  }

  // The width and height of a texture, 0x0 when unknown. A size already in the map, such as one
  // from a texture line, is returned before any file is tried; otherwise the first readable
  // candidate gives it.
  std::pair<int, int> TextureSize(const std::string& name) {
    auto known = textureSizes.find(name);
    if (known != textureSizes.end()) return known->second;
    // The files the engine's texture load tries, in its order.
    struct Candidate {
      const char* extension;
      uint32_t* (*read)(const char*, int32_t*, int32_t*);
    };
    static constexpr Candidate candidates[] = {{".bmp", ReadBmp}, {".BMP", ReadBmp}, {".JPG", ReadJpeg}};
    int32_t w = 0, h = 0;
    for (const Candidate& c : candidates) {
      const std::string file = textureDir + name + c.extension;
      if (uint32_t* pixels = c.read(file.c_str(), &w, &h)) {
        // Only the size is wanted, so the pixels go back to the stack heap at once.
        pfree(pixels);
        break;
      }
      // Clears whatever a failed reader may have left, so that a width other than 0 means a
      // picture was read.
      w = h = 0;
      // The first file that is there but cannot be read says why.
      if (std::strcmp(ImageProblem(), "not found") != 0 && !textureProblems.count(name))
        textureProblems[name] = name + c.extension + ": " + ImageProblem();
    }
    if (w != 0) WarnIfUndrawable(name, w, h);
    // Failures are stored too, as 0x0; a later texture line for the same name replaces the entry.
    textureSizes[name] = {w, h};
    return {w, h};
  }

  // Lets Sized blame the MTL line for a texture name that is too long, rather than the
  // description's obj line.
  std::map<std::string, std::string> mtlPlaces;  // texture of an MTL's map_Kd -> "FILE.mtl:LINE"

  // The pointer stays good while other materials are added, since a std::map does not move its
  // entries.
  const Material* FindMaterial(const std::string& name) {
    auto found = materials.find(name);
    return found == materials.end() ? nullptr : &found->second;
  }

  // The material with its texture's size, or false when the size is unknown.
  bool Sized(const Material& m, Material* sized) {
    *sized = m;
    // Checked again although the material statement does it, because names from a map_Kd or
    // straight from usemtl have not passed through that statement.
    if (m.texture.size() > MAX_TEXTURE_NAME) {
      const auto mtl = mtlPlaces.find(m.texture);
      const std::string what = "texture name '" + m.texture + "' is longer than 14 characters";
      return mtl != mtlPlaces.end() ? FailAt(mtl->second, what) : Fail(what);
    }
    std::tie(sized->width, sized->height) = TextureSize(m.texture);
    if (sized->width != 0) return true;
    // A file that was there but could not be read gives a more useful message than an unknown
    // size.
    auto problem = textureProblems.find(m.texture);
    if (problem != textureProblems.end())
      return Fail("texture '" + m.texture + "' cannot be read (" + problem->second + ")");
    return Fail("size of texture '" + m.texture + "' unknown (no .bmp, .BMP or .JPG, no texture line)");
  }

  // Raised only after FacesFit has agreed, so it does not pass MAX_SET_FACES.
  int64_t faces = 0;  // in the set so far

  // Whether `count` more faces keep the set within MAX_SET_FACES.
  bool FacesFit(const std::string& what, int64_t count) {
    // Compares with the room left. With 285000 faces in the set 714 more fit and 715 do not.
    if (count <= MAX_SET_FACES - faces) return true;
    return Fail(what + " would bring the set to " + std::to_string(faces + count) + " faces: the show's " +
                std::to_string(STACK_HEAP_SIZE / 1000000) + " MB heap holds at most " +
                std::to_string(MAX_SET_FACES));
  }

  // Adds a finished mesh to the open model. All checks come before AddShape, so a refused shape
  // leaves the model as it was.
  bool AddShapeOf(const ShapeMesh& shape, const std::string& materialName) {
    const Material* m = FindMaterial(materialName);
    if (!m) return Fail("unknown material '" + materialName + "'");
    Material sized;
    if (!Sized(*m, &sized)) return false;
    // Counts the triangles really built, while the callers' earlier test works from the segment
    // numbers alone and adds nothing to the total.
    if (!FacesFit("this shape", static_cast<int64_t>(shape.triangles.size()))) return false;
    faces += static_cast<int64_t>(shape.triangles.size());
    AddShape(*model, shape, sized, offset);
    return true;
  }

  // Adds an OBJ file's triangles to the open model in three steps: take over the MTL's materials,
  // append the moved vertices, then add each triangle with the size of its texture.
  bool AddObj(const std::string& name) {
    ObjMesh obj;
    // A relative name is looked up beside the description, not in the texture folder.
    const std::string objPath = (name.size() && name[0] == '/') ? name : DirectoryOfPath() + name;
    if (!ReadObj(objPath, &obj, error)) return false;
    if (!FacesFit("'" + name + "'", static_cast<int64_t>(obj.triangles.size()))) return false;
    faces += static_cast<int64_t>(obj.triangles.size());
    for (size_t i = 0; i < obj.materialTextures.size(); ++i) {
      const auto& [material, texture] = obj.materialTextures[i];
      // A material already known, from the description or an earlier OBJ, wins over the MTL's. Its
      // map_Kd is then not looked at, so even an unsupported extension there does no harm.
      if (materials.count(material)) continue;
      // A map_Kd's mistake is the MTL file's, at its line.
      const std::string& place = obj.materialPlaces[i];
      const size_t dot = texture.find_last_of('.');
      const std::string extension = dot == std::string::npos ? "" : texture.substr(dot);
      if (extension != ".bmp" && extension != ".BMP" && extension != ".JPG")
        return FailAt(place, "map_Kd '" + texture + "' of material '" + material +
                                 "': the engine loads textures named .bmp, .BMP or .JPG only");
      Material m;
      // The extension is dropped because TextureSize appends its own candidates: "wall.bmp"
      // becomes "wall".
      m.texture = texture.substr(0, dot);
      mtlPlaces[m.texture] = place;
      materials[material] = m;
    }
    // The OBJ's vertex numbers start at its own first vertex, so they are shifted by the vertices
    // already in the model. This must be taken before the loop below appends: 24 floats present
    // mean 8 vertices, so vertex 0 becomes 8.
    const int32_t base = static_cast<int32_t>(model->vertices.size() / 3);
    for (size_t i = 0; i < obj.vertices.size(); ++i)
      model->vertices.push_back(obj.vertices[i] + offset[i % 3]);
    for (const ObjTriangle& t : obj.triangles) {
      if (t.material.empty()) return Fail(objPath + " has faces before any usemtl: they have no material");
      const Material* m = FindMaterial(t.material);
      // A usemtl name without a material is tried as a texture name itself, so "usemtl wall" can
      // find wall.bmp with no material line.
      Material fallback, sized;
      fallback.texture = t.material;
      if (!Sized(m ? *m : fallback, &sized)) return false;
      AddTexturedTriangle(*model, t.vertex, t.u, t.v, sized, base);
    }
    return true;
  }

  // Keeps the final slash so that a file name can be appended directly: "shows/a.txt" gives
  // "shows/", and "a.txt" gives an empty string, the current folder.
  std::string DirectoryOfPath() const {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }

  // Finishes the block at "end" and resets what belongs to one model, or its keys, parent and
  // translation would leak into the next.
  void CloseModel() {
    const size_t count = keys[0].size();
    if (count > 0) {
      model->keyCount = static_cast<int32_t>(count);
      // The tracks are stored list after list, not key after key: two keys give 14 floats, first
      // both X values, then both Y values, and so on to both durations.
      for (const std::vector<float>& k : keys)
        model->keyArrays.insert(model->keyArrays.end(), k.begin(), k.end());
    }
    // The low 16 bits hold the parent's index, or 0x4242 for none: parent 3 gives 0x42420003, no
    // parent 0x42424242.
    model->linkWord = 0x42420000u | (parent >= 0 ? static_cast<uint32_t>(parent) : 0x4242u);
    model = nullptr;
    for (std::vector<float>& k : keys) k.clear();
    parent = -1;
    offset[0] = offset[1] = offset[2] = 0;
  }

  // Handles one line inside a block. A branch returns as soon as its arguments are right; wrong,
  // missing or surplus ones fall through to the shared message at the end.
  bool ModelStatement(const std::string& key, std::istringstream& in) {
    std::string material;
    if (key == "end") {
      CloseModel();
      return true;
    }
    if (key == "cube") {
      float size;
      if (in >> size >> material && AtEnd(in)) return AddShapeOf(MakeCube(size), material);
    } else if (key == "sphere") {
      float r;
      int s, n;
      // The face count comes from the arguments, and && skips MakeSphere when it is too large. The
      // 64-bit factor matters: 100000 segments by 100000 rings give 20000000000, more than 32 bits
      // hold.
      if (in >> r >> s >> n >> material && s > 2 && n > 1 && AtEnd(in))
        return FacesFit("sphere", 2 * int64_t{s} * n) && AddShapeOf(MakeSphere(r, s, n), material);
    } else if (key == "torus") {
      float r1, r2;
      int s, n;
      if (in >> r1 >> r2 >> s >> n >> material && s > 2 && n > 2 && AtEnd(in))
        return FacesFit("torus", 2 * int64_t{s} * n) && AddShapeOf(MakeTorus(r1, r2, s, n), material);
    } else if (key == "grid") {
      float w, d;
      int nx, nz;
      if (in >> w >> d >> nx >> nz >> material && nx > 0 && nz > 0 && AtEnd(in))
        return FacesFit("grid", 2 * int64_t{nx} * nz) && AddShapeOf(MakeGrid(w, d, nx, nz), material);
    } else if (key == "obj") {
      std::string name;
      if (in >> name && AtEnd(in)) return AddObj(name);
    } else if (key == "translate") {
      // Sets the offset rather than adding to it, so a second translate replaces the first. Shapes
      // already added stay where they are.
      if (in >> offset[0] >> offset[1] >> offset[2] && AtEnd(in)) return true;
    } else if (key == "parent") {
      // The index must stay below 0x4242 (16962), which in the link word means no parent. Whether
      // the object exists is tested after the whole file is read, so a later object may be named.
      if (in >> parent && parent >= 0 && parent < 0x4242 && AtEnd(in)) return true;
    } else if (key == "key") {
      float value[7];
      bool ok = true;
      // Reads all seven numbers before any is stored, so a short line cannot leave the lists with
      // different lengths.
      for (float& f : value) ok = ok && static_cast<bool>(in >> f);
      if (ok && AtEnd(in)) {
        for (int i = 0; i < 7; ++i) keys[i].push_back(value[i]);
        return true;
      }
    } else {
      return Fail("unknown statement '" + key + "' in object model");
    }
    return Fail("bad arguments to '" + key + "'");
  }

  bool ReadFloats(std::istringstream& in, float* values, int n) {
    for (int i = 0; i < n; ++i)
      if (!(in >> values[i])) return false;
    return true;
  }

  // Appends an object and fills it from the rest of the line. Only "model" opens a block; the
  // other kinds are complete in one line.
  bool ObjectStatement(std::istringstream& in) {
    std::string kind;
    in >> kind;
    // Recorded together with the new object, which keeps the two lists in step.
    objectLines.push_back(line);
    file->objects.emplace_back();
    P3dOutObject& o = file->objects.back();
    bool ok = true;
    if (kind == "model") {
      model = &o;
      return true;
    } else if (kind == "sun") {
      o.kind = 2;
      ok = ReadFloats(in, o.vectorA, 3) && in >> o.mode >> o.strength;
    } else if (kind == "particle") {
      return ParticleStatement(in, o);
    } else if (kind == "shadow") {
      o.kind = 4;
      ok = ReadFloats(in, o.vectorA, 3) && ReadFloats(in, o.vectorB, 3) &&
           in >> o.mode >> o.factor >> o.target;
    } else if (kind == "shadowlink") {
      o.kind = 5;
      ok = static_cast<bool>(in >> o.target >> o.link);
    } else if (kind == "bump") {
      o.kind = 6;
      ok = static_cast<bool>(in >> o.target);
    } else if (kind == "zshadow") {
      o.kind = 7;
      ok = ReadFloats(in, o.vectorA, 3) && ReadFloats(in, o.vectorB, 3) && in >> o.factor;
    } else {
      return Fail("unknown object kind '" + kind + "'");
    }
    return ok && AtEnd(in) ? true : Fail("bad arguments to object " + kind);
  }

  // object particle KIND COUNT SX SY SZ DX DY DZ. Kinds 9 to 11 load but have
  // no behaviour; other kinds have no name at all.
  bool ParticleStatement(std::istringstream& in, P3dOutObject& o) {
    // The general fields are reused here: mode holds the particle kind, strength the count,
    // vectorA the source and vectorB the direction.
    o.kind = 3;
    if (!(in >> o.mode >> o.strength && ReadFloats(in, o.vectorA, 3) && ReadFloats(in, o.vectorB, 3) &&
          AtEnd(in)))
      return Fail("bad arguments to object particle");
    if (o.mode < 0 || o.mode > 11)
      return Fail("particle kind " + std::to_string(o.mode) + " is none of 0 to 11");
    if (o.strength < 0) return Fail("particle count " + std::to_string(o.strength) + " is negative");
    if (o.mode > 8)
      std::fprintf(stderr,
                   "%s:%d: warning: particle kind %d has no behaviour: its particles neither move nor show\n",
                   path.c_str(), line, int(o.mode));
    return true;
  }

  // The lit copy of a bump target's first texture replaces it texel for
  // texel, so the engine refuses a height map (face 0's second texture) of
  // another size. Checked where both sizes are known here.
  bool BumpSizesMatch() {
    const std::vector<P3dOutObject>& objects = file->objects;
    for (size_t i = 0; i < objects.size(); ++i) {
      if (objects[i].kind != 6) continue;
      line = objectLines[i];
      // Reads the target without a test of its own, so ObjectLinksValid must have succeeded
      // before: it makes sure that the index is in range and the target has a face.
      const P3dOutFace& face = objects[static_cast<size_t>(objects[i].target)].faces[0];
      if (face.second.empty()) continue;
      const auto [tw, th] = TextureSize(face.texture);
      const auto [mw, mh] = TextureSize(face.second);
      // A width of 0 means an unknown size, which passes. A 64x64 texture with a 128x128 height
      // map is refused.
      if (tw == 0 || mw == 0 || (tw == mw && th == mh)) continue;
      return Fail("bump target " + std::to_string(objects[i].target) + ": texture '" + face.texture +
                  "' is " + std::to_string(tw) + "x" + std::to_string(th) + ", its height map '" +
                  face.second + "' " + std::to_string(mw) + "x" + std::to_string(mh));
    }
    return true;
  }

  // The references the engine's loader checks: shadow targets, shadow links,
  // bump targets and parent chains.
  bool ObjectLinksValid() {
    const std::vector<P3dOutObject>& objects = file->objects;
    for (size_t i = 0; i < objects.size(); ++i) {
      const P3dOutObject& o = objects[i];
      line = objectLines[i];
      if ((o.kind == 4 || o.kind == 5) && !InRange(o.target, objects.size()))
        return Fail("shadow target " + std::to_string(o.target) + " is no object of this file");
      // The range test comes first because the second half uses the link as an index.
      if (o.kind == 5 && !(InRange(o.link, objects.size()) && objects[static_cast<size_t>(o.link)].kind == 4))
        return Fail("shadow link " + std::to_string(o.link) + " names no shadow object");
      // The limit is i, not the number of objects, so a bump must stand after its target.
      if (o.kind == 6 && !(InRange(o.target, i) && objects[static_cast<size_t>(o.target)].kind == 0 &&
                           !objects[static_cast<size_t>(o.target)].faces.empty()))
        return Fail("bump target " + std::to_string(o.target) + " is no earlier model with faces");
      size_t current = i;
      // Walks up the parents until the mark for none. A sound chain among n objects has at most n
      // - 1 links, so needing an n-th further step proves a loop: with objects 0 and 1 as each
      // other's parents, the walk fails at steps = 2.
      for (size_t steps = 0; (objects[current].linkWord & 0xFFFF) != 0x4242; ++steps) {
        const int32_t up = static_cast<int32_t>(objects[current].linkWord & 0xFFFF);
        if (!InRange(up, objects.size()) || steps >= objects.size())
          return Fail("parent " + std::to_string(up) +
                      " is no object of this file or leads back to this one");
        current = static_cast<size_t>(up);
      }
    }
    return true;
  }

  // What the loader refuses of the light and shadow kinds beyond their
  // references: a shadow mode outside 0..4, a link lighting no model, a
  // z-shadow in a set of more objects than its per-object table holds.
  bool LightsValid() {
    const std::vector<P3dOutObject>& objects = file->objects;
    for (size_t i = 0; i < objects.size(); ++i) {
      const P3dOutObject& o = objects[i];
      line = objectLines[i];
      if (o.kind == 4 && (o.mode < 0 || o.mode > 4))
        return Fail("shadow mode " + std::to_string(o.mode) + " is not 0 to 4");
      // The target's index was already checked by ObjectLinksValid, which has to run first.
      if (o.kind == 5 && objects[static_cast<size_t>(o.target)].kind != 0)
        return Fail("shadow link target " + std::to_string(o.target) + " is no model");
      if (o.kind == 7 && objects.size() > 100)
        return Fail("a zshadow takes sets of at most 100 objects, this one has " +
                    std::to_string(objects.size()));
    }
    return true;
  }

  // Reads one line. Blank lines and lines whose first word starts with '#' count as success; a '#'
  // further along is an ordinary word and mostly ends as a surplus argument.
  bool Statement(const std::string& text) {
    std::istringstream in(text);
    std::string key;
    if (!(in >> key) || key[0] == '#') return true;
    // Tested before the other keywords, so a texture or material line inside a block is an unknown
    // statement until "end".
    if (model) return ModelStatement(key, in);
    if (key == "version") {
      std::string v;
      in >> v;
      if (!ParseUnsigned(v, &file->version) || !AtEnd(in) ||
          (file->version != 0x100 && file->version != 0x200))
        return Fail("version must be 0x100 or 0x200");
      return true;
    }
    if (key == "texture") {
      std::string name;
      int w, h;
      if (!(in >> name >> w >> h) || !AtEnd(in) || w <= 0 || h <= 0) return Fail("bad texture line");
      WarnIfUndrawable(name, w, h);
      textureSizes[name] = {w, h};
      return true;
    }
    if (key == "material") {
      std::string name, word;
      Material m;
      if (!(in >> name >> m.texture)) return Fail("bad material line");
      // Options come in pairs of word and value, in either order, until the line is used up.
      while (in >> word) {
        std::string value;
        if (!(in >> value)) return Fail("missing value after '" + word + "'");
        if (word == "second")
          m.second = value;
        else if (word == "flags") {
          if (!ParseUnsigned(value, &m.flags)) return Fail("bad flags value '" + value + "'");
        } else
          return Fail("unknown material option '" + word + "'");
      }
      if (m.texture.size() > MAX_TEXTURE_NAME || m.second.size() > MAX_TEXTURE_NAME)
        return Fail("texture names have at most 14 characters");
      materials[name] = m;
      return true;
    }
    if (key == "object") return ObjectStatement(in);
    return Fail("unknown statement '" + key + "'");
  }
};

// Version 0x100 holds only models without tracks; a face's flags travel as
// a prefix byte of its 10-byte texture name (2: 0x81, 4: 0x94, 0 or 1: none).
bool ToVersion1(P3dOutFile* file, std::string* error, const std::string& path) {
  // Rewrites the texture names in place, so it must run once only, after all faces are there.
  for (P3dOutObject& o : file->objects) {
    if (o.kind != 0 || o.keyCount != 0) {
      *error = path + ": version 0x100 holds only models without keys";
      return false;
    }
    for (P3dOutFace& f : o.faces) {
      std::string prefix;
      if (f.flags == 2)
        prefix = "\x81";
      else if (f.flags == 4)
        prefix = "\x94";
      else if (f.flags > 1) {
        *error = path + ": version 0x100 faces take flags 0, 1, 2 or 4 only";
        return false;
      }
      // The prefix is added before the length is measured: with flags 2 or 4 only 8 bytes are left
      // for the name, while flags 0 or 1 leave all 9.
      f.texture = prefix + f.texture;
      if (f.texture.size() > 9) {
        *error = path + ": version 0x100 texture names have at most 9 bytes, prefix included";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// The file is filled while reading, so after a failure it may hold part of a set and must not be
// written.
bool ReadDescription(const std::string& path, const std::string& textureDir, P3dOutFile* file,
                     std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot open '" + path + "'";
    return false;
  }
  Parser p;
  p.path = path;
  // An empty folder name means the description's own folder, which already ends in a slash or is
  // empty.
  p.textureDir = textureDir.empty() ? p.DirectoryOfPath() : textureDir + "/";
  p.error = error;
  p.file = file;
  for (std::string text; std::getline(in, text);) {
    ++p.line;
    if (!p.Statement(text)) return false;
  }
  // At the end of the input the line number still names the last line read.
  if (p.model) return p.Fail("object model without end");
  // The order counts: the link check comes first because the two after it use targets as indices.
  // The version is looked at only here, so its line may stand anywhere outside a model block.
  return file->version == 0x100 ? ToVersion1(file, error, path)
                                : p.ObjectLinksValid() && p.BumpSizesMatch() && p.LightsValid();
}
