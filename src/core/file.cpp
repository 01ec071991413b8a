/*
 * Gives disk files and archive members one handle type, so that callers read both through the same
 * calls. A disk handle passes each call on to its own stdio stream; a member handle works on an
 * unpacked copy in memory with its own position, so open members do not disturb each other. The
 * archive stream, its directory and the unpacking table are shared in fileLayer and set up on
 * first use. Handles and member contents are heap blocks that FileClose gives back.
 */
#include "core/file.h"

#include <cstring>
#include <filesystem>
#include <string>

#include "core/escape.h"
#include "core/stackheap.h"

FileLayerState fileLayer;

namespace {

void OpenArchiveOnce() {
  FileLayerState& f = fileLayer;
  if (f.archiveLookedFor) return;
  // Set before the attempt, so a missing or unreadable archive is not tried again at every open;
  // FileLayerReset clears it.
  f.archiveLookedFor = true;
  f.archive = std::fopen(ARCHIVE_FILE_NAME, "rb");
  if (!f.archive) return;
  // An archive that cannot be read is treated as absent; say why, as the
  // show's own messages would only tell of files not found.
  if (const char* why = ArchiveReadDirectory(f.archive, &f.directory)) {
    std::fprintf(stderr, "velmora: %s: %s; reading disk files only\n", ARCHIVE_FILE_NAME, why);
    std::fclose(f.archive);
    f.archive = nullptr;
  }
}

// The name must have at most FILE_NAME_MAX characters, which FileOpen checks: strncpy then leaves
// the last byte of the cleared field as the terminator. On null the stream stays the caller's to
// close.
FileHandle* NewHandle(int32_t kind, std::FILE* stream, const char* name) {
  auto* h = static_cast<FileHandle*>(pmalloc(static_cast<int32_t>(sizeof(FileHandle))));
  if (!h) return nullptr;
  std::memset(h, 0, sizeof *h);
  h->kind = kind;
  h->stream = stream;
  std::strncpy(h->name, name, FILE_NAME_MAX);
  return h;
}

// True the first time a damaged member is met (the show may open it often:
// a texture's names, a check and then the load).
bool FirstReport(int32_t member) {
  FileLayerState& f = fileLayer;
  for (int32_t i = 0; i < f.reportedCount; ++i)
    if (f.reportedMembers[i] == member) return false;
  if (f.reportedCount < static_cast<int32_t>(sizeof f.reportedMembers / sizeof f.reportedMembers[0]))
    f.reportedMembers[f.reportedCount++] = member;
  return true;
}

FileHandle* OpenMember(const char* name, const char* mode) {
  FileLayerState& f = fileLayer;
  if (!f.archive) return nullptr;
  const int32_t index = ArchiveFind(f.directory, name);
  // Members can only be read, so any mode but "rb" (in either case) finds nothing here.
  if (index < 0 || !NamesEqualCaseBlind(mode, "rb")) return nullptr;
  ArchiveRecord record;
  ArchiveRecordAt(f.directory, index, &record);
  FileHandle* h = NewHandle(FILE_KIND_MEMBER, f.archive, name);
  if (!h) return nullptr;
  const char* why = nullptr;
  unsigned char* data = ArchiveLoadMember(f.archive, f.directory, record, f.lzrw3Table, &why);
  // The reason decides, not the data pointer: an empty member loads successfully with null data.
  if (why) {
    // The caller reports the name as not loaded; this says what is wrong with the member.
    if (FirstReport(index))
      std::fprintf(stderr, "velmora: member '%s' of %s: %s\n", Escaped(record.name).text, ARCHIVE_FILE_NAME,
                   why);
    pfree(h);
    return nullptr;
  }
  h->archiveOffset = record.offset;
  h->data = data;
  h->length = record.unpackedSize;
  return h;
}

// The next byte, or -1 at the end for both kinds of file.
int NextChar(FileHandle* h) {
  if (h->kind == FILE_KIND_MEMBER) return h->position < h->length ? h->data[h->position++] : -1;
  return std::fgetc(h->stream);
}

// Whether p is still an allocated block of the heap (a test may have reset the
// heap before the file layer).
bool IsLiveHeapBlock(const void* p) {
  if (stackHeap.heapSize == -1) return false;
  for (int32_t i = 0; i < stackHeap.n_elements; ++i)
    if (stackHeap.elements[i].used && stackHeap.area + stackHeap.elements[i].offset == p) return true;
  return false;
}

}  // namespace

