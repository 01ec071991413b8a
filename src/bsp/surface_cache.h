#pragma once
// The surface cache: one 5,000,000-byte block cut by a block allocator with a
// moving insertion point (the rover). Descriptors form one circular list over
// the whole area; next goes to the block just below in memory, from offset 0
// to the highest block. Insertions cut from the top end of the rover's free
// block; when it is too small the block below it is thrown out (its owner
// slot cleared) and the insertion retried. The block at offset 0 stays free.
//
// pmem is the permanent store: a bump allocator that lives as long as the map.

#include <cstdint>

constexpr int32_t SURFACE_CACHE_SIZE = 5000000;
constexpr int32_t SURFACE_CACHE_DESCRIPTORS = 5000;
constexpr int32_t PMEM_SIZE = 100000;
constexpr int32_t SURFACE_MAX_SIDE = 4096;  // the largest side Pow2Size takes

// One face surface at one mip level: a block of (h + 2) x W texels. pixels
// points at image row 0, block row 1 (block rows 0 and h + 1 repeat the first
// and last image rows), and is the owner slot of the block: the cache clears
// it when it throws the block out.
struct TexCache {
  int32_t W, H;  // surface size rounded up to powers of two
  uint32_t* pixels;
  int32_t descriptor;
  int32_t h;  // image rows
};

struct CacheDescriptor {
  int32_t used;
  int32_t offset;  // bytes from base
  int32_t length;
  CacheDescriptor* next;
  CacheDescriptor* prev;
  uint32_t** owner;  // the slot holding the block's address, or null
};

struct SurfaceCache {
  CacheDescriptor descriptors[SURFACE_CACHE_DESCRIPTORS];
  int32_t count = 0;
  CacheDescriptor* rover = nullptr;
  unsigned char* base = nullptr;
  int32_t size = 0;
  int32_t evictions = 0;  // blocks thrown out to make room (for the bench)
};

struct Pmem {
  unsigned char* base = nullptr;
  int32_t size = 0;
  int32_t used = 0;
};

struct InsertResult {
  void* address;  // the block, or the descriptor to throw out when full
  int32_t full;   // 1: the rover's block is too small
  CacheDescriptor* evict;
};

// 1, or 0 when the block could not be allocated.
int CacheInit(SurfaceCache& cache, int32_t size);
// Sets the cache up over size bytes the caller owns (CacheInit's block from
// the StackHeap; a test's own allocation, whose end a memory checker guards).
void CacheSetUp(SurfaceCache& cache, unsigned char* base, int32_t size);
void CacheRelease(SurfaceCache& cache);
InsertResult InsertBlock(SurfaceCache& cache, uint32_t** owner, int32_t length);
CacheDescriptor* CacheFree(SurfaceCache& cache, CacheDescriptor* d);
// Inserts a block for the record, throwing out blocks until it fits; null after
// an engine exception.
void* CacheInsert(SurfaceCache& cache, int32_t length, TexCache& record);

int PmemInit(Pmem& pmem, int32_t size);
void PmemRelease(Pmem& pmem);
unsigned char* PmemAlloc(Pmem& pmem, int32_t n);

// Smallest power of two >= n, 2 ... 4096; 0 after an engine exception.
int32_t Pow2Size(int32_t n);
