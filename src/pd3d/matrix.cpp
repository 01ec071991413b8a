/*
 * Builds translations and rotations and composes them into pd3dState.viewMatrix, the shared matrix
 * that TransformPoint reads. BuildViewMatrix replaces it, while the two object transforms put
 * their factors in front of it, so a parent's transform must be applied before its child's.
 * SaveMatrix has a single slot, so a second save overwrites the first.
 */
#include "pd3d/matrix.h"

#include <cmath>
#include <initializer_list>

#include "pd3d/pd3d_state.h"

Matrix IdentityMatrix() {
  Matrix r{};
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix TranslationMatrix(float x, float y, float z) {
  Matrix r = IdentityMatrix();
  r.m[3][0] = x;
  r.m[3][1] = y;
  r.m[3][2] = z;
  return r;
}

// A turn in the plane of axes p and q: rows p and q of the identity become
// (cos, sin) and (-sin, cos) in columns p and q.
static Matrix Rotation(int p, int q, float angle) {
  Matrix r = IdentityMatrix();
  const float c = std::cos(angle), s = std::sin(angle);
  r.m[p][p] = c;
  r.m[p][q] = s;
  r.m[q][p] = -s;
  r.m[q][q] = c;
  return r;
}

Matrix RotationX(float a) { return Rotation(1, 2, a); }
// The axis order (2, 0) sets the sign: a positive quarter turn takes +z to +x, as RotationX takes
// +y to +z.
Matrix RotationY(float b) { return Rotation(2, 0, b); }
Matrix RotationZ(float c) { return Rotation(0, 1, c); }

void MatrixProduct(Matrix& destination, const Matrix& left, const Matrix& right) {
  // The product is built in a local because destination may be one of the operands, as in Chain,
  // which passes r as both.
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += left.m[i][k] * right.m[k][j];
      r.m[i][j] = sum;
    }
  destination = r;
}

// Multiplies a chain of matrices left to right: the first is applied first.
static Matrix Chain(std::initializer_list<Matrix> factors) {
  Matrix r = IdentityMatrix();
  for (const Matrix& f : factors) MatrixProduct(r, r, f);
  return r;
}

void BuildViewMatrix(float x, float y, float z, float a, float b, float c) {
  pd3dState.viewMatrix = Chain({TranslationMatrix(x, y, z), RotationY(b), RotationX(a), RotationZ(c)});
}

void ObjectTransform(float x, float y, float z, float a, float b, float c) {
  // Points turn about the object's own origin, then move to its place, then go through the view
  // that was current before the call.
  pd3dState.viewMatrix =
      Chain({RotationY(b), RotationZ(c), RotationX(a), TranslationMatrix(x, y, z), pd3dState.viewMatrix});
}

void InverseObjectTransform(float x, float y, float z, float a, float b, float c) {
  // The factors stand in the reverse order of ObjectTransform. They cancel it only when the caller
  // passes the negated position and angles, since no sign is changed here.
  pd3dState.viewMatrix =
      Chain({TranslationMatrix(x, y, z), RotationX(a), RotationZ(c), RotationY(b), pd3dState.viewMatrix});
}

void SaveMatrix() { pd3dState.savedMatrix = pd3dState.viewMatrix; }
void RestoreMatrix() { pd3dState.viewMatrix = pd3dState.savedMatrix; }

void TransformPoint(float* destination, const float* source) {
  const Matrix& v = pd3dState.viewMatrix;
  // Reading all three coordinates first lets destination and source be the same array.
  const float x = source[0], y = source[1], z = source[2];
  destination[0] = x * v.m[0][0] + y * v.m[1][0] + z * v.m[2][0] + v.m[3][0];
  destination[1] = x * v.m[0][1] + y * v.m[1][1] + z * v.m[2][1] + v.m[3][1];
  destination[2] = x * v.m[0][2] + y * v.m[1][2] + z * v.m[2][2] + v.m[3][2];
}