void FileLayerReset() {
  FileLayerState& f = fileLayer;
  if (f.archive) std::fclose(f.archive);
  // After a heap reset the records pointer is stale and its block no longer exists, so it is only
  // forgotten, not freed.
  if (IsLiveHeapBlock(f.directory.records)) ArchiveFreeDirectory(&f.directory);
  f = FileLayerState{};
}

int CheckArchive(const ProblemSink& sink) {
  OpenArchiveOnce();
  return fileLayer.archive ? CheckArchiveNames(fileLayer.directory, sink) : 0;
}

namespace {

// Kept outside FileLayerState, so FileLayerReset leaves the observer installed.
FileOpenObserver fileOpenObserver = nullptr;

}  // namespace

FileOpenObserver SetFileOpenObserver(FileOpenObserver observer) {
  const FileOpenObserver previous = fileOpenObserver;
  fileOpenObserver = observer;
  return previous;
}

FileHandle* FileOpen(const char* name, const char* mode) {
  OpenArchiveOnce();
  // The limit holds for disk files too, since the handle stores the name; a name refused here is
  // not told to the observer.
  if (!name || !mode || std::strlen(name) > static_cast<size_t>(FILE_NAME_MAX)) return nullptr;
  // A disk file hides a member of the same name, and once it has opened the archive is not
  // consulted, even if no handle can be allocated.
  if (std::FILE* stream = std::fopen(name, mode)) {
    FileHandle* h = NewHandle(FILE_KIND_DISK, stream, name);
    if (!h) std::fclose(stream);
    if (h && fileOpenObserver) fileOpenObserver(name);
    return h;
  }
  FileHandle* h = OpenMember(name, mode);
  // A file not found is told too: the author may be about to make it.
  if (fileOpenObserver) fileOpenObserver(h ? ARCHIVE_FILE_NAME : name);
  return h;
}

static_assert(FILE_NAME_MAX == 55, "the failure text names the limit");

const char* FileOpenFailure(const char* name) {
  return name && std::strlen(name) > static_cast<size_t>(FILE_NAME_MAX) ? "name longer than 55 characters"
                                                                        : "not found";
}

// The names passed to visit live only during that call, so a visitor must copy what it keeps. For
// "maps/a.bmp" the disk names look like "maps/b.bmp"; for plain "a.bmp" the current directory is
// listed without a "./" in front. A folder that cannot be listed is passed over quietly and the
// members still follow.
void FileEachName(const char* name, void (*visit)(void* context, const char* name), void* context) {
  OpenArchiveOnce();
  const std::string folder = std::filesystem::path(name ? name : "").parent_path().string();
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
       it.increment(error)) {
    const std::string file =
        (folder.empty() ? std::filesystem::path() : std::filesystem::path(folder)) / it->path().filename();
    visit(context, file.c_str());
  }
  const FileLayerState& f = fileLayer;
  if (!f.archive) return;
  for (int32_t i = 0; i < f.directory.header.memberCount; ++i) {
    ArchiveRecord record;
    ArchiveRecordAt(f.directory, i, &record);
    visit(context, record.name);
  }
}

// A member's stream is the shared archive and stays open. The result is fclose's for a disk file
// and 1 for a member.
int FileClose(FileHandle* h) {
  int result = 1;
  if (h->kind == FILE_KIND_DISK)
    result = std::fclose(h->stream);
  else if (h->data)
    pfree(h->data);
  pfree(h);
  return result;
}

int FileGetc(FileHandle* h) {
  if (h->kind == FILE_KIND_DISK) return std::fgetc(h->stream);
  return h->position < h->length ? h->data[h->position++] : 0;
}

int FileRead(void* buffer, int itemSize, int itemCount, FileHandle* h) {
  if (itemSize <= 0 || itemCount <= 0) return 0;
  if (h->kind == FILE_KIND_DISK)
    return static_cast<int>(
        std::fread(buffer, static_cast<size_t>(itemSize), static_cast<size_t>(itemCount), h->stream));
  if (h->position >= h->length) return 0;
  // Widened to 64 bits so the product cannot overflow. A last partial item is copied and passed
  // over but not counted: with 10 bytes left, three items of 4 copy 10 bytes and return 2.
  int64_t count = static_cast<int64_t>(itemSize) * itemCount;
  if (count > h->length - h->position) count = h->length - h->position;
  std::memcpy(buffer, h->data + h->position, static_cast<size_t>(count));
  h->position += static_cast<int32_t>(count);
  return static_cast<int>(count / itemSize);
}

