#pragma once
// SHADOW and SHADOW LINK objects: light maps cast onto a target's faces.

#include <cstdint>

#include "pd3d/records.h"

void TransformShadow(pd3d_object& set, int32_t objectIndex);
void PrepareShadowLink(pd3d_object& set, int32_t objectIndex);
void DrawShadowLightMap(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
void DrawShadowLinkLightMap(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
void DrawLightMap(uint32_t* frame, pd3d_object& set, int32_t lightIndex, int32_t target,
                  const float* lightPosition);
