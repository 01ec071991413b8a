/*
 * Hands out blocks for built surfaces from one fixed area, throwing out blocks when room runs
 * short, and keeps a second store that gives its space back only all at once. CacheInsert drives
 * the cache: it tries InsertBlock and, while that reports full, passes the block it names to
 * CacheFree and tries again. CacheFree leaves the rover on the space it freed, so the next try
 * cuts there. CacheInit or CacheSetUp must run first.
 */
#include "bsp/surface_cache.h"

#include <cstring>

#include "core/engine_exception.h"
#include "core/stackheap.h"

int CacheInit(SurfaceCache& cache, int32_t size) {
  unsigned char* base = static_cast<unsigned char*>(pmalloc(size));
  if (!base) return 0;
  CacheSetUp(cache, base, size);
  return 1;
}

void CacheSetUp(SurfaceCache& cache, unsigned char* base, int32_t size) {
  cache.base = base;
  std::memset(cache.base, 0, static_cast<size_t>(size));
  cache.size = size;
  CacheDescriptor& all = cache.descriptors[0];
  all = CacheDescriptor{0, 0, size, &all, &all, nullptr};
  cache.count = 1;
  cache.rover = &all;
  cache.evictions = 0;
}

void CacheRelease(SurfaceCache& cache) {
  if (cache.base) pfree(cache.base);
  cache.base = nullptr;
  cache.size = 0;
  cache.count = 0;
  cache.rover = nullptr;
}

InsertResult InsertBlock(SurfaceCache& cache, uint32_t** owner, int32_t length) {
  CacheDescriptor* rover = cache.rover;
  if (rover->used) {
    EngineExceptionf("cache-el at pos is not free!");
    return {nullptr, 0, nullptr};
  }
  if (length <= 0) {
    EngineExceptionf("len = 0!");
    return {nullptr, 0, nullptr};
  }
  // A full area, or a full descriptor table (maps of many small faces reach
  // it): the block below the rover is thrown out and the insertion retried.
  if (rover->length <= length || cache.count + 1 >= SURFACE_CACHE_DESCRIPTORS)
    return {nullptr, 1, rover->next};
  // The remainder keeps its offset and the new block takes the top: in a fresh area of 1000 bytes,
  // two inserts of 300 land at 700 and 400. An exact fit counts as full above, so the remainder
  // never drops to zero.
  rover->length -= length;
  CacheDescriptor& d = cache.descriptors[cache.count];
  d = CacheDescriptor{1, rover->offset + rover->length, length, rover, rover->prev, owner};
  rover->prev->next = &d;
  rover->prev = &d;
  if (d.offset < 0 || d.length < 0 || static_cast<int64_t>(d.offset) + d.length > cache.size) {
    EngineExceptionf("Corrupt cache-element!!");
    return {nullptr, 0, nullptr};
  }
  ++cache.count;
  return {cache.base + d.offset, 0, nullptr};
}

// Drops an unlinked descriptor: the last one in the table moves into its place.
static void DropDescriptor(SurfaceCache& cache, CacheDescriptor* gone, CacheDescriptor*& kept) {
  // Live descriptors fill entries 0 to count - 1 without gaps, which is why InsertBlock can take
  // entry count as free. Pointers to a moved entry must follow it, including the caller's own
  // through kept.
  --cache.count;
  CacheDescriptor* last = &cache.descriptors[cache.count];
  if (gone == last) return;
  *gone = *last;
  // A block alone in the list links to itself: to its new place, then.
  if (gone->next == last) gone->next = gone;
  if (gone->prev == last) gone->prev = gone;
  gone->next->prev = gone;
  gone->prev->next = gone;
  if (cache.rover == last) cache.rover = gone;
  if (kept == last) kept = gone;
}

CacheDescriptor* CacheFree(SurfaceCache& cache, CacheDescriptor* d) {
  if (!d->used) {
    EngineExceptionf("Block freed twice! (or cache full)");
    return nullptr;
  }
  if (d->owner) *d->owner = nullptr;
  d->owner = nullptr;
  d->used = 0;
  cache.rover = d;
  CacheDescriptor* below = d->next;
  if (below != d && !below->used) {
    d->offset = below->offset;
    d->length += below->length;
    d->next = below->next;
    below->next->prev = d;
    DropDescriptor(cache, below, d);
  }
  // The list is circular, so the block above the highest one is the block at offset 0, which does
  // not adjoin it in memory and must not be merged.
  CacheDescriptor* above = d->prev;
  if (above != d && !above->used && above->offset != 0) {
    d->length += above->length;
    d->prev = above->prev;
    above->prev->next = d;
    DropDescriptor(cache, above, d);
  }
  cache.rover = d;
  return d;
}

void* CacheInsert(SurfaceCache& cache, int32_t length, TexCache& record) {
  for (;;) {
    const InsertResult r = InsertBlock(cache, &record.pixels, length);
    if (!r.full) {
      if (!r.address) {
        EngineExceptionf("InsertBlock returned a dead pointer!");
        return nullptr;
      }
      record.descriptor = cache.count - 1;
      return r.address;
    }
    ++cache.evictions;
    // A length the whole area cannot hold ends here: once one free block is left, it is its own
    // neighbour, and CacheFree refuses it.
    if (!CacheFree(cache, r.evict)) return nullptr;
  }
}

int PmemInit(Pmem& pmem, int32_t size) {
  pmem.base = static_cast<unsigned char*>(pmalloc(size));
  if (!pmem.base) return 0;
  pmem.size = size;
  pmem.used = 0;
  return 1;
}

void PmemRelease(Pmem& pmem) {
  if (pmem.base) pfree(pmem.base);
  pmem = Pmem{};
}

unsigned char* PmemAlloc(Pmem& pmem, int32_t n) {
  // The sum is taken in 64 bits so it cannot wrap. A request that would fill the store exactly is
  // refused too: with 60 of 100 used, 39 fits and 40 does not.
  if (pmem.used + static_cast<int64_t>(n) >= pmem.size) {
    EngineExceptionf("Out of pmem! (%i bytes needed)", n);
    return nullptr;
  }
  unsigned char* block = pmem.base + pmem.used;
  pmem.used += n;
  return block;
}

int32_t Pow2Size(int32_t n) {
  if (n > SURFACE_MAX_SIDE) {
    EngineExceptionf("Too big texture: %i", n);
    return 0;
  }
  if (n < 2) {
    EngineExceptionf("Too little texture!");
    return 0;
  }
  // For 5 this steps 2, 4, 8; a power of two comes back unchanged.
  int32_t size = 2;
  while (size < n) size <<= 1;
  return size;
}
