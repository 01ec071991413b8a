/*
 * Keeps the texture table in pd3dState: loads read an image, check it and hand its pixel block to
 * a slot, which owns the block until FreeTexture returns it with pfree. A load gives the slot's
 * index, or 0 with the reason in textureProblem. New slots from loads start with no references;
 * users are counted with AddTextureRef and ReleaseTexture, and the last release empties the slot
 * for reuse. Index 0 also means "nothing found", so the reference counting passes over it.
 */
#include "pd3d/texture.h"
#include "core/console.h"

#include <strings.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/escape.h"
#include "core/image.h"
#include "core/stackheap.h"
#include "pd3d/pd3d_state.h"

static constexpr int WORK_NAME_SIZE = 128;

int TextureSideValid(int32_t side) {
  for (int32_t s = 4; s <= 4096; s *= 2)
    if (side == s) return 1;
  return 0;
}

static void SetSlotName(TextureSlot& slot, const char* name) {
  std::snprintf(slot.name, sizeof slot.name, "%s", name);
}

// The match is exact and case-sensitive, and loaded textures are stored without their extension. A
// miss gives 0, the same as a hit on slot 0, so callers test for > 0.
int32_t FindTexture(const char* name) {
  for (int32_t i = 0; i < pd3dState.textureCount; ++i)
    if (std::strcmp(pd3dState.textures[i].name, name) == 0) return i;
  return 0;
}

static int32_t NoTexture(const char* why) {
  std::snprintf(pd3dState.textureProblem, sizeof pd3dState.textureProblem, "%s", why);
  return 0;
}

// The lowest slot a freed texture left (no texels, no users, named "$"), or
// -1. New textures go there before the table grows, so a show that loads and
// releases its sets in a loop does not fill the table with dead slots.
static int32_t FreedSlot() {
  for (int32_t i = 1; i < pd3dState.textureCount; ++i) {
    const TextureSlot& slot = pd3dState.textures[i];
    if (!slot.pixels && slot.references == 0 && std::strcmp(slot.name, "$") == 0) return i;
  }
  return -1;
}

static bool TableHasRoom() { return pd3dState.textureCount < TEXTURE_SLOTS || FreedSlot() >= 0; }

// The slot a new texture goes into; -1 when the table is full.
static int32_t TakeSlot() {
  // A reused slot still looks freed until its caller fills it, so fill it before taking another.
  const int32_t freed = FreedSlot();
  if (freed >= 0) return freed;
  if (pd3dState.textureCount >= TEXTURE_SLOTS) return -1;
  return pd3dState.textureCount++;
}

// Stores an image read from fileName in a free slot, named after the file
// without extension. Images the fillers cannot address are refused.
static int32_t StoreLoaded(char* workName, void* pixels, int32_t width, int32_t height, int32_t texelBytes) {
  if (!TextureSideValid(width) || !TextureSideValid(height)) {
    if (!pd3dState.quietLoads) {
      ConsoleEndLine();
      std::printf("- texture '%s' is %ix%i, sides must be powers of two from 4 to 4096!\n",
                  Escaped(workName).text, width, height);
    }
    std::snprintf(pd3dState.textureProblem, sizeof pd3dState.textureProblem,
                  "%ix%i, but sides must be powers of two from 4 to 4096", width, height);
    // The block belongs to this function from the call on, so both refusals free it.
    pfree(pixels);
    return 0;
  }
  // Every dot becomes a terminator, so the name ends at the first one: "a.b.bmp" is stored as "a".
  for (char* p = workName; *p; ++p)
    if (*p == '.') *p = 0;
  const int32_t index = TakeSlot();
  if (index < 0) {
    pfree(pixels);
    return NoTexture("the texture table is full");
  }
  TextureSlot& slot = pd3dState.textures[index];
  // For a map the block holds single bytes despite the pointer type; texelBytes tells the two
  // apart.
  slot.pixels = static_cast<uint32_t*>(pixels);
  slot.width = width;
  slot.height = height;
  slot.references = 0;
  slot.texelBytes = texelBytes;
  SetSlotName(slot, workName);
  return index;
}

static void CopyWorkName(char* work, const char* name) {
  std::strncpy(work, name, WORK_NAME_SIZE - 1);
  work[WORK_NAME_SIZE - 1] = 0;
}

// Keeps in textureProblem why the read of `tried` gave no image or what it
// warned of: the first such reason of the names tried, "not found" when
// every name was missing.
static void KeepImageProblem(const char* tried, const char* asked) {
  // A real fault outranks "not found", and the first real fault stays. If "a.bmp" is missing and
  // "a.JPG" is damaged, "not found" is replaced by "a.JPG: " and the reader's reason; the prefix
  // appears when the name tried differs from the one asked for.
  const char* problem = ImageProblem();
  char* kept = pd3dState.textureProblem;
  const size_t size = sizeof pd3dState.textureProblem;
  if (!problem[0]) return;
  const bool missing = std::strcmp(problem, "not found") == 0;
  if (missing) {
    if (!kept[0]) std::snprintf(kept, size, "%s", problem);
    return;
  }
  if (kept[0] && std::strcmp(kept, "not found") != 0) return;
  if (std::strcmp(tried, asked) == 0)
    std::snprintf(kept, size, "%s", problem);
  else
    std::snprintf(kept, size, "%s: %s", tried, problem);
}

