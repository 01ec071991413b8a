// What each command does to the check's facts: one row per command. The
// texts are the show's own messages for the need that fails.

#include <cstring>

#include "script/check_flow.h"
#include "script/command.h"
#include "script/music_commands.h"

namespace {

// An index past the given arguments reads as an empty string, so a rule can ask for any argument
// without checking the count first. With LoadBon(b) the count is 1, and index 1 gives "" instead
// of a stale slot.
const char* Arg(const FlowStep& step, int32_t i) { return i < step.args->count ? step.args->text[i] : ""; }

// -- 3D object sets ----------------------------------------------------------

constexpr const char* LOAD_SET = "LoadP3D(%s)";
constexpr const char* SHOW_SET = "ShowP3D(%s)";

void LoadP3D(FlowStep& step) {
  // The name may already be loaded, so the load goes through the pair FACT_P3D and FACT_P3D_MANY.
  // The pair is found as kind and kind + 1, which means the two must stay neighbours in the enum.
  FlowLoadTwice(step, FACT_P3D, Arg(step, 0));
  FlowAddSetTextures(step, Arg(step, 0));
}

void KillP3D(FlowStep& step) {
  const char* name = Arg(step, 0);
  FlowNeed(step, FACT_P3D, name, "Object '%s' to kill not found!", LOAD_SET);
  // One kill takes away one load. After two LoadP3D(a), the first KillP3D(a) leaves FACT_P3D
  // standing and a second one passes; a third is reported if no other path loads a.
  FlowKillOneOf(step, FACT_P3D, name);
  FlowRemoveEverywhere(step, FACT_SHOWN, name);
  FlowRemoveEverywhere(step, FACT_P3D_PLAYING, name);
  // Animations of bone sets bound to it stop, and effects working on it (explode) go off.
  FlowUncertain(step, FACT_ANM_PLAYING);
  FlowUncertain(step, FACT_FX_ON);
}

void ShowP3D(FlowStep& step) {
  // The refusal is tried only when the set is loaded on some way here, so a missing set gives one
  // message and not two.
  if (FlowNeed(step, FACT_P3D, Arg(step, 0), "pd3d_object '%s' to show not found!", LOAD_SET))
    FlowRefuseInSelected(step, FACT_SHOWN, Arg(step, 0), "pd3d_object '%s' already shown in universe!",
                         "it is shown");
  FlowInsertElement(step);
  FlowAddInSelected(step, FACT_SHOWN, Arg(step, 0));
  FlowRemoveInSelected(step, FACT_P3D_PLAYING, Arg(step, 0));  // a new element starts stopped
}

// A command on a shown set: the set must be loaded, then shown in the selected
// universe. 1 when both hold on some way here.
int OnShownSet(FlowStep& step, const char* notFound, const char* notShown) {
  const char* name = Arg(step, 0);
  // The needs are asked in order and the first that fails ends the test, so an unloaded set is not
  // also reported as not shown.
  if (!FlowNeed(step, FACT_P3D, name, notFound, LOAD_SET)) return 0;
  FlowNeedInSelected(step, FACT_SHOWN, name, notShown, SHOW_SET);
  // The need in the selected universe returns nothing, so its outcome is read from step.failed.
  return !step.failed;
}

void HideP3D(FlowStep& step) {
  OnShownSet(step, "pd3d_object '%s' to hide not found!", "pd3d_object '%s' to hide not shown in universe!");
  // The facts go even when the needs above failed. From here on the set counts as hidden in this
  // universe, and its playing fact goes with the element that carried it.
  FlowRemoveInSelected(step, FACT_SHOWN, Arg(step, 0));
  FlowRemoveInSelected(step, FACT_P3D_PLAYING, Arg(step, 0));
}

void StartP3D(FlowStep& step) {
  OnShownSet(step, "pd3d_object '%s' to start not found!", "pd3d_object '%s' to play not shown in universe!");
  FlowAddInSelected(step, FACT_P3D_PLAYING, Arg(step, 0));
}

void StopP3D(FlowStep& step) {
  // Three needs are chained: loaded, shown, playing. Playing is asked only when the first two
  // hold, so the report names the earliest missing step.
  if (OnShownSet(step, "pd3d_object '%s' to stop not found!",
                 "pd3d_object '%s' to stop not shown in universe!"))
    FlowNeedInSelected(step, FACT_P3D_PLAYING, Arg(step, 0), "(StopP3D) pd3d_object '%s' not playing!",
                       "StartP3D(%s, SPEED)");
  FlowRemoveInSelected(step, FACT_P3D_PLAYING, Arg(step, 0));
}

void FeedP3D(FlowStep& step) {
  OnShownSet(step, "pd3d_object '%s' to feed not found!", "pd3d_object '%s' to feed not shown in universe!");
}

// -- the world map -----------------------------------------------------------

constexpr const char* LOAD_MAP = "LoadBSP(FILE)";

// The map fact has no name, so the file is not remembered. Two loads make the same single fact,
// and one KillBSP ends it.
void LoadBSP(FlowStep& step) { FlowAdd(step, FACT_BSP, nullptr); }

void ShowBSP(FlowStep& step) {
  FlowNeed(step, FACT_BSP, nullptr, "ShowBSP: BSP not loaded!", LOAD_MAP);
  FlowInsertElement(step);
  FlowAddInSelected(step, FACT_BSP_SHOWN, nullptr);
}

void HideBSP(FlowStep& step) {
  if (FlowNeed(step, FACT_BSP, nullptr, "HideBSP: BSP not loaded!", LOAD_MAP))
    FlowNeedInSelected(step, FACT_BSP_SHOWN, nullptr, "HideBSP: No BSP loaded in universe!", "ShowBSP()");
  // With a null name this clears whatever the selected universe holds of the kind; other universes
  // keep their map until their own HideBSP or a KillBSP.
  FlowRemoveInSelected(step, FACT_BSP_SHOWN, nullptr);
}

void KillBSP(FlowStep& step) {
  FlowNeed(step, FACT_BSP, nullptr, "KillBSP:  not loaded!", LOAD_MAP);
  FlowRemove(step, FACT_BSP, nullptr);
  FlowRemoveAll(step, FACT_BSP_SHOWN);  // it leaves every universe first
}

// -- camera paths ------------------------------------------------------------

constexpr const char* START_PATH = "StartPKF(PATH, SPEED)";

// Paths have no _MANY partner: loading one name twice leaves one fact, and a single KillPKF ends
// it.
void LoadPKF(FlowStep& step) { FlowAdd(step, FACT_PKF, Arg(step, 0)); }

void StartPKF(FlowStep& step) {
  FlowNeed(step, FACT_PKF, Arg(step, 0), "PKF not loaded in StartPKF!", "LoadPKF(%s)");
  // A universe plays one path: a running one is replaced, not added to.
  if (!FlowHoldsInSelected(step, FACT_PKF_PLAYING, nullptr)) FlowInsertElement(step);
  // This must come after the test above, which would otherwise find no running path and count an
  // element each time. For StartPKF(a) then StartPKF(b) in one universe, one element is counted
  // and only b remains as the playing path.
  FlowRemoveInSelected(step, FACT_PKF_PLAYING, nullptr);
  FlowAddInSelected(step, FACT_PKF_PLAYING, Arg(step, 0));
}

// Shared by StopPKF, FeedPKF and SpeedPKF. None of them takes a path name, so the null name asks
// whether any path plays in the selected universe.
void OnPlayingPath(FlowStep& step) {
  FlowNeedInSelected(step, FACT_PKF_PLAYING, nullptr, "No PKF playing in universe!", START_PATH);
}

void StopPKF(FlowStep& step) {
  OnPlayingPath(step);
  FlowRemoveInSelected(step, FACT_PKF_PLAYING, nullptr);
}

void KillPKF(FlowStep& step) {
  FlowNeed(step, FACT_PKF, Arg(step, 0), "PKF not loaded in KillPKF!", "LoadPKF(%s)");
  FlowRemove(step, FACT_PKF, Arg(step, 0));
  FlowRemoveEverywhere(step, FACT_PKF_PLAYING, Arg(step, 0));
}

// -- bone sets and animations --------------------------------------------------

void LoadBon(FlowStep& step) {
  // Argument 0 is the bone file this makes, argument 1 the set it needs: LoadBon(b, s) adds
  // FACT_BON for b and looks for FACT_P3D of s.
  FlowLoadTwice(step, FACT_BON, Arg(step, 0));
  FlowNeed(step, FACT_P3D, Arg(step, 1), "Add_Bon_object: '%s' not found!", LOAD_SET);
}

void KillBon(FlowStep& step) {
  FlowNeed(step, FACT_BON, Arg(step, 0), "bon_object '%s' to kill not found!", "LoadBon(%s, SET)");
  FlowKillOneOf(step, FACT_BON, Arg(step, 0));
  FlowUncertain(step, FACT_ANM_PLAYING);  // its animations stop
}

void LoadAnm(FlowStep& step) {
  FlowLoadTwice(step, FACT_ANM, Arg(step, 0));
  // The second argument is the bone file as LoadBon was given it, not the set, so the chain of
  // needs runs from animation to bones to set.
  FlowNeed(step, FACT_BON, Arg(step, 1), "Add_Anm_object: Bone '%s' not found!", "LoadBon(%s, SET)");
}

void KillAnm(FlowStep& step) {
  const char* name = Arg(step, 0);
  FlowNeed(step, FACT_ANM, name, "anm_object '%s' to kill not found!", "LoadAnm(%s, BONES)");
  FlowKillOneOf(step, FACT_ANM, name);
  // The animation's own name is known here, so exactly its playing facts can go. KillBon can only
  // make them uncertain, because no fact records which bones an animation was loaded for.
  FlowRemoveEverywhere(step, FACT_ANM_PLAYING, name);
}

void StartAnm(FlowStep& step) {
  FlowNeed(step, FACT_ANM, Arg(step, 0), "StartAnm '%s' not found!", "LoadAnm(%s, BONES)");
  // Each start counts an element, even if the animation already plays here; there is no replacing
  // as with StartPKF.
  FlowInsertElement(step);
  FlowAddInSelected(step, FACT_ANM_PLAYING, Arg(step, 0));
}

void StopAnm(FlowStep& step) {
  FlowNeedInSelected(step, FACT_ANM_PLAYING, Arg(step, 0), "StopAnm: No ANM playing in universe!",
                     "StartAnm(%s, SPEED)");
  FlowRemoveInSelected(step, FACT_ANM_PLAYING, Arg(step, 0));
}

void FeedAnm(FlowStep& step) {
  FlowNeedInSelected(step, FACT_ANM_PLAYING, Arg(step, 0), "FeedAnm: No ANM playing in universe!",
                     "StartAnm(%s, SPEED)");
}

// -- music -------------------------------------------------------------------

// Each file is a fact of its own, and the unnamed fact stands for "one is loaded".
void LoadMidi(FlowStep& step) {
  FlowAdd(step, FACT_SONG, Arg(step, 0));
  FlowAdd(step, FACT_SONG, nullptr);
}

void LoadIns(FlowStep& step) {
  FlowAdd(step, FACT_BANK, Arg(step, 0));
  FlowAdd(step, FACT_BANK, nullptr);
}

void KillIns(FlowStep& step) {
  FlowNeed(step, FACT_BANK, nullptr, "KillIns: No ins file loaded!", "LoadIns(FILE)");
  // Removing the whole kind drops the named facts along with the unnamed one. If a name stayed
  // behind, the FlowOnly test in StartMidi could still pick a bank that is gone.
  FlowRemoveAll(step, FACT_BANK);
}

void StartMidi(FlowStep& step) {
  // The bank is asked for only when a song is loaded on some way here, so one entry reports one
  // missing file at a time.
  if (FlowNeed(step, FACT_SONG, nullptr, "StartMidi: No midi file loaded!", "LoadMidi(FILE)"))
    FlowNeed(step, FACT_BANK, nullptr, "StartMidi: No ins file loaded!", "LoadIns(FILE)");
  const char *song, *bank;
  // The pair is tested in the final pass only, and only when one song and one bank are possible.
  // If two paths bring different songs here, it is not known which would play, so the test is left
  // out.
  if (step.reporting && FlowOnly(step, FACT_SONG, &song) && FlowOnly(step, FACT_BANK, &bank))
    CheckSongWithBank(song, bank);
  FlowAdd(step, FACT_MUSIC_PLAYING, nullptr);
}

void StopMidi(FlowStep& step) {
  FlowNeed(step, FACT_MUSIC_PLAYING, nullptr, "StopMidi: Midi not playing!", "StartMidi()");
  FlowRemove(step, FACT_MUSIC_PLAYING, nullptr);
}

void KillMidi(FlowStep& step) {
  FlowNeed(step, FACT_SONG, nullptr, "KillMidi: No midi file loaded!", "LoadMidi(FILE)");
  FlowRemoveAll(step, FACT_SONG);
}

// Argument 1 is the label, argument 0 the marker. The fact lets the walk treat the label as a
// place the show may jump to once this entry has run.
void SyncMidi(FlowStep& step) { FlowAdd(step, FACT_SYNC, Arg(step, 1)); }

// -- universes -----------------------------------------------------------------

constexpr const char* CREATE = "CreateUniverse(%s)";

void CreateUniverse(FlowStep& step) {
  // Refused only when the universe exists on every way here. If a Goto leads back to this entry
  // but the first pass arrives without the universe, nothing is reported.
  FlowRefuse(step, FACT_UNIVERSE, Arg(step, 0), "Universe '%s' already exists in CreateUniverse!",
             "it exists");
  FlowCreateUniverse(step, Arg(step, 0));
}

void KillUniverse(FlowStep& step) {
  // Emptiness is asked only of a universe that can exist here, so an unknown name gets the "not
  // found" text alone.
  if (FlowNeed(step, FACT_UNIVERSE, Arg(step, 0), "Universe '%s' to kill not found!", CREATE))
    FlowNeedEmpty(step, Arg(step, 0));
  FlowKillUniverse(step, Arg(step, 0));
}

void SelectUniverse(FlowStep& step) {
  FlowNeed(step, FACT_UNIVERSE, Arg(step, 0), "Universe '%s' not found in SelectUniverse!", CREATE);
  FlowSelect(step, Arg(step, 0));
}

void CopyUniverse(FlowStep& step) {
  if (FlowNeed(step, FACT_UNIVERSE, Arg(step, 0), "Universe '%s' not found in CopyUniverse!", CREATE))
    FlowNeed(step, FACT_UNIVERSE, Arg(step, 1), "Universe '%s' not found in CopyUniverse!", CREATE);
  // The destination comes first, as in the command's written form; swapping the two would move the
  // facts the wrong way.
  FlowMoveUniverse(step, Arg(step, 0), Arg(step, 1));
}

// -- effects -------------------------------------------------------------------

void FxInit(FlowStep& step) { FlowAdd(step, FACT_FX_OPEN, Arg(step, 0)); }

void FxOn(FlowStep& step) {
  EffectNames names;
  if (!FlowEffectNames(Arg(step, 0), &names)) return;  // an unknown effect is reported by its own check
  const int32_t count = step.args->count;
  // A wrong count marks the step as failed without a report of its own. With onArgs 3 and two
  // arguments given, failed becomes 1; with onArgs 0 any count passes.
  if (names.onArgs != 0 && count != names.onArgs) step.failed = 1;  // its own check says why
  if (names.needsInit)
    FlowNeed(step, FACT_FX_OPEN, Arg(step, 0), "FxOn: FX '%s' not initialized!", "FxInit(%s, ...)");
  // Index 0 is the effect name, so 0 can stand for "no such argument". The upper bound skips an
  // argument that was not given: with a count of 3, index 2 is looked up and index 3 is not.
  if (names.universeArg > 0 && names.universeArg < count)
    FlowNeed(step, FACT_UNIVERSE, Arg(step, names.universeArg), names.universeText, CREATE);
  // Only the drawing looks this universe up, so it may be created after FxOn; a plain need would
  // report scripts that work.
  if (names.drawnUniverseArg > 0 && names.drawnUniverseArg < count)
    FlowNeedSomewhere(step, FACT_UNIVERSE, Arg(step, names.drawnUniverseArg),
                      "Universe '%s' to draw not found!", CREATE);
  // Once a set with unreadable textures may be loaded, any texture name could come from it, so
  // none can be called missing.
  if (names.textureArg > 0 && names.textureArg < count && !FlowHolds(step, FACT_ANY_TEXTURE, nullptr))
    FlowNeed(step, FACT_TEXTURE, Arg(step, names.textureArg), names.textureText,
             "LoadP3D of a set holding '%s'");
  if (names.setArg > 0 && names.setArg < count)
    FlowNeed(step, FACT_P3D, Arg(step, names.setArg), names.setText, LOAD_SET);
  FlowInsertElement(step);
  FlowAddInSelected(step, FACT_FX_ON, Arg(step, 0));
}

void FxOff(FlowStep& step) {
  EffectNames names;
  if (!FlowEffectNames(Arg(step, 0), &names)) return;
  FlowNeedInSelected(step, FACT_FX_ON, Arg(step, 0), "Fx not on in universe!", "FxOn(%s, ...)");
  FlowRemoveInSelected(step, FACT_FX_ON, Arg(step, 0));
}

void FxKill(FlowStep& step) {
  EffectNames names;
  if (!FlowEffectNames(Arg(step, 0), &names)) return;
  FlowNeed(step, FACT_FX_OPEN, Arg(step, 0), "FxKill: FX '%s' not open!", "FxInit(%s, ...)");
  FlowRemove(step, FACT_FX_OPEN, Arg(step, 0));
  // A killed effect goes off in every universe, not just the selected one, so a later FxOff in
  // another universe is reported unless some path turns it on again.
  FlowRemoveEverywhere(step, FACT_FX_ON, Arg(step, 0));
}

// Terminate removes "global", which must hold no element any more.
void Terminate(FlowStep& step) { FlowNeedEmpty(step, "global"); }

// Commands without a row (Goto, time and view commands) change no fact.
constexpr FlowRule RULES[] = {
    {.command = "Terminate", .apply = Terminate},
    {.command = "LoadP3D", .apply = LoadP3D},
    {.command = "KillP3D", .apply = KillP3D},
    {.command = "ShowP3D", .apply = ShowP3D},
    {.command = "HideP3D", .apply = HideP3D},
    {.command = "StartP3D", .apply = StartP3D},
    {.command = "StopP3D", .apply = StopP3D},
    {.command = "FeedP3D", .apply = FeedP3D},
    {.command = "LoadBSP", .apply = LoadBSP},
    {.command = "ShowBSP", .apply = ShowBSP},
    {.command = "HideBSP", .apply = HideBSP},
    {.command = "KillBSP", .apply = KillBSP},
    {.command = "LoadPKF", .apply = LoadPKF},
    {.command = "StartPKF", .apply = StartPKF},
    {.command = "StopPKF", .apply = StopPKF},
    {.command = "FeedPKF", .apply = OnPlayingPath},
    {.command = "SpeedPKF", .apply = OnPlayingPath},
    {.command = "KillPKF", .apply = KillPKF},
    {.command = "LoadBon", .apply = LoadBon},
    {.command = "KillBon", .apply = KillBon},
    {.command = "LoadAnm", .apply = LoadAnm},
    {.command = "KillAnm", .apply = KillAnm},
    {.command = "StartAnm", .apply = StartAnm},
    {.command = "StopAnm", .apply = StopAnm},
    {.command = "FeedAnm", .apply = FeedAnm},
    {.command = "LoadMidi", .apply = LoadMidi},
    {.command = "LoadIns", .apply = LoadIns},
    {.command = "KillIns", .apply = KillIns},
    {.command = "StartMidi", .apply = StartMidi},
    {.command = "StopMidi", .apply = StopMidi},
    {.command = "KillMidi", .apply = KillMidi},
    {.command = "SyncMidi", .apply = SyncMidi},
    {.command = "CreateUniverse", .apply = CreateUniverse},
    {.command = "KillUniverse", .apply = KillUniverse},
    {.command = "SelectUniverse", .apply = SelectUniverse},
    {.command = "CopyUniverse", .apply = CopyUniverse},
    {.command = "FxInit", .apply = FxInit},
    {.command = "FxOn", .apply = FxOn},
    {.command = "FxOff", .apply = FxOff},
    {.command = "FxKill", .apply = FxKill},
};
// The number is kept by hand and must change with the rows. It does not check spelling: a row
// whose name matches no command compiles and is never found.
static_assert(sizeof RULES / sizeof RULES[0] == 40,
              "a row for each command that makes, needs or ends a name");

}  // namespace

// The comparison is exact and a null result is normal, meaning the command changes no fact, so the
// caller must test for it. The pointer leads into the constant table and is not to be freed.
const FlowRule* FindFlowRule(const char* command) {
  for (const FlowRule& rule : RULES)
    if (std::strcmp(rule.command, command) == 0) return &rule;
  return nullptr;
}
