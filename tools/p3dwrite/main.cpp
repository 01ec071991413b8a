// p3dwrite: P3D object files from a text description (see description.h),
// and camera files for SetCam.
//
//   p3dwrite DESCRIPTION OUTPUT.p3d [TEXTURE_DIR]
//   p3dwrite --camera OUTPUT X Y Z A B C

#include <cstdio>
#include <cstdlib>
#include <string>

#include "description.h"
#include "lib/camera_writer.h"
#include "lib/p3d_writer.h"
#include "lib/write_bytes.h"

static int Usage() {
  std::fprintf(stderr,
               "usage: p3dwrite DESCRIPTION OUTPUT.p3d [TEXTURE_DIR]\n"
               "       p3dwrite --camera OUTPUT X Y Z A B C\n");
  return 2;
}

static int WriteOrReport(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::string error;
  if (WriteBytes(path, bytes, &error)) return 0;
  std::fprintf(stderr, "p3dwrite: %s\n", error.c_str());
  return 1;
}

int main(int argc, char** argv) {
  if (argc == 9 && std::string(argv[1]) == "--camera") {
    float camera[6];
    for (int i = 0; i < 6; ++i) camera[i] = std::strtof(argv[3 + i], nullptr);
    return WriteOrReport(argv[2], BuildCamera(camera));
  }
  if (argc != 3 && argc != 4) return Usage();
  P3dOutFile file;
  std::string error;
  if (!ReadDescription(argv[1], argc == 4 ? argv[3] : "", &file, &error)) {
    std::fprintf(stderr, "p3dwrite: %s\n", error.c_str());
    return 1;
  }
  return WriteOrReport(argv[2], BuildP3d(file));
}