int FileWrite(const void* buffer, int itemSize, int itemCount, FileHandle* h) {
  if (h->kind != FILE_KIND_DISK || itemSize <= 0 || itemCount <= 0) return 0;
  return static_cast<int>(
      std::fwrite(buffer, static_cast<size_t>(itemSize), static_cast<size_t>(itemCount), h->stream));
}

int FilePutc(int c, FileHandle* h) {
  if (h->kind != FILE_KIND_DISK) return 0;
  return std::fputc(c, h->stream);
}

// In a member, seeks from the start or the current position stop at the last byte, and only origin
// 2 reaches the end itself. With length 100, offset 100 from the start gives 99, while offset 0
// from the end gives 100.
void FileSeek(FileHandle* h, int32_t offset, int origin) {
  if (origin < 0 || origin > 2) return;
  if (h->kind == FILE_KIND_DISK) {
    static constexpr int WHENCE[3] = {SEEK_SET, SEEK_CUR, SEEK_END};
    std::fseek(h->stream, offset, WHENCE[origin]);
    return;
  }
  const int64_t base = origin == 0 ? 0 : origin == 1 ? h->position : h->length;
  int64_t target = base + offset;
  if (target < 0) target = 0;
  if (origin != 2 && target >= h->length) target = h->length - 1;
  if (origin == 2 && target > h->length) target = h->length;
  // An empty member has no last byte to stop at: stay at 0.
  if (target < 0) target = 0;
  h->position = static_cast<int32_t>(target);
}

int32_t FileTell(FileHandle* h) {
  if (h->kind == FILE_KIND_DISK) return static_cast<int32_t>(std::ftell(h->stream));
  return h->position;
}

// A disk file reports its end only after a read has run into it; a member does so as soon as its
// position reaches the length.
int FileEof(FileHandle* h) {
  if (h->kind == FILE_KIND_DISK) return std::feof(h->stream);
  return h->position >= h->length ? 1 : 0;
}

// Measures the rest by seeking to the end and back, so the file must be seekable. The caller frees
// the block, which has no terminating zero; *length stays 0 whenever null is returned.
unsigned char* FileReadAll(FileHandle* h, int32_t* length) {
  const int32_t start = FileTell(h);
  FileSeek(h, 0, 2);
  const int32_t end = FileTell(h);
  *length = 0;
  // Already at the end: stay there (a member cannot seek back to its length from the start).
  if (end == start) return nullptr;
  FileSeek(h, start, 0);
  // A failed ftell shows up as a negative start.
  if (start < 0 || end < start) return nullptr;
  const int32_t count = end - start;
  auto* bytes = static_cast<unsigned char*>(pmalloc(count));
  if (!bytes) return nullptr;
  if (FileRead(bytes, 1, count, h) != count) {
    pfree(bytes);
    return nullptr;
  }
  *length = count;
  return bytes;
}

// Stops after the first line feed or carriage return, so of a CR LF pair only the CR is consumed.
void SkipLine(FileHandle* h) {
  for (;;) {
    const int c = NextChar(h);
    if (c < 0 || c == 10 || c == 13) return;
  }
}

void SkipPast(const char* text, FileHandle* h) {
  const int32_t n = static_cast<int32_t>(std::strlen(text));
  int32_t matched = 0;
  while (matched < n) {
    const int c = NextChar(h);
    if (c < 0) return;
    // Compared as unsigned, because NextChar gives 0..255 while a plain char may be negative.
    if (c == static_cast<unsigned char>(text[matched])) {
      ++matched;
    } else if (matched > 0) {
      // Goes back to the byte after the one where the failed match began, so overlapping starts
      // are not missed. Looking for "aab" in "aaab", the mismatch comes at position 3 with two
      // matched; reading resumes at 1 and the match ends at 4.
      FileSeek(h, -matched, 1);
      matched = 0;
    }
  }
}
