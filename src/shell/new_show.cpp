/*
 * Copies the embedded starter files into a folder and reports how many it wrote. The refusals come
 * before the first write, so a folder that already holds a show is left as it was.
 */
#include "shell/new_show.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int EXIT_OK = 0, EXIT_FAILED = 1;

}  // namespace

int WriteNewShow(const char* folder) {
  if (NEW_SHOW_FILE_COUNT == 0) {
    std::fprintf(stderr, "velmora: --new: this build holds no show to start from\n");
    return EXIT_FAILED;
  }
  const fs::path dir(folder);
  std::error_code error;
  // Tested before the folder is made, so a refusal changes nothing on disk.
  if (fs::exists(dir / "test.scr", error)) {
    std::fprintf(stderr, "velmora: --new: %s holds a test.scr already; nothing written\n", folder);
    return EXIT_FAILED;
  }
  // A folder that already exists is no error here; the second test catches a path that is
  // something else.
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir)) {
    std::fprintf(stderr, "velmora: --new: cannot make the folder %s\n", folder);
    return EXIT_FAILED;
  }
  // A file of the show that stands there already is kept: only test.scr marks a show.
  int32_t written = 0;
  for (int32_t i = 0; i < NEW_SHOW_FILE_COUNT; ++i) {
    const NewShowFile& f = NEW_SHOW_FILES[i];
    // Kept files are not counted, so the number printed at the end can be below
    // NEW_SHOW_FILE_COUNT.
    if (fs::exists(dir / f.name, error)) continue;
    std::ofstream out(dir / f.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(f.bytes), static_cast<std::streamsize>(f.size));
    if (!out) {
      std::fprintf(stderr, "velmora: --new: cannot write %s\n", (dir / f.name).c_str());
      // Files written before the failure stay in the folder.
      return EXIT_FAILED;
    }
    ++written;
  }
  std::printf("velmora: wrote a new show of %d files into %s: play it with velmora -C %s\n",
              static_cast<int>(written), folder, folder);
  return EXIT_OK;
}
