#pragma once
// The engine-wide texture table: 100 reference-counted slots, found by name,
// loaded on first use; a freed slot is taken again by the next new texture.
// Slot 0 is the standard texture, 1 "$env$", 2 "$shadow$".

#include <cstdint>

int32_t FindTexture(const char* name);
int32_t LoadTexture(const char* fileName);  // colour texture; 0 when nothing could be read
int32_t LoadMapTexture(
    const char* fileName);  // map of bytes (grey from a colour BMP); 0 when nothing could be read
int32_t AddTextureSlot(uint32_t* pixels, int32_t width, int32_t height);
void AddTextureRef(int32_t index);
void ReleaseTexture(int32_t index);
void FreeTexture(int32_t index);
uint32_t* TextureBackup(const char* name);  // pixels of the slot named name + "@", made on first use

// A permanent slot taking over pixels; returns its index or -1 when the table is full.
int32_t AddPermanentSlot(uint32_t* pixels, int32_t width, int32_t height, const char* name);

// 1 when a side is a power of two from 4 to 4096, the sizes the fillers can address.
int TextureSideValid(int32_t side);
