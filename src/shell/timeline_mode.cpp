/*
 * Runs a show without drawing it and reports when each part of its script is first reached, as a
 * table or as JSON. TimelineBegin clears the record in shellState, holds stdout and installs two
 * callbacks, which note passed entries and sync markers while the steps run. TimelineAfterFrame
 * looks at the state after each step and stops a script that would not end by itself.
 * TimelineReport then joins the record with the script's own tables into rows and prints them, so
 * scriptState must still hold the script when it is called. Throughout, a negative time or index
 * means that the thing never happened.
 */
#include "shell/timeline_mode.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/console.h"
#include "script/script.h"
#include "script/script_state.h"
#include "script/timeline.h"
#include "shell/display.h"
#include "shell/shell_state.h"
#include "sound/midi_state.h"
#include "sound/sequencer.h"

namespace {

// A script that neither ends nor loops for good is followed this far.
constexpr double TIMELINE_MAX_SECONDS = 3600.0;

// The values index END_NAMES, so a new ending needs its row there at the same position.
enum TimelineEnd : int32_t {
  TIMELINE_RUNNING = 0,
  TIMELINE_TERMINATED,  // Terminate()
  TIMELINE_SCRIPT_END,  // past the last entry: the last picture stays
  TIMELINE_LOOPS,       // a jump back that no sync marker can leave any more
  TIMELINE_TOO_LONG,    // still going after TIMELINE_MAX_SECONDS
  TIMELINE_FAILED,      // a script exception or another error ended the show
};

struct EndName {
  const char* json;
  const char* text;
};
constexpr EndName END_NAMES[] = {
    {"running", "the show was stopped"},
    {"terminate", "Terminate() ends the show"},
    {"scriptEnd", "the script ends without Terminate(): the last picture stays until Escape"},
    {"loops", "the script loops for good from here (no sync marker can come any more)"},
    {"stillRunning", "the script still runs (followed no further)"},
    {"error", "an error ended the show (see above)"},
};
// This catches a missing row, but not two rows in the wrong order.
static_assert(sizeof END_NAMES / sizeof END_NAMES[0] == TIMELINE_FAILED + 1);

// The entries the table shows, by command name; time stamps and labels besides.
constexpr const char* FLOW_COMMANDS[] = {"Goto", "Slide", "SyncMidi", "Terminate", "StartMidi", "StopMidi"};

// The name ends at the first bracket or space and must match in full: "Goto(x)" gives n = 4 and
// matches "Goto", while "GotoX(x)" gives n = 5 and does not.
bool CommandIs(const char* text, const char* name) {
  size_t n = 0;
  while (text[n] && text[n] != '(' && text[n] != ' ') n++;
  return std::strlen(name) == n && std::strncmp(text, name, n) == 0;
}

bool IsFlowCommand(const char* text) {
  for (const char* name : FLOW_COMMANDS)
    if (CommandIs(text, name)) return true;
  return false;
}

double Now() { return static_cast<double>(ScriptTime()); }

// Called with the index of the entry being passed. The bounds check also drops calls made while
// the vectors are still empty.
void OnEntryPassed(int32_t entry) {
  TimelineRecord& t = shellState.timeline;
  const ScriptState& s = scriptState;
  if (entry < 0 || entry >= static_cast<int32_t>(t.entryTime.size())) return;
  const ScriptEntry& e = s.entries[entry];
  // Only the first pass is timed; later rounds of a loop leave the time and the target alone.
  if (t.entryTime[entry] < 0) {
    t.entryTime[entry] = Now();
    // The target builds on nextCommandTime as it stands during this call: at 6.0, a stamp of 2
    // gives 8.0.
    if (e.value != 0.0f) t.stampTarget[entry] = s.nextCommandTime + e.value;
  }
  if (t.songStart < 0 && e.value == 0.0f && CommandIs(e.text, "StartMidi")) t.songStart = Now();
  // An index that does not grow means a jump back. If entry 7 is followed by entry 3, loopsTo[7]
  // becomes 3; equality covers an entry that jumps to itself. Only the first target of each entry
  // is kept, but jumpedBack is set on every such jump.
  if (t.lastEntry >= entry) {
    t.jumpedBack = 1;
    if (t.loopsTo[t.lastEntry] < 0) t.loopsTo[t.lastEntry] = entry;
  }
  t.lastEntry = entry;
}

// Stands in for PopSyncMarker as the script's marker source and hands on the same value, so noting
// a marker does not change the run. Zero means that none was waiting and is not recorded.
int32_t PopAndNoteMarker() {
  const int32_t marker = PopSyncMarker();
  if (marker != 0) shellState.timeline.markers.push_back(TimelineMarker{marker, Now()});
  return marker;
}

// Once end is no longer TIMELINE_RUNNING, TimelineReport keeps this reason and time instead of
// working out its own.
void Stop(int32_t why) {
  TimelineRecord& t = shellState.timeline;
  t.end = why;
  t.endTime = Now();
  DestroyOutputWindow();
}

const char* FileOf(const ScriptEntry& e) {
  const ScriptState& s = scriptState;
  return e.location.file >= 0 && e.location.file < s.fileNames.size() ? s.fileNames[e.location.file].name
                                                                      : "?";
}

// The first sync with this marker number gives the label; null means that no sync in the script
// uses it.
const char* SyncLabel(int32_t marker) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.syncs.size(); ++i)
    if (s.syncs[i].marker == marker) return s.syncs[i].label;
  return nullptr;
}

