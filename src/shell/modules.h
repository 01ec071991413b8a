#pragma once
// The show's modules: what each plugs into the script engine once at start-up,
// and how each forgets a show, so that a second show (a reload of --watch, a
// fuzz input) starts in the same process as the first did in a fresh one.

// The command handlers and element operations the lower layers offer, plugged
// into the script engine once at start-up (before any script is read).
void InstallShowModules();

// Forgets everything a show loaded or set in every module: the StackHeap is
// emptied (not freed, so its blocks and their count are those of a fresh
// process), the archive closed, and the registries of sets, paths, bones,
// maps, the music, the effects, the sequencer, the 3D engine and the script
// engine cleared; the installed commands stay. Call it after the show's sound
// has stopped (SoundShutdown) and its last frame was drawn; then start the next
// show as the first: StackHeapInit, Pd3dInit, ScriptEngineInit, LoadScript.
void ResetShowModules();
