#pragma once
// Files of the fuzz targets: each fuzzing process writes its inputs into a
// private folder of its own (mkdtemp, removed at exit), never under a fixed
// name in /tmp, and opens them by absolute name, so libFuzzer's corpus and
// artifact paths stay relative to the folder it was started in.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

// The process's private folder (a plain array: it must outlive the exit
// handler that removes it).
inline const char* FuzzFolder() {
  // In /tmp, not $TMPDIR: the file layer opens names of at most 55 characters.
  static char folder[] = "/tmp/velmora_fuzz_XXXXXX";
  static const bool made = [] {
    if (!mkdtemp(folder)) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    });
    return true;
  }();
  (void)made;
  return folder;
}

// FuzzFolder()/name.
inline std::string FuzzPath(const char* name) { return std::string(FuzzFolder()) + "/" + name; }

inline void WriteFuzzFile(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

// For targets whose engine opens fixed names from the current folder: enters
// the private folder for one run and goes back when the run ends.
class InFuzzFolder {
 public:
  InFuzzFolder() : home_(open(".", O_RDONLY | O_DIRECTORY)) {
    if (home_ < 0 || chdir(FuzzFolder()) != 0) std::abort();
  }
  ~InFuzzFolder() {
    if (fchdir(home_) != 0) std::abort();
    close(home_);
  }
  InFuzzFolder(const InFuzzFolder&) = delete;
  InFuzzFolder& operator=(const InFuzzFolder&) = delete;

 private:
  int home_;
};

// A report found while a run is inside the private folder is written where
// libFuzzer was started: this adds -artifact_prefix=<that folder>/ to the
// command line unless one is given. Call from LLVMFuzzerInitialize.
inline void KeepArtifactsHere(int* argc, char*** argv) {
  for (int i = 1; i < *argc; ++i)
    if (std::strncmp((*argv)[i], "-artifact_prefix=", 17) == 0 ||
        std::strncmp((*argv)[i], "-exact_artifact_path=", 21) == 0)
      return;
  static std::string prefix = "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  static char** args = new char*[static_cast<size_t>(*argc) + 2];
  for (int i = 0; i < *argc; ++i) args[i] = (*argv)[i];
  args[*argc] = prefix.data();
  args[*argc + 1] = nullptr;
  ++*argc;
  *argv = args;
}
