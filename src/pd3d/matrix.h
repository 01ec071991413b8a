#pragma once
// 4 x 4 float matrices acting on row vectors: p' = p M, so a product A B
// applies A first. All angles are radians.

struct Matrix {
  float m[4][4];
};

Matrix IdentityMatrix();
Matrix TranslationMatrix(float x, float y, float z);
Matrix RotationX(float a);
Matrix RotationY(float b);
Matrix RotationZ(float c);
void MatrixProduct(Matrix& destination, const Matrix& left, const Matrix& right);

// On the engine's view matrix.
void BuildViewMatrix(float x, float y, float z, float a, float b, float c);
void ObjectTransform(float x, float y, float z, float a, float b, float c);
void InverseObjectTransform(float x, float y, float z, float a, float b, float c);
void SaveMatrix();
void RestoreMatrix();
void TransformPoint(float* destination, const float* source);
