// p3dwrite: P3D object files from a text description (see description.h),
// and camera files for SetCam.
//
//   p3dwrite DESCRIPTION OUTPUT.p3d [TEXTURE_DIR]
//   p3dwrite --camera OUTPUT X Y Z A B C

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/counted.h"
#include "core/escape.h"
#include "core/stackheap.h"
#include "description.h"
#include "lib/camera_writer.h"
#include "lib/p3d_writer.h"
#include "lib/write_bytes.h"
#include "pd3d/records.h"

namespace {

// Printed to stderr after a wrong call, and to stdout ahead of HELP for --help.
constexpr const char* USAGE =
    "Usage: p3dwrite DESCRIPTION OUTPUT.p3d [TEXTURE_DIR]\n"
    "       p3dwrite --camera OUTPUT X Y Z A B C\n";

constexpr const char* HELP =
    "Writes a P3D object file from a text description, or a camera file for SetCam.\n"
    "A description holds one statement per line ('#' starts a comment):\n"
    "  version 0x200 | 0x100            0x100: models only, face flags 0, 1, 2 or 4\n"
    "  texture NAME WIDTH HEIGHT        size of a texture not found as NAME.bmp, .BMP or .JPG\n"
    "  material NAME TEXTURE [second MAP] [flags VALUE]\n"
    "  object model                     then, until \"end\":\n"
    "    cube SIZE MATERIAL | sphere RADIUS SEGMENTS RINGS MATERIAL\n"
    "    torus R r SEGMENTS RINGS MATERIAL | grid WIDTH DEPTH CELLS_X CELLS_Z MATERIAL\n"
    "    obj FILE                       Wavefront OBJ; usemtl names materials (an MTL map_Kd\n"
    "                                   gives the texture)\n"
    "    translate X Y Z                moves the shapes that follow\n"
    "    parent INDEX                   the key tracks' parent object\n"
    "    key X Y Z A B C DURATION       one key of the object's tracks\n"
    "  end\n"
    "  object sun X Y Z MODE STRENGTH\n"
    "  object particle KIND COUNT SX SY SZ DX DY DZ  (kind 0-11; source S, direction D)\n"
    "  object shadow AX AY AZ BX BY BZ MODE FACTOR TARGET\n"
    "  object shadowlink TARGET LINK\n"
    "  object bump TARGET  (face 0's texture and second map of one size)\n"
    "  object zshadow AX AY AZ BX BY BZ PARAMETER\n"
    "Texture names have at most 14 characters and no extension; sizes are read from\n"
    "TEXTURE_DIR (default: the description's folder). OBJ and MTL files are found\n"
    "beside the description.\n"
    "The camera file holds the six floats SetCam reads: the scene is moved by (X, Y, Z),\n"
    "then turned about y by B, about x by A and about z by C (radians), so the camera\n"
    "sits at (-X, -Y, -Z); with all angles 0 it looks along +z with y up. Parts of faces\n"
    "nearer than z = 8 may not be drawn (a face wholly between z = 5 and 8 is invisible).\n"
    "A JPEG texture is found as NAME.JPG: only the extension is upper case.\n"
    "Exit status: 0 on success, 1 on any error.\n";

// Returns the exit status, so that callers can write "return Usage()".
int Usage() {
  std::fprintf(stderr, "%s", USAGE);
  return 1;
}

// Returns 0 when the bytes were written and 1 after reporting a failure, so a caller's plain "if"
// is the error case.
int WriteOrReport(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string error;
  if (WriteBytes(path, bytes, &error)) return 0;
  // The temporary from Escaped lives until fprintf returns, so its text can be passed on directly.
  std::fprintf(stderr, "p3dwrite: %s\n", Escaped(error.c_str()).text);
  return 1;
}

// A whole argument as a float.
bool ParseFloat(const char* text, float* value) {
  char* end = nullptr;
  *value = std::strtof(text, &end);
  // The first test refuses an argument with no number at all, the second one with something after
  // it, such as "12z".
  return end != text && *end == 0;
}

// One line of what was written: objects (models among them), faces, keys.
std::string WrittenLine(const P3dOutFile& file, const char* path) {
  // Keys are summed over all objects and models are counted as part of the objects: a set of one
  // model and one sun reads as two objects, one of them a model.
  size_t models = 0, faces = 0, keys = 0;
  for (const P3dOutObject& o : file.objects) {
    models += o.kind == KIND_MODEL;
    faces += o.faces.size();
    keys += static_cast<size_t>(o.keyCount);
  }
  const auto count = [](size_t n, const char* what) { return Counted(static_cast<long long>(n), what); };
  return "p3dwrite: wrote " + std::string(path) + ": " + count(file.objects.size(), "object") + " (" +
         count(models, "model") + "), " + count(faces, "face") + ", " + count(keys, "key");
}

// Writes a camera file from the command line alone; it reads no description and needs no stack
// heap.
int WriteCamera(int argc, char** argv) {
  // Nine are the program's name, --camera, OUTPUT and the six numbers, which therefore start at
  // argv[3].
  if (argc != 9) {
    std::fprintf(stderr, "p3dwrite: --camera takes OUTPUT and six numbers X Y Z A B C\n");
    return Usage();
  }
  float camera[6];
  for (int i = 0; i < 6; ++i)
    if (!ParseFloat(argv[3 + i], &camera[i])) {
      std::fprintf(stderr, "p3dwrite: --camera: '%s' is not a number\n", argv[3 + i]);
      return 1;
    }
  // All six numbers are parsed by now, so a bad one leaves an existing output file untouched.
  if (WriteOrReport(argv[2], BuildCamera(camera))) return 1;
  // The file holds how far the scene moves, so the camera's place is the opposite: 0 0 170 is
  // reported as 0 0 -170. Subtracting from 0.0f keeps a zero positive, where a plain minus would
  // print "-0".
  std::printf("p3dwrite: wrote %s: a camera at %g %g %g turned %g %g %g\n", argv[2], 0.0f - camera[0] + 0.0f,
              0.0f - camera[1] + 0.0f, 0.0f - camera[2] + 0.0f, camera[3], camera[4], camera[5]);
  return 0;
}

}  // namespace

// Options are looked at before the arguments are counted, since --help and --camera take other
// numbers of them than a description does.
int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (first == "--help") {
    std::printf("%s%s", USAGE, HELP);
    return 0;
  }
  // Must come before the test for unknown options, which would refuse it for its leading '-'.
  if (first == "--camera") return WriteCamera(argc, argv);
  // A lone "-" is let through as a file name, and only the first argument is tested for options.
  if (first.size() > 1 && first[0] == '-') {
    std::fprintf(stderr, "p3dwrite: unknown option '%s' (see --help)\n", first.c_str());
    return 1;
  }
  if (argc != 3 && argc != 4) return Usage();
  StackHeapInit(STACK_HEAP_SIZE, /*quiet=*/true);  // the texture readers allocate from it
  P3dOutFile file;
  std::string error;
  // Without a third argument the empty folder name makes the reader use the description's own
  // folder.
  if (!ReadDescription(argv[1], argc == 4 ? argv[3] : "", &file, &error)) {
    std::fprintf(stderr, "p3dwrite: %s\n", Escaped(error.c_str()).text);
    return 1;
  }
  // The output is written only once the whole description has been accepted, so a mistake in it
  // does not replace an earlier file.
  if (WriteOrReport(argv[2], BuildP3d(file))) return 1;
  std::printf("%s\n", WrittenLine(file, argv[2]).c_str());
  return 0;
}