int32_t LoadTexture(const char* fileName) {
  pd3dState.textureProblem[0] = '\0';
  char work[WORK_NAME_SIZE];
  CopyWorkName(work, fileName);
  if (!TableHasRoom()) return NoTexture("the texture table is full");
  char* dot = std::strrchr(work, '.');
  if (!dot) return NoTexture("the name has no extension");
  // Points into work, so the retries below change the name in place. Both accepted extensions have
  // three letters, so copying three bytes leaves the terminator intact.
  char* extension = dot + 1;
  int32_t width = 0, height = 0;
  uint32_t* pixels = nullptr;
  if (strcasecmp(extension, "BMP") == 0)
    pixels = ReadBmp(work, &width, &height);
  else if (strcasecmp(extension, "JPG") == 0)
    pixels = ReadJpeg(work, &width, &height);
  else
    return NoTexture("not a BMP or JPG name");
  KeepImageProblem(work, fileName);
  // The retries use upper-case extensions: "a.jpg" is tried as itself, then as "a.BMP", then as
  // "a.JPG".
  if (!pixels) {
    std::memcpy(extension, "BMP", 3);
    pixels = ReadBmp(work, &width, &height);
    KeepImageProblem(work, fileName);
  }
  if (!pixels) {
    std::memcpy(extension, "JPG", 3);
    pixels = ReadJpeg(work, &width, &height);
    KeepImageProblem(work, fileName);
  }
  if (!pixels) return 0;
  if (!ImageProblem()[0]) pd3dState.textureProblem[0] = '\0';  // read cleanly under another name
  return StoreLoaded(work, pixels, width, height, 4);
}

// Reads the name as given, with no retry under another extension. A warning that came with a
// usable image stays in textureProblem even though the load succeeds.
int32_t LoadMapTexture(const char* fileName) {
  pd3dState.textureProblem[0] = '\0';
  if (!TableHasRoom()) return NoTexture("the texture table is full");
  char work[WORK_NAME_SIZE];
  CopyWorkName(work, fileName);
  int32_t width = 0, height = 0;
  unsigned char* pixels = ReadBmp8(work, &width, &height);
  KeepImageProblem(work, fileName);
  if (!pixels) return 0;
  return StoreLoaded(work, pixels, width, height, 1);
}

// The slot takes over pixels, which must come from pmalloc because FreeTexture uses pfree. On -1,
// not the 0 of the loads, the block is still the caller's.
int32_t AddTextureSlot(uint32_t* pixels, int32_t width, int32_t height) {
  const int32_t index = TakeSlot();
  if (index < 0) return -1;
  TextureSlot& slot = pd3dState.textures[index];
  SetSlotName(slot, "");
  slot.pixels = pixels;
  slot.width = width;
  slot.height = height;
  slot.references = 0;
  slot.texelBytes = 4;
  return index;
}

int32_t AddPermanentSlot(uint32_t* pixels, int32_t width, int32_t height, const char* name) {
  const int32_t index = AddTextureSlot(pixels, width, height);
  if (index < 0) return -1;
  // Balanced AddTextureRef and ReleaseTexture calls bring the count back to this value instead of
  // 0.
  pd3dState.textures[index].references = PERMANENT_REFERENCES;
  SetSlotName(pd3dState.textures[index], name);
  return index;
}

void AddTextureRef(int32_t index) {
  if (index > 0) pd3dState.textures[index].references++;
}

void ReleaseTexture(int32_t index) {
  if (index <= 0) return;
  // A slot that was never referenced is freed too, since its count drops from 0 to -1.
  if (--pd3dState.textures[index].references <= 0) FreeTexture(index);
}

// The "@" copy of a slot's texels (texture-space shadows) goes with it.
static void FreeBackup(const TextureSlot& slot) {
  if (std::strcmp(slot.name, "$") == 0) return;
  char backupName[TEXTURE_NAME_SIZE];
  // A cut-off name could match some other slot, so a name too long for the "@" is taken to have no
  // backup.
  if (std::snprintf(backupName, sizeof backupName, "%s@", slot.name) >= TEXTURE_NAME_SIZE) return;
  const int32_t backup = FindTexture(backupName);
  if (backup > 0) FreeTexture(backup);
}

void FreeTexture(int32_t index) {
  TextureSlot& slot = pd3dState.textures[index];
  // Must come before the slot is renamed, because the backup is found through the old name. The
  // "$", null pixels and zero count set below are what FreedSlot looks for; textureCount stays, so
  // other indices remain valid.
  FreeBackup(slot);
  if (slot.pixels) pfree(slot.pixels);
  slot.pixels = nullptr;
  slot.references = 0;
  SetSlotName(slot, "$");
}

// The copy is taken on the first call, so that call must come before the texels are changed; later
// calls return the same block. The table keeps ownership, and the copy is freed with its original.
uint32_t* TextureBackup(const char* name) {
  char backupName[TEXTURE_NAME_SIZE];
  std::snprintf(backupName, sizeof backupName, "%s@", name);
  const int32_t found = FindTexture(backupName);
  if (found > 0) return pd3dState.textures[found].pixels;
  const TextureSlot& original = pd3dState.textures[FindTexture(name)];
  if (!TableHasRoom()) {
    std::printf("out of texs!\n");
    std::exit(1);
  }
  const int32_t count = original.width * original.height;
  uint32_t* pixels = static_cast<uint32_t*>(pmalloc(count * 4));
  if (!pixels) {
    std::printf("mem burp!\n");
    std::exit(1);
  }
  std::memcpy(pixels, original.pixels, static_cast<size_t>(count) * original.texelBytes);
  const int32_t index = AddTextureSlot(pixels, original.width, original.height);
  SetSlotName(pd3dState.textures[index], backupName);
  return pixels;
}
