#pragma once
// The dialogs' own bitmap font: proportional glyphs of printable ASCII,
// 7 pixels above the baseline and 2 below, drawn at 1× for 8 points (a
// multiple of 8 points draws them larger).

#include <cstdint>

#include "platform/video.h"

// Metrics a dialog manager derives from its font: the average width of the
// letters A-Z and a-z (dialog units are a quarter of it) and the line height
// (dialog units are an eighth of it).
int32_t DialogFontAverageWidth(int32_t points);
int32_t DialogFontLineHeight(int32_t points);

int32_t DialogTextWidth(const char* text, int32_t points);

// Draws text with its line's top at (x, y), clipped to clip and to the buffer.
void DialogDrawText(uint32_t* pixels, int32_t pitch, const VideoRect& clip, int32_t x, int32_t y,
                    const char* text, uint32_t colour, int32_t points);
