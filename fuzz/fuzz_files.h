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
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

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

// Adds flag to libFuzzer's command line unless an argument starting with one
// of the given prefixes is there already. Call from LLVMFuzzerInitialize.
inline void AddFlagUnlessGiven(int* argc, char*** argv, std::initializer_list<const char*> prefixes,
                               const std::string& flag) {
  for (int i = 1; i < *argc; ++i)
    for (const char* prefix : prefixes)
      if (std::strncmp((*argv)[i], prefix, std::strlen(prefix)) == 0) return;
  // The added flags and the longer argument lists outlive the run (a deque never moves its elements).
  static std::deque<std::string> flags;
  static std::deque<std::vector<char*>> lists;
  flags.push_back(flag);
  std::vector<char*>& args = lists.emplace_back((*argv), (*argv) + *argc);
  args.push_back(flags.back().data());
  args.push_back(nullptr);
  ++*argc;
  *argv = args.data();
}

// A report found while a run is inside the private folder is written where
// libFuzzer was started: this adds -artifact_prefix=<that folder>/ to the
// command line unless one is given. Call from LLVMFuzzerInitialize.
inline void KeepArtifactsHere(int* argc, char*** argv) {
  AddFlagUnlessGiven(argc, argv, {"-artifact_prefix=", "-exact_artifact_path="},
                     "-artifact_prefix=" + std::filesystem::current_path().string() + "/");
}
