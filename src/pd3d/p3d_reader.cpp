/*
 * Loads a P3D file in one pass: the file is read into memory, its 256-byte header checked, the
 * object table allocated, and a cursor passed to the reader for the file's version. Only version
 * 0x200 then goes through CheckObjectLinks, since version 1 objects are all models without a
 * parent. The result is 1 or 0, with the reason given to LoadFailure.
 */
#include <cstdio>
#include <cstring>

#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/load_support.h"
#include "pd3d/p3d_format.h"
#include "pd3d/p3d_reader.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"

// The whole file in one StackHeap block; null when it cannot be opened. An
// empty file gives a block of no bytes, which the header check refuses.
static unsigned char* ReadWholeFile(const char* fileName, int32_t* size) {
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return nullptr;
  unsigned char* data = FileReadAll(file, size);
  FileClose(file);
  // A failed read becomes a block of size 0, so the caller's null test keeps its meaning of a file
  // that did not open.
  if (!data) {
    *size = 0;
    data = static_cast<unsigned char*>(pmalloc(1));
  }
  return data;
}

static int RejectHeader(pd3d_object& set, const char* message) {
  // Clearing the header keeps a refused file's object count and other fields out of the set.
  std::memset(set.header, 0, sizeof set.header);
  SetObjectCount(set, 0);
  return LoadFailure("%s", message);
}

static void ResetHeaderExtension(pd3d_object& set) {
  SetHeaderWord(set, P3D_OFFSET_EXTENSION, P3D_EXTENSION_MARK);
  std::memset(set.header + P3D_OFFSET_EXTENSION + 4, 0, P3D_EXTENSION_BYTES);
}

static int ReadBody(pd3d_object& set, ByteCursor& in) {
  set.objects = nullptr;
  std::memset(set.header, 0, sizeof set.header);
  // A short file is copied as far as it goes over the zeroed header, so a wrong magic or version
  // is reported before the length.
  in.Bytes(set.header, in.Has(P3D_FILE_HEADER_SIZE) ? P3D_FILE_HEADER_SIZE : in.Remaining());
  if (std::memcmp(set.header, P3D_MAGIC, 4) != 0) return RejectHeader(set, "- no P3D-File!\n");
  const uint32_t version = HeaderWord(set, P3D_OFFSET_VERSION);
  if (version != P3D_VERSION_1 && version != P3D_VERSION_2)
    return RejectHeader(set, "- p3d-version not supported!\n");
  if (in.position < P3D_FILE_HEADER_SIZE) return LoadFailure("- file too short!\n");
  if (version == P3D_VERSION_1 || HeaderWord(set, P3D_OFFSET_EXTENSION) != P3D_EXTENSION_MARK)
    ResetHeaderExtension(set);
  const int32_t count = ObjectCount(set);
  // 8 bytes are the two counts of an empty version 1 mesh. This bounds the allocation below by the
  // file's size: 1000 version 2 objects need at least 36000 bytes.
  const int32_t smallest = version == P3D_VERSION_1 ? 8 : P3D_OBJECT_PREFIX_SIZE;
  if (count < 0 || !in.Has(static_cast<int64_t>(count) * smallest))
    return LoadFailure("- count out of range!\n");
  if (count > 0) {
    set.objects = static_cast<SceneObject*>(AllocZeroed(count, sizeof(SceneObject)));
    if (!set.objects) return LoadFailure("- out of mem!\n");
  }
  if (version == P3D_VERSION_1) return ReadVersion1Objects(set, in);
  if (!ReadVersion2Objects(set, in)) return 0;
  return CheckObjectLinks(set);
}

int ReadP3dFile(pd3d_object* set, const char* fileName) {
  pd3dState.loadProblem[0] = '\0';
  pd3dState.reportedCount = 0;
  int32_t size = 0;
  unsigned char* data = ReadWholeFile(fileName, &size);
  if (!data) return LoadFailure("- file %s!\n", FileOpenFailure(fileName));
  ByteCursor in{data, size, 0};
  const int result = ReadBody(*set, in);
  // The buffer goes on success and failure alike, so nothing in the set may point into it.
  pfree(data);
  return result;
}