const char* LabelAt(int32_t entry) {
  const ScriptState& s = scriptState;
  for (int32_t i = 0; i < s.labels.size(); ++i)
    if (s.labels[i].entryIndex == entry) return s.labels[i].name;
  return nullptr;
}

// One line of the report.
struct Row {
  double time;  // negative: never passed
  // file, kind and loopsBackTo are borrowed from scriptState or from literals, so rows must not
  // outlive the loaded script; text is a copy, cut to fit.
  const char* file;
  int32_t line;
  const char* kind;  // "label", "time", "command"
  char text[SCRIPT_TEXT_SIZE];
  double until;              // a time stamp: the time the commands after it run at
  const char* loopsBackTo;   // an entry that jumped back: the label it went to (or null)
  int32_t loopsBackToEntry;  // -1 none
};

std::vector<Row> Rows() {
  const ScriptState& s = scriptState;
  const TimelineRecord& t = shellState.timeline;
  std::vector<Row> rows;
  // One round more than there are entries: with 3 entries, a label at the very end of the script
  // has entryIndex 3 and gets its row when i is 3. Labels come before the entry they stand at.
  for (int32_t i = 0; i <= s.entries.size(); ++i) {
    const bool end = i == s.entries.size();
    for (int32_t l = 0; l < s.labels.size(); ++l) {
      if (s.labels[l].entryIndex != i) continue;
      Row row{};
      // An end label has no entry to take a time from, so it gets the time the show ended.
      row.time = !s.labelPassed[l] ? -1.0 : end ? t.endTime : t.entryTime[i];
      row.file = end ? "" : FileOf(s.entries[i]);
      row.line = end ? 0 : s.entries[i].location.line;
      row.kind = "label";
      row.until = -1.0;
      std::snprintf(row.text, sizeof row.text, "[%s]", s.labels[l].name);
      row.loopsBackToEntry = -1;
      rows.push_back(row);
    }
    if (end) break;
    const ScriptEntry& e = s.entries[i];
    const bool stamp = e.value != 0.0f;
    // Other commands are left out, unless the script jumped back from one: then its row is needed
    // to show the loop.
    if (!stamp && !IsFlowCommand(e.text) && t.loopsTo[i] < 0) continue;
    Row row{};
    row.time = t.entryTime[i];
    row.file = FileOf(e);
    row.line = e.location.line;
    row.kind = stamp ? "time" : "command";
    if (stamp)
      std::snprintf(row.text, sizeof row.text, "%g", e.value);
    else
      std::snprintf(row.text, sizeof row.text, "%s", e.text);
    row.until = stamp && row.time >= 0 ? t.stampTarget[i] : -1.0;
    row.loopsBackToEntry = t.loopsTo[i];
    // A jump target need not carry a label; loopsBackToEntry still tells that there was a jump.
    row.loopsBackTo = t.loopsTo[i] >= 0 ? LabelAt(t.loopsTo[i]) : nullptr;
    rows.push_back(row);
  }
  return rows;
}

void PrintTime(std::FILE* out, double seconds) {
  if (seconds < 0)
    std::fprintf(out, "%9s", "never");
  else
    std::fprintf(out, "%9.2f", seconds);
}

