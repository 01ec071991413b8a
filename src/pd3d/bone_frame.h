#pragma once
// The frame of a bone pair: its local z axis runs along the segment from bone
// a to bone b. With u the unit direction, beta = asin(u.x) and alpha the angle
// with sin alpha = -u.y / rho, cos alpha = u.z / rho (rho = sqrt(u.y^2 + u.z^2));
// a segment along the x axis (rho = 0) takes alpha = 0, beta alone fixes it.
// R(alpha, beta, gamma) = Rx(alpha) Ry(beta) Rz(gamma) on column vectors.

struct PairFrame {
  float alpha, beta;
};

// d: the segment Q - P, length: |d| (greater than 0).
PairFrame PairFrameOf(const float* d, float length);
// rows[i][j]: row i, column j of R(alpha, beta, gamma).
void PairRotation(const PairFrame& frame, float gamma, float rows[3][3]);

struct SkinVertex;
struct pd3d_object;
// The object-space position (3 floats) of a skin vertex in its mesh.
float* SkinVertexPosition(pd3d_object& set, const SkinVertex& skin);
