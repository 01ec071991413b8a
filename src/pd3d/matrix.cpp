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

Matrix RotationX(float a) {
  Matrix r = IdentityMatrix();
  const float c = std::cos(a), s = std::sin(a);
  r.m[1][1] = c;
  r.m[1][2] = s;
  r.m[2][1] = -s;
  r.m[2][2] = c;
  return r;
}

Matrix RotationY(float b) {
  Matrix r = IdentityMatrix();
  const float c = std::cos(b), s = std::sin(b);
  r.m[0][0] = c;
  r.m[0][2] = -s;
  r.m[2][0] = s;
  r.m[2][2] = c;
  return r;
}

Matrix RotationZ(float c) {
  Matrix r = IdentityMatrix();
  const float co = std::cos(c), s = std::sin(c);
  r.m[0][0] = co;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = co;
  return r;
}

void MatrixProduct(Matrix& destination, const Matrix& left, const Matrix& right) {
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
  pd3dState.viewMatrix =
      Chain({RotationY(b), RotationZ(c), RotationX(a), TranslationMatrix(x, y, z), pd3dState.viewMatrix});
}

void InverseObjectTransform(float x, float y, float z, float a, float b, float c) {
  pd3dState.viewMatrix =
      Chain({TranslationMatrix(x, y, z), RotationX(a), RotationZ(c), RotationY(b), pd3dState.viewMatrix});
}

void SaveMatrix() { pd3dState.savedMatrix = pd3dState.viewMatrix; }
void RestoreMatrix() { pd3dState.viewMatrix = pd3dState.savedMatrix; }

void TransformPoint(float* destination, const float* source) {
  const Matrix& v = pd3dState.viewMatrix;
  const float x = source[0], y = source[1], z = source[2];
  destination[0] = x * v.m[0][0] + y * v.m[1][0] + z * v.m[2][0] + v.m[3][0];
  destination[1] = x * v.m[0][1] + y * v.m[1][1] + z * v.m[2][1] + v.m[3][1];
  destination[2] = x * v.m[0][2] + y * v.m[1][2] + z * v.m[2][2] + v.m[3][2];
}
