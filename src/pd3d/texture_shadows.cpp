// Bit-4 faces: shadows cast from the set's SUN into the face's texture by the
// faces with bit 5, then the face itself. The casters' shadows are marked
// into the texture itself (each texel halved once), the face is drawn, and
// the touched rectangle is copied back from the texture's "@" backup copy.
// All objects of a set share one coordinate system here: casters and
// receiver use their untransformed vertices.

#include <cmath>
#include <cstring>

#include "core/fixmath.h"
#include "core/vec3.h"
#include "pd3d/pd3d_state.h"
#include "pd3d/pipeline.h"
#include "pd3d/texture.h"
#include "raster/shadowmark.h"

namespace {

using Vec = float[3];

// The receiver's plane N . X + d = 0 and its texel axes: every point X of the
// plane is origin + row x rowAxis + column x columnAxis.
struct ReceiverMapping {
  Vec normal;
  float normalLength;
  float d;
  float lightDistance;  // signed distance of the light from the plane
  Vec origin, rowAxis, columnAxis;
  // Gram matrix of the axes, for taking a plane point back to texels.
  float rr, rc, cc, gram;
};

// Texels touched: columns left .. right - 1, rows top .. bottom - 1.
struct TexelRect {
  int32_t left, top, right, bottom;
};

const float* Vertex(const Mesh& mesh, int32_t index) { return mesh.vertices + index * 3; }

// False for a face that can carry no shadow: no area, or texel coordinates
// that do not span its plane.
bool MapReceiver(const Mesh& mesh, const Face& face, const float* light, ReceiverMapping& m) {
  const float* p0 = Vertex(mesh, face.vertexIndex[0]);
  const float* p1 = Vertex(mesh, face.vertexIndex[1]);
  const float* p2 = Vertex(mesh, face.vertexIndex[2]);
  const Vec e1 = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  const Vec e2 = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
  m.normal[0] = e1[1] * e2[2] - e1[2] * e2[1];
  m.normal[1] = e1[2] * e2[0] - e1[0] * e2[2];
  m.normal[2] = e1[0] * e2[1] - e1[1] * e2[0];
  m.normalLength = std::sqrt(Dot3(m.normal, m.normal));
  const float du1 = face.row[1] - face.row[0], dv1 = face.column[1] - face.column[0];
  const float du2 = face.row[2] - face.row[0], dv2 = face.column[2] - face.column[0];
  const float D = dv1 * du2 - dv2 * du1;
  if (!(m.normalLength > 0.0f) || D == 0.0f) return false;
  m.d = -Dot3(m.normal, p0);
  m.lightDistance = (Dot3(m.normal, light) + m.d) / m.normalLength;
  for (int c = 0; c < 3; ++c) {
    m.rowAxis[c] = (e2[c] * dv1 - e1[c] * dv2) / D;
    m.columnAxis[c] = (e2[c] * du1 - e1[c] * du2) / -D;
    m.origin[c] = p0[c] - (face.row[0] * m.rowAxis[c] + face.column[0] * m.columnAxis[c]);
  }
  m.rr = Dot3(m.rowAxis, m.rowAxis);
  m.rc = Dot3(m.rowAxis, m.columnAxis);
  m.cc = Dot3(m.columnAxis, m.columnAxis);
  m.gram = m.rr * m.cc - m.rc * m.rc;
  return std::isfinite(m.gram) && m.gram != 0.0f;
}

// Where the line from the light through v meets the receiver's plane, as
// (column, row) texel coordinates; false when v lies beyond the light, on
// the other side of the plane, or the line runs parallel to the plane.
bool ShadowPoint(const ReceiverMapping& m, const float* light, const float* v, float* point) {
  const float s = (Dot3(m.normal, v) + m.d) / m.normalLength;
  const float sL = m.lightDistance;
  if (std::fabs(s) > std::fabs(sL) || (s > 0.0f && sL < 0.0f) || (s < 0.0f && sL > 0.0f)) return false;
  const Vec ray = {v[0] - light[0], v[1] - light[1], v[2] - light[2]};
  const float along = Dot3(m.normal, ray);
  if (along == 0.0f) return false;
  const float t = -(Dot3(m.normal, light) + m.d) / along;
  const Vec x = {light[0] + t * ray[0] - m.origin[0], light[1] + t * ray[1] - m.origin[1],
                 light[2] + t * ray[2] - m.origin[2]};
  const float xr = Dot3(x, m.rowAxis), xc = Dot3(x, m.columnAxis);
  point[0] = (m.rr * xc - m.rc * xr) / m.gram;  // column
  point[1] = (m.cc * xr - m.rc * xc) / m.gram;  // row
  return std::isfinite(point[0]) && std::isfinite(point[1]);
}

TexelRect FaceRect(const Face& face, int32_t width, int32_t height) {
  TexelRect r{10000000, 10000000, -10000000, -10000000};
  for (int k = 0; k < 3; ++k) {
    const int32_t column = TruncToInt(face.column[k]), row = TruncToInt(face.row[k]);
    if (face.column[k] > static_cast<float>(r.right)) r.right = column;
    if (face.column[k] < static_cast<float>(r.left)) r.left = column;
    if (face.row[k] > static_cast<float>(r.bottom)) r.bottom = row;
    if (face.row[k] < static_cast<float>(r.top)) r.top = row;
  }
  r.left = r.left - 1 < 0 ? 0 : r.left - 1;
  r.top = r.top - 1 < 0 ? 0 : r.top - 1;
  r.right = r.right + 1 > width ? width : r.right + 1;
  r.bottom = r.bottom + 1 > height ? height : r.bottom + 1;
  return r;
}

// The last SUN of the set, else the origin.
void SunPosition(const pd3d_object& set, float* light) {
  light[0] = light[1] = light[2] = 0.0f;
  for (int32_t i = 0; i < ObjectCount(set); ++i)
    if (set.objects[i].kind == KIND_SUN)
      std::memcpy(light, static_cast<const SunData*>(set.objects[i].data)->position, 3 * sizeof(float));
}

// The receiver's texture, when shadows can be marked into it and undone: a
// live slot of texels whose "@" name still fits the table.
bool Markable(int32_t texture) {
  if (texture <= 0) return false;
  const TextureSlot& slot = pd3dState.textures[texture];
  return slot.pixels && slot.texelBytes == 4 && std::strlen(slot.name) + 1 < TEXTURE_NAME_SIZE &&
         FindTexture(slot.name) == texture;
}

struct Receiver {
  int32_t object, face;
  TextureSlot* texture;
  TexelRect rect;
};

int32_t CastShadows(pd3d_object& set, const Receiver& r, const ReceiverMapping& m, const float* light) {
  int32_t drawn = 0;
  for (int32_t i = 0; i < ObjectCount(set); ++i) {
    const SceneObject& object = set.objects[i];
    if (object.kind != KIND_MODEL || !(ObjectFlags(object) & FACE_SHADOW_CASTER)) continue;
    const Mesh& caster = *static_cast<const Mesh*>(object.data);
    for (int32_t g = 0; g < caster.faceCount; ++g) {
      const Face& face = caster.faces[g];
      if (!(face.flags & FACE_SHADOW_CASTER) || (i == r.object && g == r.face)) continue;
      float points[6];
      bool casts = true;
      for (int k = 0; k < 3 && casts; ++k)
        casts = ShadowPoint(m, light, Vertex(caster, face.vertexIndex[k]), points + 2 * k);
      if (!casts) continue;
      drawn += ShadowMarkPoly(3, points, r.texture->pixels, r.texture->width, r.texture->height, r.rect.left,
                              r.rect.top, r.rect.right, r.rect.bottom);
    }
  }
  return drawn;
}

void CopyRect(uint32_t* destination, const uint32_t* source, int32_t width, const TexelRect& r) {
  if (r.right <= r.left) return;
  for (int32_t row = r.top; row < r.bottom; ++row)
    std::memcpy(destination + row * width + r.left, source + row * width + r.left,
                static_cast<size_t>(r.right - r.left) * 4);
}

}  // namespace

void DrawShadowedFace(uint32_t* frame, pd3d_object& set, int32_t objectIndex, int32_t faceIndex) {
  Mesh& mesh = MeshOf(set.objects[objectIndex]);
  const Face& face = mesh.faces[faceIndex];
  float light[3];
  SunPosition(set, light);
  ReceiverMapping mapping;
  int32_t drawn = 0;
  Receiver receiver{objectIndex, faceIndex, nullptr, {}};
  const uint32_t* backup = nullptr;
  if (Markable(face.texture) && MapReceiver(mesh, face, light, mapping)) {
    receiver.texture = &pd3dState.textures[face.texture];
    backup = TextureBackup(receiver.texture->name);
    receiver.rect = FaceRect(face, receiver.texture->width, receiver.texture->height);
    if (receiver.rect.left < receiver.rect.right && receiver.rect.top < receiver.rect.bottom)
      drawn = CastShadows(set, receiver, mapping, light);
  }
  DrawTexturedFace(frame, mesh, face.texture, faceIndex, face.flags);
  if (drawn > 0) CopyRect(receiver.texture->pixels, backup, receiver.texture->width, receiver.rect);
}
