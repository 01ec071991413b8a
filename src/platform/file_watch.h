#pragma once
// Files watched for saves (--watch). The folders the files lie in are watched,
// not the files: an editor that saves by writing a new file and renaming it
// over the old one replaces the file's inode, which would end a watch on the
// file itself, while its folder sees the new name arrive. Linux: inotify
// (platform/inotify); the browser build has no files to watch.

#include <cstdint>

constexpr int32_t FILE_WATCH_PATH_MAX = 256;

// 1 when the platform can watch files, or 0 with the reason in `why`.
int FileWatchOpen(char* why, int32_t whySize);

// Watches `path` (relative to the current folder or absolute); names already
// watched are taken once. 1 when watched, 0 when its folder cannot be watched.
int FileWatchAdd(const char* path);

// The files watched so far.
int32_t FileWatchCount();

// One watched file that was written and closed, renamed into place, moved
// away or removed since the last call, without waiting: 1 with its name as it
// was added, 0 when none is waiting.
int FileWatchNext(char* path, int32_t size);

void FileWatchClose();
