#pragma once
// MODEL objects' passes beyond their base draw (DrawModel, pipeline.h): the
// camera-space transform, sprites, late overlays and frame reflections.

#include <cstdint>

#include "pd3d/records.h"

void TransformModel(pd3d_object& set, int32_t objectIndex);
void DrawModelSprites(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
void DrawModelOverlays(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
void DrawModelReflection(uint32_t* frame, pd3d_object& set, int32_t objectIndex);
