#pragma once
// The script engine's one state record: the loaded entry and label tables,
// the timeline, the current command, the universes, the list of open objects
// and the hooks other modules plug in at start-up.

#include <cstdint>

#include "core/fixed_list.h"

constexpr int32_t SCRIPT_MAX_ENTRIES = 1000;
constexpr int32_t SCRIPT_MAX_LABELS = 100;
constexpr int32_t SCRIPT_NAME_SIZE = 64;   // names: at most 63 characters
constexpr int32_t SCRIPT_TEXT_SIZE = 128;  // command entry text
constexpr int32_t SCRIPT_MAX_FILES = 64;   // script files named in error locations
constexpr int32_t SCRIPT_MAX_INCLUDE_DEPTH = 32;
constexpr int32_t COMMAND_MAX_ARGS = 64;
constexpr int32_t COMMAND_COUNT = 45;
constexpr int32_t SYNC_MAX = 20;
constexpr int32_t UNIVERSE_MAX = 20;
constexpr int32_t ELEMENT_MAX = 100;
constexpr int32_t OPEN_OBJECT_MAX = 100;

struct ScriptLabel {
  char name[SCRIPT_NAME_SIZE];
  int32_t entryIndex;  // index of the entry that follows the label
};

// Where an entry stands in the script files: index into fileNames (-1 unknown), 1-based line.
struct SourceLocation {
  int32_t file;
  int32_t line;
};

struct ScriptLines;  // script/clean.h

struct ScriptEntry {
  float value;                  // time stamp in seconds; 0 for a command entry
  char text[SCRIPT_TEXT_SIZE];  // command entry: name to closing parenthesis
  SourceLocation location;      // where the entry was read
  int32_t closeLine;            // command entry: the line of its ')' (or of the text's end)
  int32_t openLine;             // command entry: the line of its first '('; 0 without one
};

struct ScriptFileName {
  char name[SCRIPT_NAME_SIZE];
};

struct ScriptCommand {
  char name[SCRIPT_NAME_SIZE];                    // commandName
  char args[COMMAND_MAX_ARGS][SCRIPT_NAME_SIZE];  // commandArgs
  int32_t argCount;                               // commandArgCount
};

struct SyncRecord {
  char label[SCRIPT_NAME_SIZE];
  int32_t marker;
  int32_t entryIndex;  // the SyncMidi entry that registered it (for error locations)
};

enum ElementKind : int32_t {
  ELEMENT_REMOVED = -1,
  ELEMENT_NONE = 0,
  ELEMENT_PKF = 1,
  ELEMENT_BSP = 2,
  ELEMENT_P3D = 3,
  ELEMENT_FX = 4,
  ELEMENT_ANM = 5,
};
constexpr int32_t ELEMENT_KIND_COUNT = 6;

struct Element {
  int32_t kind;
  void* data;
};

struct Universe {
  int32_t inUse;
  char name[SCRIPT_NAME_SIZE];
  int32_t elementCount;  // slots used so far, removed ones included
  Element elements[ELEMENT_MAX];
  uint16_t* depthBuffer;
  float camera[6];  // x, y, z, a, b, c
  float projection;
};

struct OpenObject {
  char name[SCRIPT_NAME_SIZE];
  int32_t used;
};

// Operations of one element kind, filled by the module that owns the kind.
// Any slot may be null; fill it with designated initializers, leaving out the
// slots a kind does not use. name: the object name FindElement compares (P3D, FX, ANM).
struct ElementOps {
  void (*step)(int32_t universe, void* data) = nullptr;
  void (*animate)(int32_t universe, void* data) = nullptr;  // pre-draw pass (camera paths, bone poses)
  void (*draw)(int32_t universe, void* data) = nullptr;
  const char* (*name)(const void* data) = nullptr;
};

struct CommandArguments;
struct EffectNames;  // script/check_flow.h
using CommandHandler = void (*)(const CommandArguments& args);
// A check-mode test of one command: reports problems through CheckProblem (check.h).
using CommandCheck = void (*)(const CommandArguments& args);

// What start-up plugs in; kept across ScriptStateReset.
struct ScriptHooks {
  CommandHandler handlers[COMMAND_COUNT];
  CommandCheck checks[COMMAND_COUNT];
  ElementOps elementOps[ELEMENT_KIND_COUNT];
  int32_t (*popSyncMarker)();          // replaces the sequencer's queue when set
  void (*p3dKilled)(int32_t slot);     // KillP3D, before the set goes (effects working on it let go)
  void (*entryPassed)(int32_t entry);  // before the timeline consumes the entry (--timeline)
  int (*effectNames)(const char* effect, EffectNames* out);  // check mode: what FxOn names (check_flow.h)
};

struct ScriptState {
  // Loaded script.
  FixedList<ScriptEntry, SCRIPT_MAX_ENTRIES> entries;
  FixedList<ScriptLabel, SCRIPT_MAX_LABELS> labels;
  FixedList<ScriptFileName, SCRIPT_MAX_FILES> fileNames;

  // Loader: the text being parsed, the line of each of its characters, its file.
  const char* text;
  const ScriptLines* textLines;  // where each source line starts in text
  int32_t textFile;
  int32_t includeDepth;
  int32_t loadStopped;           // the table is full: nothing more is parsed
  SourceLocation parseLocation;  // the token being parsed
  char parseToken[SCRIPT_TEXT_SIZE];
  int32_t parsing;  // 1 while a file is parsed

  // Timeline.
  float scriptTime;
  float nextCommandTime;
  int32_t currentEntry;
  int32_t slideTarget;
  int32_t terminate;
  FixedList<SyncRecord, SYNC_MAX> syncs;
  ScriptCommand command;
  int32_t runningEntry;  // entry whose command runs now; -1 none
  int32_t spanNamed;     // the last entry whose '(' left open on its line was named; -1 none
  int32_t jumpsBack;     // jumps to an entry at or before the jumping one: loops of the show
  // Labels the timeline has passed (consumed the entry after them or ended
  // there): the last one, -1 none, and a flag for each that was ever passed.
  int32_t lastLabel;
  uint8_t labelPassed[SCRIPT_MAX_LABELS];

  // Frame buffers and the 3D engine's frame.
  uint32_t* targetFrame;
  uint32_t* spareFrame;
  uint32_t* shownFrame;
  uint16_t* engineDepthBuffer;  // the engine's own depth buffer, restored at shutdown
  int32_t engineWidth;
  int32_t engineHeight;

  // Universes.
  Universe universes[UNIVERSE_MAX];
  int32_t universeCount;  // slots ever used
  int32_t selectedUniverse;
  int32_t globalUniverse;

  // List of open objects.
  OpenObject openObjects[OPEN_OBJECT_MAX];
  int32_t openObjectCount;

  // Check mode: exceptions are reported as problems instead of ending the show.
  int32_t checking;
  int32_t problemCount;

  ScriptHooks hooks;
};

extern ScriptState scriptState;

// Clears everything except the hooks and the frame size.
void ScriptStateReset();
// Clears the hooks too (tests).
void ScriptHooksReset();
