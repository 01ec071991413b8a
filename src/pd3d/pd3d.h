#pragma once
// The 3D engine's start-up and shutdown as the shell sees them.

int Pd3dInit(int width, int height);  // 1 on success, 0 on failure ("Can't init pd3d!")
void Pd3dShutdown();
