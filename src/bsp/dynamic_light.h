#pragma once
// The one dynamic light that acts on the world map for a draw. A setter arms
// it (the 3D engine's SUN objects, through pd3d's world-light hook); the next
// DrawBsp marks the faces it may reach, lights the marked faces it draws from
// their unchanging samples and disarms it.
//
// type 1: a point light of a radius whose light reaches a sample only when the
// line from the sample to the light is free; the faces it may reach are those
// of the leaves its own leaf sees.
// type 2: a light without shadows on the faces of the nodes whose plane lies
// within 128 units of it.

#include <cstdint>

void SetLight1(float radius, float x, float y, float z);
void SetLight2(float factor, float x, float y, float z);

// Marks the faces of the type-1 light's visible set. Leaves bspWorld.visible
// cleared (the eye's set is expanded after it) in a map with visibility data.
void MarkLight1();
// Marks the faces of the nodes within reach of the type-2 light.
void Work_Light(int32_t node);

// Both point bspWorld.face_light[face] at the light data to draw with.
// 1 when some sample was lit, else 0 (also after an engine exception).
int32_t LightFace1(int32_t face);
// 1 when the face is within the type-2 light's reach, else 0.
int32_t TestLight(int32_t face);

// Fills pd3d's world-light hook with the setters (start-up).
void InstallWorldLight();
