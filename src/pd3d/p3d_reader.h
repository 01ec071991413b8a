#pragma once
// Reading of P3D object files into a pd3d_object. Internal pieces of the
// loader; the public entry is ReadP3dFile (pd3d.h).

#include <cstdint>

#include "pd3d/byte_cursor.h"
#include "pd3d/records.h"

int ReadVersion1Objects(pd3d_object& set, ByteCursor& in);
int ReadVersion2Objects(pd3d_object& set, ByteCursor& in);

// Reads V, F, the vertices and the faces of a MODEL; name fields of
// nameSize bytes, flags only in version 0x200.
int ReadMeshBody(Mesh& mesh, ByteCursor& in, int version);

// Finds a texture by its base name, loading name + ".bmp" on first use
// (LoadTexture for colour textures, LoadMapTexture for maps).
int32_t FindOrLoadTexture(const char* name);
int32_t FindOrLoadMap(const char* name);

// Refuses index fields that would make the engine reach outside the set:
// parent links out of range or in a cycle, shadow and bump targets out of
// range, shadow links that name an object without shadow data.
int CheckObjectLinks(const pd3d_object& set);
