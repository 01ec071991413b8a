// The flow commands Goto, Slide and SyncMidi.

#include "core/fixmath.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/suggest.h"
#include "script/text.h"
#include "script/timeline.h"

void CmdGoto(const CommandArguments& args) {
  ScriptState& s = scriptState;
  int32_t label = FindLabel(args.text[0]);
  if (label < 0) {
    ScriptExceptionf("Goto: Label '%s' not found!", args.text[0]);
    SuggestName(args.text[0], EachLabelName);
    return;
  }
  // A label holds the index of the entry that follows it, so a target at or before the running
  // entry counts as a jump back: from entry 7, a label at 7 or 3 counts, one at 8 does not.
  if (s.labels[label].entryIndex <= s.runningEntry) s.jumpsBack++;
  s.currentEntry = s.labels[label].entryIndex;
}

void CmdSlide(const CommandArguments& args) {
  ScriptState& s = scriptState;
  const char* name = args.text[0];
  int32_t label = FindLabel(name);
  if (label < 0) {
    ScriptExceptionf("Slide: Label '%s' not found!", name);
    SuggestName(name, EachLabelName);
    return;
  }
  // The target must lie beyond currentEntry. Unlike Goto, Slide leaves currentEntry as it is and
  // records the destination in slideTarget.
  if (s.labels[label].entryIndex <= s.currentEntry) {
    ScriptExceptionf("Slide: [%s] located before Jump(%s)!", name, name);
    return;
  }
  s.slideTarget = s.labels[label].entryIndex;
}

void CmdSyncMidi(const CommandArguments& args) {
  ScriptState& s = scriptState;
  int32_t marker = TruncToInt(args.number[0]);
  // A marker seen before has its record overwritten, label and entry, so repeating SyncMidi for it
  // takes no new place.
  for (int32_t i = s.syncs.size() - 1; i >= 0; --i) {
    if (s.syncs[i].marker == marker) {
      CopyName(s.syncs[i].label, args.text[1], SCRIPT_NAME_SIZE);
      s.syncs[i].entryIndex = s.runningEntry;
      return;
    }
  }
  SyncRecord* sync = s.syncs.push();
  if (!sync) {
    ScriptException("Too many sync in SyncMidi!");
    return;
  }
  sync->marker = marker;
  CopyName(sync->label, args.text[1], SCRIPT_NAME_SIZE);
  sync->entryIndex = s.runningEntry;
  if (s.syncs.full())
    ScriptException("Too many sync in SyncMidi!");  // filling the last place is reported too
}
