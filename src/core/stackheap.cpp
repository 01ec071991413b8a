#include "core/stackheap.h"

#include <cstdio>
#include <cstring>

#include "core/fatal.h"

#if STACK_HEAP_POISONED
#include <sanitizer/asan_interface.h>
#endif

StackHeap stackHeap;

namespace {

void StackHeapException(const char* message) {
  char text[256];
  std::snprintf(text, sizeof text, "Stackheap exception: [%s]\nn_elements = %i", message,
                stackHeap.n_elements);
  FatalExit(text);
}

unsigned char* AreaStart() { return stackHeap.area + stackHeap.skip; }

unsigned char* BlockAddress(const StackHeapElement& e) { return stackHeap.area + e.offset; }

// Under AddressSanitizer the free space and each block's slack (the bytes past
// the requested size) are marked unaddressable, so a read or write past a block
// into its neighbour is reported although it stays inside the area. Blocks start
// 8-byte aligned, so unpoisoning the requested bytes is exact to the byte.
void Poison(const void* p, size_t size) {
#if STACK_HEAP_POISONED
  ASAN_POISON_MEMORY_REGION(p, size);
#else
  (void)p, (void)size;
#endif
}

void Unpoison(const void* p, size_t size) {
#if STACK_HEAP_POISONED
  ASAN_UNPOISON_MEMORY_REGION(p, size);
#else
  (void)p, (void)size;
#endif
}

}  // namespace

void StackHeapReset() {
  // -1 is what lets the next StackHeapInit or pmalloc set the heap up again.
  stackHeap.heapSize = -1;
  stackHeap.skip = 0;
  stackHeap.n_elements = 0;
  stackHeap.maxFill = 0;
}

int StackHeapInit(int32_t size, bool quiet) {
  StackHeap& h = stackHeap;
  if (h.heapSize != -1) return 1;
  h.n_elements = 1;
  h.maxFill = 0;
  if (size != STACK_HEAP_SIZE) StackHeapException("Please define stack-size as STACK_HEAP_SIZE!");
  auto address = reinterpret_cast<uintptr_t>(h.area);
  h.skip = static_cast<int32_t>((8 - address % 8) % 8);
  h.heapSize = STACK_HEAP_SIZE - h.skip;
  h.elements[0] = {h.skip, h.heapSize, 0};
  const int32_t end = h.unpoisonedEnd < 0 ? STACK_HEAP_SIZE : h.unpoisonedEnd;
  if (end > h.skip) Poison(AreaStart(), static_cast<size_t>(end - h.skip));
  h.unpoisonedEnd = h.skip;
  if (quiet) return 1;
  std::printf("+ %i MB heap allocated.\n", size / 1000000);
  if (h.skip != 0) std::printf("o stack realigned to %i bytes.\n", 8);
  return 1;
}

void* pmalloc(int32_t size) {
  StackHeap& h = stackHeap;
  if (h.heapSize == -1) StackHeapInit(STACK_HEAP_SIZE);
  if (size <= 0) return nullptr;
  if (size > STACK_HEAP_SIZE) {  // rounded in 64 bits: nothing this large fits, and int32 would wrap
    char text[96];
    const long long rounded = (static_cast<long long>(size) + 16 + 7) & ~7LL;
    std::snprintf(text, sizeof text, "stackheap full! (%lld bytes needed, filled up to %i)", rounded,
                  h.maxFill);
    StackHeapException(text);
    return nullptr;
  }
  const int32_t block = (size + 16 + 7) & ~7;
  for (int32_t i = 0; i < h.n_elements; ++i) {
    StackHeapElement& e = h.elements[i];
    if (e.used != 0 || e.size < block) continue;
    if (e.size > block) {
      if (h.n_elements == STACK_HEAP_MAX_ELEMENTS) {
        StackHeapException("too many elements in stackheap!");
        return nullptr;
      }
      h.elements[h.n_elements] = {e.offset + block, e.size - block, 0};
      ++h.n_elements;
      e.size = block;
    }
    e.used = 1;
    if (e.offset + block > h.maxFill) h.maxFill = e.offset + block;
    Unpoison(BlockAddress(e), static_cast<size_t>(size));
    if (e.offset + block > h.unpoisonedEnd) h.unpoisonedEnd = e.offset + block;
    return BlockAddress(e);
  }
  char text[96];
  std::snprintf(text, sizeof text, "stackheap full! (%i bytes needed, filled up to %i)", block, h.maxFill);
  StackHeapException(text);
  return nullptr;
}

