#pragma once
// BUMP objects: embossed bump maps lit by the set's light.

#include <cstdint>

#include "pd3d/records.h"

int SetUpBump(pd3d_object& set, int32_t objectIndex);
void DrawBumpObject(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
int PrepareBump(pd3d_object& set, BumpData& bump, int32_t heightMapTexture);  // 1, or 0 on failure
void RenderNormalMap(pd3d_object& set, int32_t target, int32_t width, int32_t height, uint32_t* normalMap,
                     const uint32_t* offsets);
void EmbossBump(unsigned char* emboss, const uint32_t* normalMap, int32_t lightColumn, int32_t lightRow,
                const int32_t* gradientMap, int32_t width, int32_t height);
void DrawBump(uint32_t* frame, pd3d_object& set, BumpData& bump);
void FreeBumpSlots(const BumpData& bump);  // the "$3dbmp$" slots of the emboss image and the lit copy
