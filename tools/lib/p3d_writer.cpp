/*
 * Serialises an object file into one byte buffer, a header first and then the objects in their
 * given order. The version decides the shape of each object: version 1 stores a bare mesh, while
 * other versions store a prefix, the key arrays and a record picked by the object's kind. Each
 * function only appends, so the order of the calls is the layout of the file.
 */
#include "lib/p3d_writer.h"

#include <cstring>

#include "lib/byte_out.h"
#include "pd3d/p3d_format.h"

namespace {

using Out = ByteOut;

void WriteHeader(Out& out, const P3dOutFile& file) {
  out.bytes.insert(out.bytes.end(), file.magic, file.magic + 4);
  out.U32(file.version);
  // Only a negative override means the real count; 0 is written as given, even when objects
  // follow.
  out.I32(file.countOverride >= 0 ? file.countOverride : static_cast<int32_t>(file.objects.size()));
  out.U32(file.extensionValid ? P3D_EXTENSION_MARK : 0);
  for (int32_t e : file.extension) out.I32(e);
  // The fields above take 28 bytes: four of 4 bytes each and three extension words of 4. Zeros
  // fill the rest of the fixed-size header.
  out.Zeros(P3D_FILE_HEADER_SIZE - 28);
}

void WriteMesh(Out& out, const P3dOutObject& o, bool version1) {
  // The count drops an incomplete vertex, but the floats are written in full: 7 floats count as 2
  // vertices and all 7 follow.
  out.I32(o.vertexCountOverride >= 0 ? o.vertexCountOverride : static_cast<int32_t>(o.vertices.size() / 3));
  out.I32(static_cast<int32_t>(o.faces.size()));
  out.Floats(o.vertices.data(), o.vertices.size());
  for (const P3dOutFace& f : o.faces) {
    for (int32_t v : f.vertex) out.I32(v);
    out.Floats(f.row, 3);
    out.Floats(f.column, 3);
    if (version1) {
      out.Name(f.texture, P3D_V1_NAME_SIZE);
      continue;
    }
    out.Name(f.texture, P3D_V2_NAME_SIZE);
    out.Name(f.second, P3D_V2_NAME_SIZE);
    out.U32(f.flags);
  }
}

// Kinds share members but not widths: mode takes 16 bits in kind 2 and 32 bits in kinds 3 and 4.
void WriteKindData(Out& out, const P3dOutObject& o) {
  switch (o.kind) {
    case 0:
      WriteMesh(out, o, false);
      break;
    case 2:  // SUN
      out.Floats(o.vectorA, 3);
      out.U16(static_cast<uint32_t>(o.mode));
      out.U16(static_cast<uint32_t>(o.strength));
      break;
    case 3:  // PARTICLE
      out.I32(o.mode);
      out.I32(o.strength);
      out.Floats(o.vectorA, 3);
      out.Floats(o.vectorB, 3);
      break;
    case 4:  // SHADOW
      out.Floats(o.vectorA, 3);
      out.Floats(o.vectorB, 3);
      out.I32(o.mode);
      out.F32(o.factor);
      out.bytes.insert(out.bytes.end(), o.parameters, o.parameters + P3D_SHADOW_PARAMETER_BYTES);
      out.I32(o.target);
      break;
    case 5:  // SHADOW LINK
      out.I32(o.target);
      out.I32(o.link);
      break;
    case 6:  // BUMP
      out.I32(o.target);
      break;
    case 7:  // ZSHADOW
      out.Floats(o.vectorA, 3);
      out.Floats(o.vectorB, 3);
      out.F32(o.factor);
      break;
    default:  // kinds without data: only the prefix is written
      break;
  }
}

}  // namespace

std::vector<unsigned char> BuildP3d(const P3dOutFile& file) {
  Out out;
  WriteHeader(out, file);
  for (const P3dOutObject& o : file.objects) {
    if (file.version == P3D_VERSION_1) {
      WriteMesh(out, o, true);
      continue;
    }
    out.I32(o.kind);
    out.I32(o.keyCount);
    out.U32(o.linkWord);
    out.Zeros(P3D_RESERVED_SIZE);
    out.Floats(o.keyArrays.data(), o.keyArrays.size());
    WriteKindData(out, o);
  }
  return out.bytes;
}