void DelEl(int32_t index) {
  StackHeap& h = stackHeap;
  if (h.n_elements == 1) StackHeapException("deleted last element!");
  if (index < 0 || index >= h.n_elements) {
    char text[64];
    std::snprintf(text, sizeof text, "out of range in DelEl (%i / %i)!", index, h.n_elements);
    StackHeapException(text);
    return;
  }
  --h.n_elements;
  // Order in the table carries no meaning for coverage, so filling the gap from the end is enough.
  if (index != h.n_elements) h.elements[index] = h.elements[h.n_elements];
}

void pfree(void* pointer) {
  StackHeap& h = stackHeap;
  auto* p = static_cast<unsigned char*>(pointer);
  if (h.heapSize == -1 || p < AreaStart() || p > AreaStart() + h.heapSize - 1)
    StackHeapException("Element to free not pmalloc'd!");
  int32_t i = 0;
  while (i < h.n_elements && BlockAddress(h.elements[i]) != p) ++i;
  if (i == h.n_elements) {
    StackHeapException("Element to free not found!");
    return;
  }
  if (h.elements[i].used == 0) StackHeapException("Element free'd twice!");
  h.elements[i].used = 0;
  Poison(p, static_cast<size_t>(h.elements[i].size));

  // Merge with the free block that ends where this one starts.
  int32_t before = -1;
  for (int32_t j = 0; j < h.n_elements; ++j)
    if (h.elements[j].used == 0 && h.elements[j].offset + h.elements[j].size == h.elements[i].offset)
      before = j;
  if (before >= 0) {
    h.elements[i].offset = h.elements[before].offset;
    h.elements[i].size += h.elements[before].size;
    // DelEl moves the last entry into the hole; follow this entry if it is the one moved.
    if (i == h.n_elements - 1) i = before;
    DelEl(before);
  }
  // Merge with the free block that starts where this one ends.
  int32_t after = -1;
  for (int32_t j = 0; j < h.n_elements; ++j)
    if (h.elements[j].used == 0 && h.elements[j].offset == h.elements[i].offset + h.elements[i].size)
      after = j;
  if (after >= 0) {
    h.elements[i].size += h.elements[after].size;
    DelEl(after);
  }
}

void* prealloc(void* pointer, int32_t size) {
  StackHeap& h = stackHeap;
  void* fresh = pmalloc(size);
  if (!fresh) return nullptr;
  auto* p = static_cast<unsigned char*>(pointer);
  int32_t oldIndex = -1, newIndex = -1;
  for (int32_t i = 0; i < h.n_elements; ++i) {
    if (h.elements[i].used == 0) continue;
    if (BlockAddress(h.elements[i]) == p) oldIndex = i;
    if (BlockAddress(h.elements[i]) == fresh) newIndex = i;
  }
  if (oldIndex < 0) {
    StackHeapException("Element to realloc not found!");
    pfree(fresh);
    return nullptr;
  }
  int32_t count = h.elements[oldIndex].size;
  if (h.elements[newIndex].size < count) count = h.elements[newIndex].size;
  // The copy takes whole blocks, slack included: let it through, then mark the
  // new block's slack again (the old block is poisoned as it is freed).
  Unpoison(p, static_cast<size_t>(count));
  Unpoison(fresh, static_cast<size_t>(count));
  std::memcpy(fresh, p, static_cast<size_t>(count));
  Poison(static_cast<unsigned char*>(fresh) + size, static_cast<size_t>(h.elements[newIndex].size - size));
  pfree(pointer);
  return fresh;
}

int32_t StackHeapUsedCount() {
  int32_t count = 0;
  // used is 0 or 1, so the sum is the count.
  for (int32_t i = 0; i < stackHeap.n_elements; ++i) count += stackHeap.elements[i].used;
  return count;
}

int64_t StackHeapUsedBytes() {
  int64_t bytes = 0;
  for (int32_t i = 0; i < stackHeap.n_elements; ++i)
    if (stackHeap.elements[i].used) bytes += stackHeap.elements[i].size;
  return bytes;
}

int StackHeapClose() {
  std::printf("+ pstack max size: %i bytes\n", stackHeap.maxFill);
  const int32_t used = StackHeapUsedCount();
  if (used > 0) std::printf("- still %i elements in stackheap!\n", used);
  std::fflush(stdout);
  return 1;
}
