// The check's walk of the timeline (see check_flow.h).

#include "script/check_flow.h"

#include <cstdio>
#include <cstring>

#include "core/stackheap.h"
#include "pd3d/p3d_check.h"
#include "pd3d/pd3d_state.h"
#include "script/check.h"
#include "script/command.h"
#include "script/suggest.h"
#include "script/text.h"
#include "script/timeline.h"

namespace {

// When names, facts or set textures run out, the walk sets overflow and reports nothing for the
// script; when counted universes run out, only the further universes go uncounted.
constexpr int32_t FLOW_MAX_NAMES = 512;
constexpr int32_t FLOW_MAX_FACTS = 1024;
// One bit per fact, 1024 / 64 = 16 words. FLOW_MAX_FACTS has to stay a multiple of 64, since the
// division rounds down and the last facts would have no word.
constexpr int32_t FLOW_FACT_WORDS = FLOW_MAX_FACTS / 64;
constexpr int32_t FLOW_MAX_COUNTED = 32;         // universes whose insertions are counted
constexpr int32_t FLOW_MAX_SET_TEXTURES = 2048;  // texture facts of all LoadP3D entries

// Kinds whose first name is a universe: they go with it.
constexpr bool InUniverse(int32_t kind) {
  return kind == FACT_SHOWN || kind == FACT_P3D_PLAYING || kind == FACT_PKF_PLAYING ||
         kind == FACT_ANM_PLAYING || kind == FACT_FX_ON || kind == FACT_BSP_SHOWN;
}

// A statement that may be true at a point of the timeline. For the kinds of InUniverse, a is the
// universe and b the element's name; FACT_UNIVERSE and FACT_SELECTED keep their name in a and
// FLOW_NONE in b.
struct FlowFact {
  int32_t kind;
  int32_t a;  // name indices, FLOW_NONE or FLOW_UNKNOWN
  int32_t b;
};

// The textures one LoadP3D entry's set holds, read once.
struct SetTextures {
  int32_t read;
  int32_t first;  // into TimelineWalk::textureFacts
  int32_t count;
  int32_t unknown;  // the set could not be read
};

}  // namespace

// What is known just before an entry, merged over the paths that lead there. The bit positions are
// indices into TimelineWalk::facts, so a state means nothing without its walk.
struct FlowState {
  uint64_t facts[FLOW_FACT_WORDS];
  uint64_t seen[FLOW_FACT_WORDS];  // held at some point of some path here: a need that fails says "gone"
  uint64_t must[FLOW_FACT_WORDS];  // held on every path here (elements left where a universe goes)
  int16_t insertions[FLOW_MAX_COUNTED];  // the fewest any path made since the universe was made
  int32_t reached;
};

// One zeroed block holds the whole walk. Names and facts are only appended, never moved or
// removed, because the states refer to them by index.
struct TimelineWalk {
  char names[FLOW_MAX_NAMES][SCRIPT_NAME_SIZE];
  int32_t nameCount;
  FlowFact facts[FLOW_MAX_FACTS];
  int32_t factCount;
  int32_t counted[FLOW_MAX_COUNTED];  // name index of each counted universe
  int32_t countedCount;
  int32_t overflow;  // a table ran full: the walk says nothing
  SetTextures setTextures[SCRIPT_MAX_ENTRIES];
  int32_t textureFacts[FLOW_MAX_SET_TEXTURES];
  int32_t textureFactCount;
  FlowState in[SCRIPT_MAX_ENTRIES];  // the facts before each entry
  int32_t queue[SCRIPT_MAX_ENTRIES];
  int32_t queued[SCRIPT_MAX_ENTRIES];
  int32_t queueCount;
};

