/*
 * Walks the loaded entries against the script clock. RunTo handles at most one entry per call: it
 * first lets a music marker move the position, then waits until the clock reaches nextCommandTime,
 * then consumes a time stamp or executes a command. A result of 0 means call again now, 1 means
 * wait or finished.
 */
#include "script/timeline.h"

#include <cstring>

#include "script/command.h"
#include "script/exception.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/suggest.h"
#include "script/universe.h"
#include "sound/sequencer.h"

namespace {

// The marker is taken from its source, so each one is seen once; 0 means none is waiting.
int32_t NextSyncMarker() {
  auto pop = scriptState.hooks.popSyncMarker;
  return pop ? pop() : PopSyncMarker();
}

const SyncRecord* FindSync(int32_t marker) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.syncs.size(); ++i)
    if (s.syncs[i].marker == marker) return &s.syncs[i];
  return nullptr;
}

// A marker from the music jumps to its label and makes "now" the next-command time.
void CheckSync() {
  ScriptState& s = scriptState;
  int32_t marker = NextSyncMarker();
  if (marker == 0) return;
  const SyncRecord* sync = FindSync(marker);
  if (!sync) return;
  int32_t label = FindLabel(sync->label);
  if (label < 0) {
    // Points the error location at the SyncMidi entry that registered the marker, as no entry is
    // running at this moment.
    s.runningEntry = sync->entryIndex;
    ScriptExceptionf("Goto: Label '%s' not found!", sync->label);
    SuggestName(sync->label, EachLabelName);
    s.runningEntry = -1;
    return;
  }
  if (s.labels[label].entryIndex <= s.currentEntry) s.jumpsBack++;
  s.currentEntry = s.labels[label].entryIndex;
  // Cancels any wait still pending, so RunTo goes on to the label's entry in the same call.
  s.nextCommandTime = s.scriptTime;
}

// The labels standing before entry `index` (or at the end, index = count) are passed.
void PassLabelsAt(int32_t index) {
  ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.labels.size(); ++i) {
    if (s.labels[i].entryIndex != index) continue;
    s.labelPassed[i] = 1;
    s.lastLabel = i;
  }
}

}  // namespace

// Passing null goes back to the sequencer's own queue.
void SetSyncMarkerSource(int32_t (*popSyncMarker)()) { scriptState.hooks.popSyncMarker = popSyncMarker; }

int32_t FindLabel(const char* name) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.labels.size(); ++i)
    if (std::strcmp(s.labels[i].name, name) == 0) return i;
  return -1;
}

const char* LastLabelPassed() {
  const ScriptState& s = scriptState;
  return s.lastLabel >= 0 ? s.labels[s.lastLabel].name : nullptr;
}

int GetCommand() {
  ScriptState& s = scriptState;
  if (s.currentEntry >= s.entries.size()) return 0;
  PassLabelsAt(s.currentEntry);
  if (s.hooks.entryPassed) s.hooks.entryPassed(s.currentEntry);
  const ScriptEntry& entry = s.entries[s.currentEntry];
  if (entry.value != 0.0f) {
    // Stamps add up: 2.0 followed by 1.5 makes the next command due at 3.5 when counting from 0.
    s.nextCommandTime += entry.value;
    // While sliding, the clock is pulled forward to each stamp so nothing waits. With a target of
    // 10, the stamp at entry 7 moves the clock, and one at entry 10 or later ends the slide.
    if (s.slideTarget != 0) {
      if (s.slideTarget > s.currentEntry)
        s.scriptTime = s.nextCommandTime;
      else
        s.slideTarget = 0;
    }
    // The empty name tells RunTo that there is nothing to execute.
    s.command.name[0] = 0;
    s.command.argCount = 0;
    // Labels at the very end have an index equal to the entry count, which GetCommand never starts
    // from, so they are passed here.
    if (++s.currentEntry == s.entries.size()) PassLabelsAt(s.currentEntry);
    return 1;
  }
  if (!SplitCommand(entry.text, &s.command)) return 0;
  // The position moves on before the command runs, so a handler that sets currentEntry has the
  // last word.
  if (++s.currentEntry == s.entries.size()) PassLabelsAt(s.currentEntry);
  return 1;
}

int RunTo() {
  ScriptState& s = scriptState;
  if (s.terminate) return 1;
  if (s.currentEntry >= s.entries.size()) return 1;
  CheckSync();
  if (s.terminate) return 1;
  if (s.scriptTime < s.nextCommandTime) return 1;
  // Saved before GetCommand advances currentEntry, so that errors name the entry being run.
  s.runningEntry = s.currentEntry;
  if (!GetCommand()) {
    ScriptException("Error GetCommand in RunTo!");
    HintUnreadableEntry(s.entries[s.runningEntry].text);
    s.runningEntry = -1;
    return 0;
  }
  if (!s.command.name[0]) {
    s.runningEntry = -1;
    return 1;
  }
  ExecuteCommand();
  s.runningEntry = -1;
  return 0;
}

// RunTo tests the flag first, so no further entry is consumed once it is set.
void CmdTerminate(const CommandArguments&) {
  scriptState.terminate = 1;
  KillUniverse("global");
}