void PrintTable(std::FILE* out, const std::vector<Row>& rows) {
  const ScriptState& s = scriptState;
  const TimelineRecord& t = shellState.timeline;
  // A step is 20971 / 2^20 s, a hair under 1/50 s: the step that reaches a time T = k / 50 is step k + 1.
  std::fprintf(
      out,
      "timeline of test.scr: the music time (s) of the step in which each entry is first passed; steps "
      "are a hair under 1/50 s, so what the script puts at 8 s runs in the step at 8.02\n");
  std::fprintf(out, "%9s  %-24s %s\n", "time", "where", "entry");
  for (const Row& r : rows) {
    char where[96] = "";
    if (r.file[0]) std::snprintf(where, sizeof where, "%s:%d", r.file, r.line);
    PrintTime(out, r.time);
    std::fprintf(out, "  %-24s %s", where, r.text);
    if (r.until >= 0) std::fprintf(out, " (what follows at %.2f)", r.until);
    if (r.loopsBackTo)
      std::fprintf(out, " (the script loops back to [%s])", r.loopsBackTo);
    else if (r.loopsBackToEntry >= 0)
      std::fprintf(out, " (the script loops back)");
    std::fputc('\n', out);
  }
  std::fprintf(out, "sync markers:");
  for (const TimelineMarker& m : t.markers) {
    const char* label = SyncLabel(m.marker);
    std::fprintf(out, " %d at %.2f%s%s%s", m.marker, m.time, label ? " [" : "", label ? label : "",
                 label ? "]" : "");
  }
  std::fprintf(out, "%s\n", t.markers.empty() ? " none" : "");
  if (t.songStart < 0)
    std::fprintf(out, "song: none played\n");
  else if (t.songEnd < 0)
    std::fprintf(out, "song: from %.2f, still playing at %.2f\n", t.songStart, t.endTime);
  else
    std::fprintf(out, "song: from %.2f to %.2f (%.2f s long)\n", t.songStart, t.songEnd,
                 t.songEnd - t.songStart);
  std::fprintf(out, "end: %.2f: %s\n", t.endTime, END_NAMES[t.end].text);
  std::fprintf(out, "never reached:");
  int32_t never = 0;
  for (int32_t l = 0; l < s.labels.size(); ++l)
    if (!s.labelPassed[l]) std::fprintf(out, " [%s]", s.labels[l].name), never++;
  std::fprintf(out, "%s\n", never ? "" : " none");
}

void PrintJsonString(std::FILE* out, const char* text) {
  std::fputc('"', out);
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '"' || *p == '\\')
      std::fprintf(out, "\\%c", *p);
    else if (*p < 0x20 || *p >= 0x7f)
      std::fprintf(out, "\\u%04x", *p);
    else
      std::fputc(*p, out);
  }
  std::fputc('"', out);
}

void PrintJsonTime(std::FILE* out, double seconds) {
  if (seconds < 0)
    std::fprintf(out, "null");
  else
    std::fprintf(out, "%.2f", seconds);
}

