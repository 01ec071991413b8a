#pragma once
// Universes: named scenes with a camera, a projection factor, a depth buffer
// and an ordered list of elements. Modules that own an element kind fill its
// operations with SetElementOps at start-up.

#include <cstdint>

#include "script/script_state.h"

// Element kind names used in messages ("NONE", "PKF", "BSP", "P3D", "FX", "ANM").
const char* ElementKindName(int32_t kind);

void SetElementOps(int32_t kind, const ElementOps& ops);

// Each returns the universe index, or -1 after a script exception.
int32_t AddUniverse(const char* name);
int32_t FindUniverse(const char* name);  // -1 when not found (no exception)
// The removal itself (no open-object bookkeeping); 1, or 0 after a script exception.
int KillUniverse(const char* name);

// In the selected universe; the element index, or -1 after "Too many elements in universe!".
int32_t AppendElement(int32_t kind, void* data);
void KillElementUniverse(int32_t universe, int32_t element);
int32_t FindElement(int32_t kind);
int32_t FindElement(int32_t kind, const char* name);

Universe& SelectedUniverse();

void ApplyView(int32_t universe);
void DrawUniverse(uint32_t* buffer, const char* name);

// Script commands of the universes (registered in the command table).
struct CommandArguments;
void CmdCreateUniverse(const CommandArguments& args);
void CmdKillUniverse(const CommandArguments& args);
void CmdSelectUniverse(const CommandArguments& args);
void CmdCopyUniverse(const CommandArguments& args);
void CmdSetCam(const CommandArguments& args);
void CmdSetFOV(const CommandArguments& args);
// Check mode: an angle SetFOV would refuse.
void CheckFovRange(const CommandArguments& args);
void CheckSetCam(const CommandArguments& args);  // the file's six values
