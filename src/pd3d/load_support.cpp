// What every loader of the 3D engine shares: zeroed blocks and the failure report.
#include "pd3d/load_support.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/escape.h"
#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"

void* AllocZeroed(int64_t count, int32_t size) {
  const int64_t bytes = count * size;
  // The product is formed in 64 bits and checked here, before it is narrowed to the 32-bit size
  // pmalloc takes.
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
    // Leaves room for four characters per message byte, since escaping lengthens the text.
    char shown[4 * sizeof message];
    EscapeUnprintable(message, shown, sizeof shown, /*keepLineEnds=*/true);
    std::printf("%s", shown);
  }
  // The kept reason loses the list mark and the line end, so that it can stand inside another
  // sentence: "- bad face\n" is stored as "bad face". This happens for quiet loads too.
  const char* text = std::strncmp(message, "- ", 2) == 0 ? message + 2 : message;
  std::snprintf(pd3dState.loadProblem, sizeof pd3dState.loadProblem, "%s", text);
  const size_t length = std::strlen(pd3dState.loadProblem);
  if (length > 0 && pd3dState.loadProblem[length - 1] == '\n') pd3dState.loadProblem[length - 1] = '\0';
  return 0;
}
