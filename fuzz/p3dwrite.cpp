// Fuzzes p3dwrite's readers: the input is read as a scene description and as
// a Wavefront OBJ file. Both live in the private folder under the names a
// description or an OBJ file would give them ("in.txt", "m.obj", "m.mtl"),
// so a line naming m.obj or "mtllib m.mtl" reads the same bytes again with
// the other grammar.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/stackheap.h"
#include "fuzz_files.h"
#include "p3dwrite/description.h"
#include "p3dwrite/obj_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string description = FuzzPath("in.txt"), obj = FuzzPath("m.obj"), mtl = FuzzPath("m.mtl");
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);  // texture sizes come from the engine's image readers
  for (const std::string* path : {&description, &obj, &mtl}) WriteFuzzFile(*path, data, size);
  std::string error;
  P3dOutFile file;
  ReadDescription(description, FuzzFolder(), &file, &error);
  ObjMesh mesh;
  ReadObj(obj, &mesh, &error);
  return 0;
}