void PrintJson(std::FILE* out, const std::vector<Row>& rows, int32_t exitStatus) {
  const ScriptState& s = scriptState;
  const TimelineRecord& t = shellState.timeline;
  std::fprintf(out, "{\"script\":\"test.scr\",\"entries\":[");
  for (size_t i = 0; i < rows.size(); i++) {
    const Row& r = rows[i];
    std::fprintf(out, "%s{\"time\":", i ? "," : "");
    PrintJsonTime(out, r.time);
    std::fprintf(out, ",\"kind\":\"%s\",\"text\":", r.kind);
    PrintJsonString(out, r.text);
    std::fprintf(out, ",\"file\":");
    PrintJsonString(out, r.file);
    std::fprintf(out, ",\"line\":%d", r.line);
    if (r.until >= 0) std::fprintf(out, ",\"until\":%.2f", r.until);
    // The key is absent when the entry never jumped back, and null when it jumped to an entry
    // without a label.
    if (r.loopsBackToEntry >= 0) {
      std::fprintf(out, ",\"loopsBackTo\":");
      if (r.loopsBackTo)
        PrintJsonString(out, r.loopsBackTo);
      else
        std::fprintf(out, "null");
    }
    std::fputc('}', out);
  }
  std::fprintf(out, "],\"markers\":[");
  for (size_t i = 0; i < t.markers.size(); i++) {
    const char* label = SyncLabel(t.markers[i].marker);
    std::fprintf(out, "%s{\"marker\":%d,\"time\":%.2f,\"label\":", i ? "," : "", t.markers[i].marker,
                 t.markers[i].time);
    if (label)
      PrintJsonString(out, label);
    else
      std::fprintf(out, "null");
    std::fputc('}', out);
  }
  std::fprintf(out, "],\"song\":");
  if (t.songStart < 0) {
    std::fprintf(out, "null");
  } else {
    std::fprintf(out, "{\"start\":%.2f,\"end\":", t.songStart);
    PrintJsonTime(out, t.songEnd);
    std::fprintf(out, ",\"length\":");
    // A song still playing at the end has neither an end nor a length, so both are null.
    PrintJsonTime(out, t.songEnd < 0 ? -1.0 : t.songEnd - t.songStart);
    std::fputc('}', out);
  }
  std::fprintf(out, ",\"end\":{\"kind\":\"%s\",\"time\":%.2f},\"neverReached\":[", END_NAMES[t.end].json,
               t.endTime);
  int32_t never = 0;
  for (int32_t l = 0; l < s.labels.size(); ++l) {
    if (s.labelPassed[l]) continue;
    if (never++) std::fputc(',', out);
    PrintJsonString(out, s.labels[l].name);
  }
  std::fprintf(out, "],\"exitStatus\":%d}\n", exitStatus);
}

}  // namespace

void TimelineBegin(int32_t json) {
  TimelineRecord& t = shellState.timeline;
  t = TimelineRecord{};
  t.json = json;
  t.entryTime.assign(SCRIPT_MAX_ENTRIES, -1.0);
  t.stampTarget.assign(SCRIPT_MAX_ENTRIES, -1.0);
  t.loopsTo.assign(SCRIPT_MAX_ENTRIES, -1);
  // The held stdout must be given back through this saved value, which TimelineReport does before
  // anything else.
  t.savedStdout = ConsoleHoldStdout();
  scriptState.hooks.entryPassed = OnEntryPassed;
  SetSyncMarkerSource(PopAndNoteMarker);
}

// Runs after each step, and the order of its checks matters. The song's end is noted first, so
// that it is not lost when the same step also terminates the script.
void TimelineAfterFrame(int64_t) {
  TimelineRecord& t = shellState.timeline;
  const ScriptState& s = scriptState;
  t.frames++;
  const bool playing = midiState.playing.load() != 0;
  // The first step found silent after the song's start counts as its end; later songs do not move
  // it.
  if (!playing && t.songStart >= 0 && t.songEnd < 0) t.songEnd = Now();
  if (s.terminate) return;  // the main loop ends the show after this step
  if (s.currentEntry >= s.entries.size()) return Stop(TIMELINE_SCRIPT_END);
  // Only a sync marker can leave a loop, and markers come only while the song plays.
  if (t.jumpedBack && !playing) return Stop(TIMELINE_LOOPS);
  // A jump made while the song plays is forgotten here, as a marker may still lead out of the
  // loop. Without music, the first jump back already ends the run.
  t.jumpedBack = 0;
  if (Now() > TIMELINE_MAX_SECONDS) Stop(TIMELINE_TOO_LONG);
}

// Given to the main loop as its drawing hook: the steps run as usual, but no picture is made.
void TimelineSkipDraw() {}

void TimelineReport(int32_t exitStatus) {
  TimelineRecord& t = shellState.timeline;
  ConsoleGiveBackStdout(t.savedStdout);
  if (t.frames == 0) return;  // the show never ran: its error says why
  if (t.end == TIMELINE_RUNNING) {
    // Stop was not called, so the reason comes from the final state: a fatal error outweighs a
    // terminate flag that is also set.
    t.end = scriptState.terminate && !shellState.fatalError ? TIMELINE_TERMINATED : TIMELINE_FAILED;
    t.endTime = Now();
  }
  const std::vector<Row> rows = Rows();
  if (t.json)
    PrintJson(stdout, rows, exitStatus);
  else
    PrintTable(stdout, rows);
  std::fflush(stdout);
}
