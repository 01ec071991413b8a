#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/escape.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "pd3d/p3d_format.h"
#include "pd3d/p3d_reader.h"
#include "pd3d/pd3d.h"
#include "pd3d/pd3d_state.h"

void* AllocZeroed(int64_t count, int32_t size) {
  const int64_t bytes = count * size;
  if (count <= 0 || bytes > STACK_HEAP_SIZE) return nullptr;
  void* block = pmalloc(static_cast<int32_t>(bytes));
  if (block) std::memset(block, 0, static_cast<size_t>(bytes));
  return block;
}

int LoadFailure(const char* format, ...) {
  char message[sizeof pd3dState.loadProblem];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (!pd3dState.quietLoads) {
    ConsoleEndLine();
    char shown[4 * sizeof message];
    EscapeUnprintable(message, shown, sizeof shown, /*keepLineEnds=*/true);
    std::printf("%s", shown);
  }
  const char* text = std::strncmp(message, "- ", 2) == 0 ? message + 2 : message;
  std::snprintf(pd3dState.loadProblem, sizeof pd3dState.loadProblem, "%s", text);
  const size_t length = std::strlen(pd3dState.loadProblem);
  if (length > 0 && pd3dState.loadProblem[length - 1] == '\n') pd3dState.loadProblem[length - 1] = '\0';
  return 0;
}

// The whole file in one StackHeap block; null when it cannot be opened. An
// empty file gives a block of no bytes, which the header check refuses.
static unsigned char* ReadWholeFile(const char* fileName, int32_t* size) {
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return nullptr;
  unsigned char* data = FileReadAll(file, size);
  FileClose(file);
  if (!data) {
    *size = 0;
    data = static_cast<unsigned char*>(pmalloc(1));
  }
  return data;
}

static int RejectHeader(pd3d_object& set, const char* message) {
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
  in.Bytes(set.header, in.Has(P3D_FILE_HEADER_SIZE) ? P3D_FILE_HEADER_SIZE : in.Remaining());
  if (std::memcmp(set.header, P3D_MAGIC, 4) != 0) return RejectHeader(set, "- no P3D-File!\n");
  const uint32_t version = HeaderWord(set, P3D_OFFSET_VERSION);
  if (version != P3D_VERSION_1 && version != P3D_VERSION_2)
    return RejectHeader(set, "- p3d-version not supported!\n");
  if (in.position < P3D_FILE_HEADER_SIZE) return LoadFailure("- file too short!\n");
  if (version == P3D_VERSION_1 || HeaderWord(set, P3D_OFFSET_EXTENSION) != P3D_EXTENSION_MARK)
    ResetHeaderExtension(set);
  const int32_t count = ObjectCount(set);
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
  if (!data) return LoadFailure("- file not found!\n");
  ByteCursor in{data, size, 0};
  const int result = ReadBody(*set, in);
  pfree(data);
  return result;
}
