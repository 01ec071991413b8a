#pragma once
// Check mode's reading of a P3D set: the file as LoadP3D reads it, with its
// textures and maps, given back at once.

#include "core/problem.h"
#include "pd3d/records.h"

// Reports a set the loader refuses (with the loader's reason) and every face
// texture that would fall back to the standard texture or that decodes only
// with warnings; returns how many. Runs with the engine started or not (then
// on a texture table of its own, with a stand-in for the standard texture).
int CheckP3dFile(const char* file, const ProblemSink& sink);

// Reads the set as CheckP3dFile does (quietly, its face-texture problems to
// textureSink) and hands it to use with ReadP3dFile's result, while the
// loader's reason is still in pd3dState.loadProblem; then gives the set and its
// textures back. Returns ReadP3dFile's result.
using CheckedSetUse = void (*)(pd3d_object& set, int read, void* context);
int WithCheckedSet(const char* file, const ProblemSink& textureSink, CheckedSetUse use, void* context);
