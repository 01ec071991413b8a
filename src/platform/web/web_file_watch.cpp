// The browser's show is packed into the page: there are no files to watch.
#include <cstdio>

#include "platform/file_watch.h"

int FileWatchOpen(char* why, int32_t whySize) {
  std::snprintf(why, static_cast<size_t>(whySize), "the browser has no files to watch");
  return 0;
}
int FileWatchAdd(const char*) { return 0; }
int32_t FileWatchCount() { return 0; }
int FileWatchNext(char*, int32_t) { return 0; }
void FileWatchClose() {}
