#pragma once
// The timeline: RunTo walks the entry table in step with the script clock.

#include <cstdint>

// Replaces the sequencer's sync-marker queue (tests); null restores it.
void SetSyncMarkerSource(int32_t (*popSyncMarker)());

// 1 when an entry was consumed, 0 when the current entry cannot be read.
int GetCommand();

// Index of the first label named exactly name, or -1.
int32_t FindLabel(const char* name);

// The name of the label the timeline passed last (scriptState.lastLabel), or
// null before the first.
const char* LastLabelPassed();

// Flow commands (registered in the command table).
struct CommandArguments;
void CmdTerminate(const CommandArguments& args);
void CmdGoto(const CommandArguments& args);
void CmdSlide(const CommandArguments& args);
void CmdSyncMidi(const CommandArguments& args);
