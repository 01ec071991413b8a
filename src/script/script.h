#pragma once
// The script engine as the shell sees it: initialise with the two frame
// buffers, load "test.scr", run the timeline, step and draw the universes,
// report what was never released.

#include <cstdint>

// The 3D engine's frame size (the size of every universe's depth buffer).
// Without it ScriptEngineInit takes the raster size that Pd3dInit set.
void SetScriptFrameSize(int32_t width, int32_t height);

// Starts the script engine from a clean state (the plugged-in command handlers
// and element operations stay) and creates the universe "global";
// targetFrame = shownFrame = frame1, spareFrame = frame2. 1, or 0 on failure.
int ScriptEngineInit(uint32_t* frame1, uint32_t* frame2);
int LoadScript(const char* fileName);  // 1, or 0 when the file cannot be opened
int RunTo();                           // 1 when the timeline waits or has ended
void StepUniverses();
void DrawFrame();          // draws "global" into targetFrame
void ReportOpenObjects();  // the shutdown report of objects never released

// The script clock and the end flag, owned by the script engine's state.
float ScriptTime();
void SetScriptTime(float seconds);
bool ScriptTerminated();
uint32_t* ShownFrame();
