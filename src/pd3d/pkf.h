#pragma once
// Camera paths (PKF files): a spline track of camera positions and one of
// look-at targets with a roll angle, evaluated into the six camera values of
// a universe (x, y, z, a, b, c for BuildViewMatrix).

#include <cstdint>

#include "pd3d/pkf_format.h"
#include "pd3d/records.h"

struct PkfAnim {
  int32_t positionCount;                  // np
  float position[3][PKF_MAX_KEYS];        // X, Y, Z
  float positionDurations[PKF_MAX_KEYS];  // D1 (entry 0 unused)
  TrackSpline positionSplines[3][PKF_MAX_KEYS];
  float positionTimes[PKF_MAX_KEYS];           // T1
  int32_t targetCount;                         // nt
  float target[3][PKF_MAX_KEYS];               // A, B, C
  float targetDurations[PKF_MAX_KEYS];         // D2 (entry 0 unused)
  float roll[PKF_MAX_KEYS];                    // E, zero in "PDKF" files
  TrackSpline targetSplines[4][PKF_MAX_KEYS];  // A, B, C, E
  float targetTimes[PKF_MAX_KEYS];             // T2
  float duration;                              // the larger of T1[np-1] and T2[nt-1]
};

// 1 on success, 0 on failure: silently for a file that cannot be opened,
// with a line on standard output for a wrong magic ("bad type! [%s]") and
// for what the record cannot hold or the spline cannot use ("- " lines).
int ReadPkfFile(PkfAnim* path, const char* fileName);

// The camera at time t (held at the last keys past their end). A target
// exactly at the camera's position leaves camera[3] and camera[4] (a, b) as
// they were, since there is no direction to face.
void EvalPkfCamera(const PkfAnim& path, float t, float* camera);
