#include "pd3d/texture_files.h"

// Until the image readers are linked in, no image file can be read: every
// texture falls back to the standard one and start-up lacks "lens.bmp".
uint32_t* ReadColourBmp(const char*, int32_t*, int32_t*) { return nullptr; }
uint32_t* ReadColourJpeg(const char*, int32_t*, int32_t*) { return nullptr; }
uint32_t* ReadMapBmp(const char*, int32_t*, int32_t*) { return nullptr; }
uint32_t* ReadColourBmpScaled(const char*, int32_t, int32_t) { return nullptr; }
unsigned char* ReadMapBmpScaled(const char*, int32_t, int32_t) { return nullptr; }
