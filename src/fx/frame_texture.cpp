/*
 * Shrinks a frame of one of three sizes to 320 x 240 by picking source pixels, without blending:
 * the frame size selects a column and a row mapping, and one shared loop copies through them.
 */
#include "fx/frame_texture.h"

namespace {

constexpr int32_t TEXTURE_COLUMNS = 320;
constexpr int32_t TEXTURE_ROWS = 240;

// Source column or row of texel k at each frame size.
int32_t Halved(int32_t k) { return 2 * k; }
// Drops the last column of each five: 3 maps to 3 and 4 to 5. The last texel, 319, reads column
// 398.
int32_t FourOfFiveColumns(int32_t k) { return 5 * (k / 4) + k % 4; }
// Drops the second row of each five: 1 maps to 2, and the last row, 239, reads row 299.
int32_t FourOfFiveRows(int32_t k) { return 5 * (k / 4) + (k % 4 == 0 ? 0 : k % 4 + 1); }
int32_t Same(int32_t k) { return k; }

void Copy(const uint32_t* frame, int32_t width, uint32_t* texture, int32_t (*column)(int32_t),
          int32_t (*row)(int32_t)) {
  for (int32_t y = 0; y < TEXTURE_ROWS; ++y) {
    const uint32_t* source = frame + row(y) * width;
    uint32_t* out = texture + y * FRAME_TEXTURE_WIDTH;
    for (int32_t x = 0; x < TEXTURE_COLUMNS; ++x) out[x] = source[column(x)];
  }
}

}  // namespace

int CopyFrameToTexture(const uint32_t* frame, int32_t width, int32_t height, uint32_t* texture) {
  if (width == 320 && height == 240)
    Copy(frame, width, texture, Same, Same);
  else if (width == 640 && height == 480)
    Copy(frame, width, texture, Halved, Halved);
  else if (width == 400 && height == 300)
    Copy(frame, width, texture, FourOfFiveColumns, FourOfFiveRows);
  else
    return 0;
  return 1;
}
