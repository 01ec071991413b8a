// inotify, watching folders: one watch per folder of a watched file, events
// matched against the names added. inotify is the kernel's own notice of file
// changes: no polling of time stamps (which miss two saves in one second on
// coarse file systems and cost a stat per file per frame) and no library
// beyond the C library.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_watch.h"

namespace {

struct WatchedFolder {
  int wd;
  std::string folder;  // as the paths added name it; "" for the current folder
};

struct WatchedFile {
  std::string folder, name;  // split at the last '/'
  std::string path;          // as added
};

struct FileWatchState {
  int fd = -1;
  std::vector<WatchedFolder> folders;
  std::vector<WatchedFile> files;
  std::vector<std::string> waiting;  // changed files not handed out yet, each once
};

FileWatchState fileWatch;

constexpr uint32_t SAVE_EVENTS = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

// "./a/b" and "a//b" name the file "a/b" does.
std::string Tidy(const char* path) {
  std::string out;
  const char* p = path;
  while (p[0] == '.' && p[1] == '/') p += 2;
  for (; *p; ++p) {
    if (*p == '/' && !out.empty() && out.back() == '/') continue;
    out += *p;
  }
  return out;
}

const WatchedFolder* FolderOf(int wd) {
  for (const WatchedFolder& f : fileWatch.folders)
    if (f.wd == wd) return &f;
  return nullptr;
}

void Note(const std::string& path) {
  for (const std::string& w : fileWatch.waiting)
    if (w == path) return;
  fileWatch.waiting.push_back(path);
}

// Takes every event the kernel holds, noting the watched files among them.
void ReadEvents() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    const ssize_t got = read(fileWatch.fd, buffer, sizeof buffer);
    if (got <= 0) return;  // EAGAIN: nothing more
    for (ssize_t at = 0; at < got;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      const WatchedFolder* folder = FolderOf(e->wd);
      if (!folder || e->len == 0) continue;
      for (const WatchedFile& f : fileWatch.files)
        if (f.folder == folder->folder && f.name == e->name) Note(f.path);
    }
  }
}

}  // namespace

int FileWatchOpen(char* why, int32_t whySize) {
  FileWatchClose();
  fileWatch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fileWatch.fd >= 0) return 1;
  std::snprintf(why, static_cast<size_t>(whySize), "inotify: %s", std::strerror(errno));
  return 0;
}

int FileWatchAdd(const char* path) {
  if (fileWatch.fd < 0 || !path || !path[0]) return 0;
  const std::string tidy = Tidy(path);
  const size_t slash = tidy.rfind('/');
  WatchedFile file{slash == std::string::npos ? "" : tidy.substr(0, slash),
                   slash == std::string::npos ? tidy : tidy.substr(slash + 1), tidy};
  if (file.name.empty()) return 0;
  for (const WatchedFile& f : fileWatch.files)
    if (f.path == file.path) return 1;
  bool watched = false;
  for (const WatchedFolder& f : fileWatch.folders) watched = watched || f.folder == file.folder;
  if (!watched) {
    const std::string folder = file.folder.empty() ? "." : file.folder;
    const int wd = inotify_add_watch(fileWatch.fd, folder.c_str(), SAVE_EVENTS | IN_ONLYDIR);
    if (wd < 0) return 0;
    fileWatch.folders.push_back({wd, file.folder});
  }
  fileWatch.files.push_back(file);
  return 1;
}

int32_t FileWatchCount() { return static_cast<int32_t>(fileWatch.files.size()); }

int FileWatchNext(char* path, int32_t size) {
  if (fileWatch.fd < 0) return 0;
  ReadEvents();
  if (fileWatch.waiting.empty()) return 0;
  std::snprintf(path, static_cast<size_t>(size), "%s", fileWatch.waiting.front().c_str());
  fileWatch.waiting.erase(fileWatch.waiting.begin());
  return 1;
}

void FileWatchClose() {
  if (fileWatch.fd >= 0) close(fileWatch.fd);
  fileWatch = FileWatchState{};
}
