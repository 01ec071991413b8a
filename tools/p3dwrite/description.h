#pragma once
// The text description p3dwrite turns into a P3D file. One statement per
// line, '#' starts a comment:
//
//   version 0x200 | 0x100             0x100: models only; flags 2 and 4 become the name prefix 0x81 / 0x94
//   texture NAME WIDTH HEIGHT          size of a texture not found as NAME.bmp, .BMP or .JPG
//   material NAME TEXTURE [second MAP] [flags VALUE]
//   object model                       then, until "end":
//     cube SIZE MATERIAL | sphere RADIUS SEGMENTS RINGS MATERIAL
//     torus R r SEGMENTS RINGS MATERIAL | grid WIDTH DEPTH CELLS_X CELLS_Z MATERIAL
//     obj FILE                         its usemtl names are materials (map_Kd gives the texture)
//     translate X Y Z                  moves the shapes that follow
//     parent INDEX                     key tracks' parent object
//     key X Y Z A B C DURATION         one key of the object's tracks
//   object sun X Y Z MODE STRENGTH
//   object particle KIND COUNT SX SY SZ DX DY DZ   kind 0-11 (9-11 have no behaviour), source S, direction D
//   object shadow AX AY AZ BX BY BZ MODE FACTOR TARGET
//   object shadowlink TARGET LINK
//   object bump TARGET                 TARGET's face 0: texture and height map ("second") of one size
//   object zshadow AX AY AZ BX BY BZ PARAMETER
//
// Texture coordinates become texels of the material's texture: row = (1 - v)
// x height, column = u x width. Sizes come from NAME.bmp, NAME.BMP or
// NAME.JPG in the texture folder (the files the engine tries), else from a
// "texture" line. References between objects (shadow targets and links, bump
// targets, parents) are checked as the engine's loader checks them, and so
// are a bump target's texture and height-map sizes where both are known. A
// set has at most 285714 faces (as many as the show's 20 MB heap can hold):
// a shape or OBJ file that would pass that is refused before it is built.

#include <string>

#include "lib/p3d_writer.h"

// false with a message naming the file and line.
bool ReadDescription(const std::string& path, const std::string& textureDir, P3dOutFile* file,
                     std::string* error);
