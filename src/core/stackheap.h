#pragma once
// The StackHeap: the show's own block allocator over one fixed 20,000,000-byte
// area, so that the show never asks the system for memory while it runs and
// can report its high-water mark and every block never given back.
//
// First fit in table order over an unordered table of at most 4096 pieces that
// together cover the area; each block carries 16 bytes of overhead and is
// rounded up to 8 bytes. Every failure goes through the StackHeap exception
// ("Stackheap exception: [%s]\nn_elements = %i") to FatalExit.

#include <cstdint>

constexpr int32_t STACK_HEAP_SIZE = 20000000;

// Whether this build marks the heap's free space and each block's slack for
// AddressSanitizer (an access there is reported like one past a malloc'd block).
#if defined(__SANITIZE_ADDRESS__)
#define STACK_HEAP_POISONED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STACK_HEAP_POISONED 1
#endif
#endif
#ifndef STACK_HEAP_POISONED
#define STACK_HEAP_POISONED 0
#endif
constexpr int32_t STACK_HEAP_MAX_ELEMENTS = 4096;

struct StackHeapElement {
  int32_t offset;  // from the start of the area
  int32_t size;    // bytes
  int32_t used;    // 0 free, 1 allocated
};

struct StackHeap {
  alignas(16) unsigned char area[STACK_HEAP_SIZE];
  int32_t heapSize = -1;  // -1 until initialised
  int32_t skip = 0;       // bytes skipped so the first block is 8-byte aligned
  int32_t n_elements = 0;
  int32_t maxFill = 0;  // highest offset + size ever handed out
  // Sanitizer builds: the end of the part of the area that blocks may have
  // unpoisoned since it was last poisoned (-1: never poisoned). A reset keeps
  // it, so a fresh start poisons only that part again, not all 20 MB.
  int32_t unpoisonedEnd = -1;
  StackHeapElement elements[STACK_HEAP_MAX_ELEMENTS];
};

// The process's one heap (static storage, not the run-time library's heap).
extern StackHeap stackHeap;

// Back to "not initialised", so tests start from a clean heap.
void StackHeapReset();

// 1; the first call sets the heap up and writes "+ 20 MB heap allocated."
// unless quiet (the authoring tools keep their standard output for themselves).
int StackHeapInit(int32_t size, bool quiet = false);

void* pmalloc(int32_t size);
void pfree(void* pointer);
void* prealloc(void* pointer, int32_t size);

// Removes one table entry by swapping the last entry into its slot.
void DelEl(int32_t index);

// Writes the end report to standard output; returns 1.
int StackHeapClose();

// Number of entries currently allocated (the count the end report gives).
int32_t StackHeapUsedCount();
// Bytes in the entries currently allocated.
int64_t StackHeapUsedBytes();
