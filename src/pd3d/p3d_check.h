#pragma once
// Check mode's reading of a P3D set: the file as LoadP3D reads it, with its
// textures and maps, given back at once.

#include "core/problem.h"

// Reports a set the loader refuses (with the loader's reason) and every face
// texture that would fall back to the standard texture or that decodes only
// with warnings; returns how many. Runs with the engine started or not (then
// on a texture table of its own, with a stand-in for the standard texture).
int CheckP3dFile(const char* file, const ProblemSink& sink);
