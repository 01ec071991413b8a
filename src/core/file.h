#pragma once
// The file layer: every file of the show is opened here. A name is looked up
// first as a plain file on disk, then as a member of the archive "data.vm" in
// the current directory; members are unpacked whole into memory at open.

#include <cstdint>
#include <cstdio>

#include "core/archive.h"
#include "core/problem.h"

constexpr int FILE_KIND_MEMBER = 1;
constexpr int FILE_KIND_DISK = 2;
constexpr int FILE_NAME_MAX = 55;

struct FileHandle {
  int32_t kind;           // FILE_KIND_MEMBER or FILE_KIND_DISK
  std::FILE* stream;      // disk file: its stream; member: the archive's stream
  int32_t archiveOffset;  // member: offset of its stored bytes; disk: 0
  unsigned char* data;    // member: unpacked contents (pmalloc); disk: null
  char name[FILE_NAME_MAX + 1];
  int32_t position;  // member: read position 0..length
  int32_t length;    // member: unpacked size
};

FileHandle* FileOpen(const char* name, const char* mode);
// Told the file on disk each FileOpen opened: the name itself, or "data.vm"
// for a member of the archive; a name found nowhere is told as it is (--watch
// watches them, so a file made later is seen). Installs the observer and
// returns the previous one; null: none.
using FileOpenObserver = void (*)(const char* diskFile);
FileOpenObserver SetFileOpenObserver(FileOpenObserver observer);
// Why FileOpen gave null for name, in words for a report: "not found", or
// that the name is longer than the layer takes.
const char* FileOpenFailure(const char* name);
// Calls visit with every name FileOpen could open near name: the files of
// name's folder on disk (with that folder in front) and the archive's members.
void FileEachName(const char* name, void (*visit)(void* context, const char* name), void* context);
int FileClose(FileHandle* handle);
int FileGetc(FileHandle* handle);  // 0..255; at the end -1 (disk) or 0 (member)
int FileRead(void* buffer, int itemSize, int itemCount, FileHandle* handle);
int FileWrite(const void* buffer, int itemSize, int itemCount, FileHandle* handle);
int FilePutc(int c, FileHandle* handle);
void FileSeek(FileHandle* handle, int32_t offset, int origin);  // origin 0 start, 1 current, 2 end
int32_t FileTell(FileHandle* handle);
int FileEof(FileHandle* handle);
void SkipLine(FileHandle* handle);
// Reads everything from the current position to the end into one new
// pmalloc block; null when there is nothing to read or the read fails.
unsigned char* FileReadAll(FileHandle* handle, int32_t* length);
void SkipPast(const char* text, FileHandle* handle);

// The file layer's process-wide state: the archive, looked for once by the
// first FileOpen and kept open for the run, and the LZRW3 work table.
struct FileLayerState {
  bool archiveLookedFor = false;
  std::FILE* archive = nullptr;  // null when there is no usable "data.vm"
  ArchiveDirectory directory{};
  Lzrw3Table lzrw3Table{};
  // Damaged members already named on standard error: each is named once.
  int32_t reportedMembers[64] = {};
  int32_t reportedCount = 0;
};

extern FileLayerState fileLayer;

// Forgets the archive (closes it) so the next FileOpen looks for "data.vm" again;
// for tests and for -C changing the current directory before start-up.
// Gives the directory back to the StackHeap unless the heap was reset first.
void FileLayerReset();

// Check mode: what is wrong with "data.vm" that the show would not say (names
// held by two records), through sink; 0 without an archive.
int CheckArchive(const ProblemSink& sink);