namespace {

// Compares exactly, case included. A name that was never interned gives FLOW_NONE, the same answer
// as a null name.
int32_t FindName(const TimelineWalk& w, const char* name) {
  if (!name) return FLOW_NONE;
  for (int32_t i = 0; i < w.nameCount; ++i)
    if (std::strcmp(w.names[i], name) == 0) return i;
  return FLOW_NONE;
}

int32_t InternName(TimelineWalk& w, const char* name) {
  if (!name) return FLOW_NONE;
  const int32_t found = FindName(w, name);
  if (found != FLOW_NONE) return found;
  if (w.nameCount == FLOW_MAX_NAMES) {
    w.overflow = 1;
    return FLOW_NONE;
  }
  CopyName(w.names[w.nameCount], name, SCRIPT_NAME_SIZE);
  return w.nameCount++;
}

// A fact is identified by all three values, so the same element name in two universes makes two
// facts.
int32_t FindFact(const TimelineWalk& w, int32_t kind, int32_t a, int32_t b) {
  for (int32_t i = 0; i < w.factCount; ++i)
    if (w.facts[i].kind == kind && w.facts[i].a == a && w.facts[i].b == b) return i;
  return -1;
}

int32_t InternFact(TimelineWalk& w, int32_t kind, int32_t a, int32_t b) {
  const int32_t found = FindFact(w, kind, a, b);
  if (found >= 0) return found;
  if (w.factCount == FLOW_MAX_FACTS) {
    w.overflow = 1;
    return -1;
  }
  w.facts[w.factCount] = FlowFact{kind, a, b};
  return w.factCount++;
}

// Fact 130 is bit 2 of word 2 (130 / 64 = 2, 130 % 64 = 2). A negative index reads as false, so
// the result of a failed FindFact can be passed straight in.
bool Holds(const FlowState& s, int32_t fact) { return fact >= 0 && (s.facts[fact / 64] >> (fact % 64) & 1); }
bool Seen(const FlowState& s, int32_t fact) { return fact >= 0 && (s.seen[fact / 64] >> (fact % 64) & 1); }
bool Must(const FlowState& s, int32_t fact) { return fact >= 0 && (s.must[fact / 64] >> (fact % 64) & 1); }
// A fact made on this way; certain: made on every way that comes here (not in one of several universes).
void Set(FlowState& s, int32_t fact, bool certain = true) {
  // InternFact gives -1 when the table is full; the walk is then marked as overflowed and the fact
  // is dropped.
  if (fact < 0) return;
  s.facts[fact / 64] |= uint64_t{1} << (fact % 64);
  s.seen[fact / 64] |= uint64_t{1} << (fact % 64);
  if (certain) s.must[fact / 64] |= uint64_t{1} << (fact % 64);
}
// The fact stays possible but is no longer certain: FlowNeed still accepts it, FlowRefuse no
// longer objects to it.
void ClearMust(FlowState& s, int32_t fact) {
  if (fact >= 0) s.must[fact / 64] &= ~(uint64_t{1} << (fact % 64));
}
// Leaves the seen bit alone, which is how ReportNeed can later tell "gone again" from "never
// made".
void Clear(TimelineWalk&, FlowState& s, int32_t fact) {
  if (fact >= 0) s.facts[fact / 64] &= ~(uint64_t{1} << (fact % 64));
  ClearMust(s, fact);
}

// The counted slot of a universe name (taken on first use), or -1.
int32_t CountedSlot(TimelineWalk& w, int32_t universe) {
  if (universe < 0) return -1;
  for (int32_t i = 0; i < w.countedCount; ++i)
    if (w.counted[i] == universe) return i;
  // A full table does not set overflow: only the element count of this universe is lost, and the
  // other checks go on.
  if (w.countedCount == FLOW_MAX_COUNTED) return -1;
  w.counted[w.countedCount] = universe;
  return w.countedCount++;
}

// The one universe every path has selected, FLOW_UNKNOWN when paths differ
// or the selection cannot be named.
int32_t SelectedUniverse(const TimelineWalk& w, const FlowState& s) {
  int32_t selected = FLOW_UNKNOWN;
  for (int32_t i = 0; i < w.factCount; ++i) {
    if (w.facts[i].kind != FACT_SELECTED || !Holds(s, i)) continue;
    // A second held selection, or one without a name, makes the answer unknown. With "global"
    // selected on one path and "a" on another, both facts hold after the join and the result is
    // FLOW_UNKNOWN.
    if (selected != FLOW_UNKNOWN || w.facts[i].a < 0) return FLOW_UNKNOWN;
    selected = w.facts[i].a;
  }
  return selected;
}

// Weaker than SelectedUniverse: several named selections still count as known, and only a held
// selection without a name makes this false.
bool SelectionKnown(const TimelineWalk& w, const FlowState& s) {
  for (int32_t i = 0; i < w.factCount; ++i)
    if (w.facts[i].kind == FACT_SELECTED && Holds(s, i) && w.facts[i].a < 0) return false;
  return true;
}

// The element kind name (as KillUniverse names it) of a fact in a universe.
const char* ElementKindOf(int32_t kind) {
  switch (kind) {
    case FACT_SHOWN:
      return "P3D";
    case FACT_PKF_PLAYING:
      return "PKF";
    case FACT_ANM_PLAYING:
      return "ANM";
    case FACT_BSP_SHOWN:
      return "BSP";
    // FlowNeedEmpty, the caller, passes only kinds of InUniverse and skips FACT_P3D_PLAYING, so
    // what is left here is FACT_FX_ON.
    default:
      return "FX";
  }
}

// Joins from into to; 1 when to changed.
int Join(FlowState& to, const FlowState& from) {
  if (!from.reached) return 0;
  // The first path to arrive is copied whole. Merging it into the zeroed state would wipe its must
  // bits and pull its insertion counts down to 0.
  if (!to.reached) {
    to = from;
    return 1;
  }
  int changed = 0;
  for (int32_t i = 0; i < FLOW_FACT_WORDS; ++i) {
    // Possible facts are united and certain ones intersected: facts 011 and 101 give 111, must 011
    // and 101 give 001. Bits are only added to facts and seen and only removed from must, so an
    // entry can change only a limited number of times and the walk ends.
    const uint64_t joined = to.facts[i] | from.facts[i], seen = to.seen[i] | from.seen[i];
    const uint64_t must = to.must[i] & from.must[i];
    changed |= joined != to.facts[i] || seen != to.seen[i] || must != to.must[i];
    to.facts[i] = joined;
    to.seen[i] = seen;
    to.must[i] = must;
  }
  // The lowest count wins: 5 insertions on one path and 3 on another leave 3, so a full universe
  // is reported only when every path has filled it.
  for (int32_t i = 0; i < FLOW_MAX_COUNTED; ++i)
    if (from.insertions[i] < to.insertions[i]) {
      to.insertions[i] = from.insertions[i];
      changed = 1;
    }
  return changed;
}

// The queued flag keeps an entry from standing in the queue twice, so the queue needs no more room
// than there are entries.
void Enqueue(TimelineWalk& w, int32_t entry) {
  if (w.queued[entry]) return;
  w.queued[entry] = 1;
  w.queue[w.queueCount++] = entry;
}

void Flow(TimelineWalk& w, const FlowState& state, int32_t entry) {
  // Ends the path for the -1 of Step or of an unknown label, and for the step past the last entry.
  if (!scriptState.entries.contains(entry)) return;
  if (Join(w.in[entry], state)) Enqueue(w, entry);
}

int32_t LabelEntry(const char* label) {
  const int32_t index = FindLabel(label);
  return index < 0 ? -1 : scriptState.labels[index].entryIndex;
}

// Copies pattern with every "%s" replaced by name.
void FillName(char* out, size_t size, const char* pattern, const char* name) {
  size_t n = 0;
  for (const char* p = pattern; *p && n + 1 < size; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      for (const char* q = name ? name : ""; *q && n + 1 < size; ++q) out[n++] = *q;
      ++p;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = 0;
}

struct KindNames {
  const TimelineWalk* walk;
  int32_t kind;
};

// The names the walk made of a kind, for "did you mean".
void EachNameOfKind(const void* from, const char*, NameVisitor visit, void* context) {
  const KindNames& k = *static_cast<const KindNames*>(from);
  const TimelineWalk& w = *k.walk;
  for (int32_t i = 0; i < w.factCount; ++i) {
    if (w.facts[i].kind != k.kind) continue;
    // Facts in a universe carry the name to suggest in b, the others in a. Facts that no longer
    // hold are offered too.
    const int32_t n = InUniverse(k.kind) ? w.facts[i].b : w.facts[i].a;
    if (n >= 0) visit(context, w.names[n]);
  }
}

void ReportNeed(const FlowStep& step, int32_t kind, int32_t fact, const char* name, const char* text,
                const char* maker, const char* universe) {
  // The filled texts reach CheckProblem as arguments of a fixed format, so a percent sign in a
  // script's name is printed and not interpreted.
  char message[256], made[160], where[96] = "";
  FillName(message, sizeof message, text, name);
  FillName(made, sizeof made, maker, name);
  if (universe) std::snprintf(where, sizeof where, " in universe '%s'", universe);
  // A fact that held on some path here was made and then removed; otherwise nothing before this
  // point made it. A fact of -1 always gives the second wording.
  if (Seen(*step.state, fact))
    CheckProblem("%s (%s ran%s, but it is gone again at this point of the timeline)", message, made, where);
  else
    CheckProblem("%s (no %s runs%s before this point of the timeline)", message, made, where);
  const KindNames names{step.walk, kind};
  if (name) SuggestName(name, EachNameOfKind, &names);
}

// Runs entry's rule on state; returns where the timeline goes next within
// the same pass (-1: nowhere, the show stops or waits for a jump).
int32_t Step(TimelineWalk& w, FlowState& state, int32_t entry, int32_t reporting) {
  const ScriptEntry& e = scriptState.entries[entry];
  // Time passes at a stamp but no fact changes. The entries skipped below (unreadable, unknown
  // command, wrong argument count) also pass the state on unchanged.
  if (e.value != 0.0f) return entry + 1;
  // Uses the same command record as CheckEntry and overwrites it, so nothing read from it earlier
  // survives a step.
  ScriptCommand& command = scriptState.command;
  if (!SplitCommand(e.text, &command) || !command.name[0]) return entry + 1;
  const int32_t index = FindCommand(command.name);
  if (index < 0) return entry + 1;
  const CommandDef& def = CommandTable()[index];
  if (!ArgumentCountValid(def, command.argCount)) return entry + 1;
  // A Goto has no rule applied here; it only redirects the path, and an unknown label ends it with
  // -1.
  if (std::strcmp(command.name, "Goto") == 0) return LabelEntry(command.args[0]);
  CommandArguments args;
  PrepareArguments(command, def, &args);
  if (const FlowRule* rule = FindFlowRule(command.name)) {
    FlowStep step{&w, &state, &args, entry, reporting, 0};
    rule->apply(step);
  }
  return std::strcmp(command.name, "Terminate") == 0 ? -1 : entry + 1;
}

void InitialState(TimelineWalk& w, FlowState& s) {
  s = FlowState{};
  // Join ignores a state that is not marked as reached, so without this no fact would leave the
  // first entry.
  s.reached = 1;
  // The show starts with the universe "global" made and selected. These are the first things
  // interned: name 0, facts 0 and 1.
  const int32_t global = InternName(w, "global");
  Set(s, InternFact(w, FACT_UNIVERSE, global, FLOW_NONE));
  Set(s, InternFact(w, FACT_SELECTED, global, FLOW_NONE));
}

// Runs as the callback of WithCheckedSet, with the FlowStep as its context, and turns the named
// textures with pixels in pd3dState into facts.
void CollectTexture(pd3d_object&, int read, void* context) {
  auto& found = *static_cast<FlowStep*>(context);
  TimelineWalk& w = *found.walk;
  SetTextures& t = w.setTextures[found.entry];
  if (!read) {
    t.unknown = 1;
    return;
  }
  const Pd3dState& p = pd3dState;
  for (int32_t i = 1; i < p.textureCount; ++i) {
    if (!p.textures[i].pixels || !p.textures[i].name[0]) continue;
    const int32_t fact = InternFact(w, FACT_TEXTURE, InternName(w, p.textures[i].name), FLOW_NONE);
    if (fact < 0 || w.textureFactCount == FLOW_MAX_SET_TEXTURES) {
      w.overflow = 1;
      return;
    }
    // The facts of one entry lie side by side, because its set is collected in one go; first and
    // count are enough to find them again.
    w.textureFacts[w.textureFactCount++] = fact;
    ++t.count;
  }
}

// Swallows the file's problems while the walk reads a set, so the walk itself prints nothing about
// them.
void IgnoreProblem(void*, const char*) {}

}  // namespace

void SetEffectNamesLookup(EffectNamesLookup lookup) { scriptState.hooks.effectNames = lookup; }

// Clears *out first, so without a lookup installed the caller gets an empty record and 0.
int FlowEffectNames(const char* effect, EffectNames* out) {
  *out = EffectNames{};
  return scriptState.hooks.effectNames ? scriptState.hooks.effectNames(effect, out) : 0;
}

// When an earlier need of the same command failed, the fact is only possible: later needs do not
// repeat the complaint, and later refusals do not count on it.
void FlowAdd(FlowStep& step, int32_t kind, const char* a, const char* b) {
  TimelineWalk& w = *step.walk;
  Set(*step.state, InternFact(w, kind, InternName(w, a), InternName(w, b)), !step.failed);
}

void FlowRemove(FlowStep& step, int32_t kind, const char* a, const char* b) {
  const TimelineWalk& w = *step.walk;
  Clear(*step.walk, *step.state, FindFact(w, kind, FindName(w, a), FindName(w, b)));
}

// One path that holds the fact is enough, so it complains only when none does. failed is set in
// the silent walk as well, so that both passes handle the facts that follow alike.
int FlowNeed(FlowStep& step, int32_t kind, const char* name, const char* text, const char* maker) {
  const TimelineWalk& w = *step.walk;
  const int32_t fact = FindFact(w, kind, FindName(w, name), FLOW_NONE);
  if (Holds(*step.state, fact)) return 1;
  step.failed = 1;
  if (step.reporting) ReportNeed(step, kind, fact, name, text, maker, nullptr);
  return 0;
}

// The counterpart of FlowNeed: it objects only when the fact holds on every path, and one path
// without it is enough to stay silent.
void FlowRefuse(FlowStep& step, int32_t kind, const char* name, const char* text, const char* held) {
  const TimelineWalk& w = *step.walk;
  if (!Must(*step.state, FindFact(w, kind, FindName(w, name), FLOW_NONE))) return;
  step.failed = 1;
  if (!step.reporting) return;
  char message[256];
  FillName(message, sizeof message, text, name);
  CheckProblem("%s (%s on every way to this point of the timeline)", message, held);
}

void FlowRefuseInSelected(FlowStep& step, int32_t kind, const char* name, const char* text,
                          const char* held) {
  const TimelineWalk& w = *step.walk;
  const int32_t selected = SelectedUniverse(w, *step.state);
  // With paths that select different universes, no single one can be blamed, so nothing is
  // refused.
  if (selected < 0) return;
  for (int32_t i = 0; i < w.factCount; ++i) {
    const FlowFact& f = w.facts[i];
    if (f.kind != kind || f.a != selected || f.b < 0 || !EqualIgnoringCase(w.names[f.b], name) ||
        !Must(*step.state, i))
      continue;
    step.failed = 1;
    if (!step.reporting) return;
    char message[256];
    FillName(message, sizeof message, text, name);
    CheckProblem("%s (%s in universe '%s' on every way to this point of the timeline)", message, held,
                 w.names[selected]);
    return;
  }
}

void FlowNeedSomewhere(FlowStep& step, int32_t kind, const char* name, const char* text, const char* maker) {
  const TimelineWalk& w = *step.walk;
  // Asks the fact table and not the state: an entry walked anywhere in the script satisfies it,
  // even one later in the timeline or one whose fact is gone again.
  if (FindFact(w, kind, FindName(w, name), FLOW_NONE) >= 0) return;
  step.failed = 1;
  if (step.reporting) ReportNeed(step, kind, -1, name, text, maker, nullptr);
}

int FlowHolds(const FlowStep& step, int32_t kind, const char* name) {
  const TimelineWalk& w = *step.walk;
  return Holds(*step.state, FindFact(w, kind, FindName(w, name), FLOW_NONE));
}

// Succeeds only when exactly one named fact of the kind holds; with none or two it returns 0 and
// leaves *name untouched. The name points into the walk and dies with it.
int FlowOnly(const FlowStep& step, int32_t kind, const char** name) {
  const TimelineWalk& w = *step.walk;
  int32_t found = -1;
  for (int32_t i = 0; i < w.factCount; ++i) {
    if (w.facts[i].kind != kind || w.facts[i].a < 0 || !Holds(*step.state, i)) continue;
    if (found >= 0) return 0;
    found = i;
  }
  if (found < 0) return 0;
  *name = w.names[w.facts[found].a];
  return 1;
}

void FlowRemoveAll(FlowStep& step, int32_t kind) {
  for (int32_t i = 0; i < step.walk->factCount; ++i)
    if (step.walk->facts[i].kind == kind) Clear(*step.walk, *step.state, i);
}

int FlowHoldsInSelected(const FlowStep& step, int32_t kind, const char* name) {
  const TimelineWalk& w = *step.walk;
  const FlowState& s = *step.state;
  // When the selection cannot be named, the need counts as met rather than risk a false report.
  if (!SelectionKnown(w, s)) return 1;
  for (int32_t i = 0; i < w.factCount; ++i) {
    const FlowFact& f = w.facts[i];
    if (f.kind != kind || !Holds(s, i)) continue;
    // The fact counts if its universe is selected on at least one path. A null name accepts any
    // element of the kind there.
    const int32_t selected = FindFact(w, FACT_SELECTED, f.a, FLOW_NONE);
    if (!Holds(s, selected)) continue;
    if (!name || (f.b >= 0 && EqualIgnoringCase(w.names[f.b], name))) return 1;
  }
  return 0;
}

void FlowNeedInSelected(FlowStep& step, int32_t kind, const char* name, const char* text, const char* maker) {
  if (FlowHoldsInSelected(step, kind, name)) return;
  step.failed = 1;
  if (!step.reporting) return;
  const TimelineWalk& w = *step.walk;
  const int32_t selected = SelectedUniverse(w, *step.state);
  // The fact whose past decides between "not yet" and "gone": any of the kind there when unnamed.
  int32_t fact = -1;
  // The first match is taken, and a later one replaces it only if it was seen. With no single
  // selected universe, fact stays -1 and the report names no universe.
  for (int32_t i = 0; i < w.factCount && selected >= 0; ++i)
    if (w.facts[i].kind == kind && w.facts[i].a == selected &&
        (name ? w.facts[i].b == FindName(w, name) : true) && (fact < 0 || Seen(*step.state, i)))
      fact = i;
  ReportNeed(step, kind, fact, name, text, maker, selected >= 0 ? w.names[selected] : nullptr);
}

void FlowAddInSelected(FlowStep& step, int32_t kind, const char* name) {
  TimelineWalk& w = *step.walk;
  FlowState& s = *step.state;
  const int32_t b = InternName(w, name);
  // With "a" selected on one path and "b" on another, the element becomes possible in both and
  // certain in neither.
  const bool certain = SelectedUniverse(w, s) >= 0 && !step.failed;
  // The count is fixed before the loop because InternFact appends to the table being walked.
  for (int32_t i = 0, count = w.factCount; i < count; ++i)
    if (w.facts[i].kind == FACT_SELECTED && Holds(s, i) && w.facts[i].a >= 0)
      Set(s, InternFact(w, kind, w.facts[i].a, b), certain);
}

void FlowRemoveInSelected(FlowStep& step, int32_t kind, const char* name) {
  TimelineWalk& w = *step.walk;
  // When one universe is known to be selected, its facts are cleared; otherwise the facts stay
  // possible, so later needs are not reported by mistake.
  const int32_t selected = SelectedUniverse(w, *step.state);
  for (int32_t i = 0; i < w.factCount; ++i) {
    const FlowFact& f = w.facts[i];
    if (f.kind != kind || (name && !(f.b >= 0 && EqualIgnoringCase(w.names[f.b], name)))) continue;
    if (f.a == selected)
      Clear(w, *step.state, i);
    else if (selected < 0)
      ClearMust(*step.state, i);  // which universe's goes is not known: none is certain any more
  }
}

void FlowRemoveEverywhere(FlowStep& step, int32_t kind, const char* name) {
  TimelineWalk& w = *step.walk;
  const int32_t b = FindName(w, name);
  for (int32_t i = 0; i < w.factCount; ++i)
    if (w.facts[i].kind == kind && w.facts[i].b == b) Clear(w, *step.state, i);
}

// Clearing every earlier selection first leaves a single one, so paths that had selected different
// universes agree again from here on.
void FlowSelect(FlowStep& step, const char* universe) {
  TimelineWalk& w = *step.walk;
  for (int32_t i = 0; i < w.factCount; ++i)
    if (w.facts[i].kind == FACT_SELECTED) Clear(w, *step.state, i);
  Set(*step.state, InternFact(w, FACT_SELECTED, InternName(w, universe), FLOW_NONE));
}

// A universe that goes: what it held goes with it, and a selection of it can no longer be named.
static void Forget(FlowStep& step, int32_t universe) {
  TimelineWalk& w = *step.walk;
  FlowState& s = *step.state;
  for (int32_t i = 0; i < w.factCount; ++i)
    if (w.facts[i].a == universe && InUniverse(w.facts[i].kind)) Clear(w, s, i);
  const int32_t selected = FindFact(w, FACT_SELECTED, universe, FLOW_NONE);
  if (Holds(s, selected)) {
    Clear(w, s, selected);
    // Until the next FlowSelect, the checks in the selected universe then stay silent, since
    // SelectionKnown is false and SelectedUniverse gives FLOW_UNKNOWN.
    Set(s, InternFact(w, FACT_SELECTED, FLOW_UNKNOWN, FLOW_NONE));
  }
  const int32_t slot = CountedSlot(w, universe);
  if (slot >= 0) s.insertions[slot] = 0;
}

void FlowKillUniverse(FlowStep& step, const char* universe) {
  const int32_t u = FindName(*step.walk, universe);
  if (u < 0) return;
  // Forget handles only the contents, the selection and the count, so the universe's own fact is
  // cleared here.
  Clear(*step.walk, *step.state, FindFact(*step.walk, FACT_UNIVERSE, u, FLOW_NONE));
  Forget(step, u);
}

void FlowMoveUniverse(FlowStep& step, const char* destination, const char* source) {
  TimelineWalk& w = *step.walk;
  FlowState& s = *step.state;
  const int32_t d = InternName(w, destination), from = FindName(w, source);
  if (d < 0 || from < 0 || d == from) return;
  // The destination is emptied first, so its old elements do not mix with the ones that arrive.
  for (int32_t i = 0; i < w.factCount; ++i)
    if (w.facts[i].a == d && InUniverse(w.facts[i].kind)) Clear(w, s, i);
  // Each held fact is copied with its certainty. This has to come before Forget, which clears the
  // source.
  for (int32_t i = 0, count = w.factCount; i < count; ++i)
    if (w.facts[i].a == from && InUniverse(w.facts[i].kind) && Holds(s, i))
      Set(s, InternFact(w, w.facts[i].kind, d, w.facts[i].b), Must(s, i));
  const int32_t fromSlot = CountedSlot(w, from), toSlot = CountedSlot(w, d);
  // The insertion count moves along with the contents; an uncounted source gives 0, which errs
  // towards silence.
  if (toSlot >= 0) s.insertions[toSlot] = fromSlot >= 0 ? s.insertions[fromSlot] : 0;
  Clear(w, s, FindFact(w, FACT_UNIVERSE, from, FLOW_NONE));
  Forget(step, from);
}

void FlowCreateUniverse(FlowStep& step, const char* universe) {
  TimelineWalk& w = *step.walk;
  const int32_t u = InternName(w, universe);
  Set(*step.state, InternFact(w, FACT_UNIVERSE, u, FLOW_NONE));
  const int32_t slot = CountedSlot(w, u);
  if (slot >= 0) step.state->insertions[slot] = 0;
}

void FlowInsertElement(FlowStep& step) {
  TimelineWalk& w = *step.walk;
  const int32_t slot = CountedSlot(w, SelectedUniverse(w, *step.state));
  if (slot < 0) return;
  int16_t& count = step.state->insertions[slot];
  // Exactly ELEMENT_MAX insertions pass and the next one is reported. The count then stays at
  // ELEMENT_MAX, and removing an element does not lower it.
  if (count < ELEMENT_MAX) {
    ++count;
    return;
  }
  step.failed = 1;
  if (step.reporting) {
    CheckProblem(
        "Too many elements in universe! (every way here has put %i elements into '%s' since it was "
        "made, and removed ones keep their slots)",
        static_cast<int>(ELEMENT_MAX), w.names[w.counted[slot]]);
  }
}

// Relies on the enumeration: kind + 1 must be the fact that a second copy of the same name may be
// loaded.
void FlowLoadTwice(FlowStep& step, int32_t kind, const char* name) {
  const TimelineWalk& w = *step.walk;
  if (Holds(*step.state, FindFact(w, kind, FindName(w, name), FLOW_NONE))) FlowAdd(step, kind + 1, name);
  FlowAdd(step, kind, name);
}

void FlowKillOneOf(FlowStep& step, int32_t kind, const char* name) {
  const TimelineWalk& w = *step.walk;
  // After two loads of a name, both facts hold; a kill then only makes the name uncertain, as a
  // copy may remain. After a single load, the kill removes it.
  if (!Holds(*step.state, FindFact(w, kind + 1, FindName(w, name), FLOW_NONE)))
    FlowRemove(step, kind, name);
  else
    ClearMust(*step.state, FindFact(w, kind, FindName(w, name), FLOW_NONE));
}

void FlowUncertain(FlowStep& step, int32_t kind) {
  for (int32_t i = 0; i < step.walk->factCount; ++i)
    if (step.walk->facts[i].kind == kind) ClearMust(*step.state, i);
}

void FlowNeedEmpty(FlowStep& step, const char* universe) {
  // Unlike the other checks it never sets failed, so the silent walk can skip it altogether.
  if (!step.reporting) return;
  const TimelineWalk& w = *step.walk;
  const int32_t u = FindName(w, universe);
  if (u < 0 || !Must(*step.state, FindFact(w, FACT_UNIVERSE, u, FLOW_NONE))) return;
  // Stops at the first certain element, so a universe that still holds several gives one report.
  for (int32_t i = 0; i < w.factCount; ++i) {
    const FlowFact& f = w.facts[i];
    // A set's playing goes with its element, which FACT_SHOWN names.
    if (f.a != u || !InUniverse(f.kind) || f.kind == FACT_P3D_PLAYING || !Must(*step.state, i)) continue;
    CheckProblem(
        "Still Elements of type '%s' in Universe '%s' in KillUniverse! (%s%s%s is still in it on every "
        "way here)",
        ElementKindOf(f.kind), w.names[u], ElementKindOf(f.kind), f.b >= 0 ? " " : "",
        f.b >= 0 ? w.names[f.b] : "");
    return;
  }
}

void FlowAddSetTextures(FlowStep& step, const char* file) {
  TimelineWalk& w = *step.walk;
  SetTextures& t = w.setTextures[step.entry];
  // An entry may be stepped many times, once per change of its state and again for the report, but
  // its file is read only the first time.
  if (!t.read) {
    t.read = 1;
    t.first = w.textureFactCount;
    if (ScriptFileExists(file))
      WithCheckedSet(file, ProblemSink{IgnoreProblem, nullptr}, CollectTexture, &step);
    else
      t.unknown = 1;
  }
  // A set that could not be read adds a texture fact without a name; textures collected before the
  // failure are still added below.
  if (t.unknown) FlowAdd(step, FACT_ANY_TEXTURE, nullptr);
  for (int32_t i = 0; i < t.count; ++i) Set(*step.state, w.textureFacts[t.first + i]);
}

TimelineWalk* WalkTimeline() {
  const ScriptState& script = scriptState;
  if (script.entries.empty()) return nullptr;
  auto* w = static_cast<TimelineWalk*>(pmalloc(sizeof(TimelineWalk)));
  if (!w) return nullptr;
  // Zeroing marks every entry as unreached and every texture set as unread, which Join and
  // FlowAddSetTextures rely on.
  std::memset(w, 0, sizeof *w);
  InitialState(*w, w->in[0]);
  Enqueue(*w, 0);
  // Runs until no entry's state changes. With a Goto at entry 3 back to entry 1, entry 1 is queued
  // again only if the lap brought something new; a lap that changes nothing ends it.
  while (w->queueCount > 0 && !w->overflow) {
    const int32_t entry = w->queue[--w->queueCount];
    w->queued[entry] = 0;
    // A copy, because Step alters it, while in[entry] must stay the merged state before the entry
    // for later joins and for the report.
    FlowState state = w->in[entry];
    // A registered marker may arrive before any entry runs: its label is reached from here.
    for (int32_t i = 0; i < w->factCount; ++i)
      if (w->facts[i].kind == FACT_SYNC && Holds(state, i))
        Flow(*w, state, LabelEntry(w->names[w->facts[i].a]));
    const int32_t next = Step(*w, state, entry, 0);
    Flow(*w, state, next);
  }
  return w;
}

// To be called after the walk has settled: it repeats the entry's step on a copy, this time
// reporting. Entries that no path reaches get no timeline report.
void ReportTimelineAt(TimelineWalk* walk, int32_t entry) {
  if (!walk || walk->overflow || !walk->in[entry].reached) return;
  FlowState state = walk->in[entry];
  Step(*walk, state, entry, 1);
}

void FreeTimelineWalk(TimelineWalk* walk) {
  // Null is what WalkTimeline returns for an empty script or when memory runs out.
  if (walk) pfree(walk);
}
