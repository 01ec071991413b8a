#pragma once
// What the resource registries share: named slots with an in-use flag, the
// first free slot below the count reused before the count grows, and the
// removal of a resource's elements from every universe before it is killed.
// A slot type has `inUse` and `name`.

#include <cstdint>
#include <cstring>

// The first slot in use whose name equals name exactly, or -1.
template <typename Slot, int32_t N>
int32_t FindRegistrySlot(const Slot (&slots)[N], int32_t count, const char* name) {
  for (int32_t i = 0; i < count && i < N; ++i)
    if (slots[i].inUse && std::strcmp(slots[i].name, name) == 0) return i;
  return -1;
}

// A free slot (count grows when none below it is free), or -1 when all N are used.
template <typename Slot, int32_t N>
int32_t TakeRegistrySlot(const Slot (&slots)[N], int32_t& count) {
  for (int32_t i = 0; i < count; ++i)
    if (!slots[i].inUse) return i;
  if (count >= N) return -1;
  return count++;
}

// Removes from every universe the elements of this kind whose record names
// the registry slot (slotOf gives an element record's slot), so that a
// killed resource is never stepped or drawn.
void KillElementsOfSlot(int32_t kind, int32_t slot, int32_t (*slotOf)(const void* data));
