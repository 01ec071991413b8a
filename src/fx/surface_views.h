#pragma once
// What the surface effects hold right now, for tests and tools: null while
// the effect has no surface.

#include "fx/surface_set.h"

const pd3d_object* WaterSurface();  // "water3d": 20 x 20 grid
const WavePoint* WaterWaves();
const pd3d_object* TuchSurface();  // "tuch3d": 10 x 10 grid
const WavePoint* TuchWaves();
int32_t TuchTexture();  // the "$tuch$" slot, 0 before the first sheet
