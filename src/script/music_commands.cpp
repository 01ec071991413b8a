/*
 * Loads, plays and frees the show's music, with musicRecord holding one song, the name of one
 * instrument bank and whether the song plays. LoadMidi and LoadIns may come in either order,
 * StartMidi needs both, and StopMidi must come before KillMidi or KillIns. A start, stop or kill
 * that finds the record in the wrong state reports a script exception and leaves the record
 * unchanged. The check functions examine the files and do not touch the record.
 */
#include "script/music_commands.h"

#include <cstring>

#include "script/check.h"
#include "script/command.h"
#include "script/exception.h"
#include "script/open_objects.h"
#include "script/suggest.h"
#include "sound/ins_bank.h"
#include "sound/ins_check.h"
#include "sound/sequencer.h"
#include "sound/song_bank_check.h"
#include "sound/song_check.h"

MusicRecord musicRecord;

void MusicRecordReset() { musicRecord = MusicRecord{}; }

static void CopyName(char* to, const char* from) {
  std::strncpy(to, from, SCRIPT_NAME_SIZE - 1);
  // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
  to[SCRIPT_NAME_SIZE - 1] = '\0';
}

static const char* MidiLoadReason(int result) {
  switch (result) {
    case MIDI_LOAD_MISSING:
      return "not found";
    case MIDI_LOAD_NOT_MIDI:
      return "not a MIDI file";
    case MIDI_LOAD_UNSUPPORTED:
      return "not a format 0 MIDI file with one track (midiconv converts it)";
    case MIDI_LOAD_NO_DIVISION:
      return "time division 0: it counts no ticks per quarter note";
    default:
      return "no memory for its track";
  }
}

// Why LoadIns failed, as the bank check finds it.
static void ReportInsFault(const char* file) {
  // The tests go from the coarsest cause to the finest, and the first that fits is named. When
  // CheckInsFile returns 0 the file itself explains nothing, which leaves a failed sample upload
  // or a lack of memory.
  if (!ScriptFileExists(file))
    ReportMissingFile(file);
  else if (!InsBankHeaderValid(file))
    ReportFileFault(file, "not an INS bank");
  else if (CheckInsFile(file, FileFaultSink(file)) == 0)
    ReportFileFault(file, midiState.uploadFailed ? "the sound kit holds no more samples"
                                                 : "no memory for its instruments");
}

static void CmdLoadMidi(const CommandArguments& args) {
  const char* file = args.text[0];
  MusicRecord& music = musicRecord;
  // Register has already reported a full list, and the file is then not read.
  if (!Register(file)) return;
  if (const int result = LoadMidiSong(&music.song, file); result != MIDI_LOAD_OK) {
    if (result == MIDI_LOAD_MISSING)
      ReportMissingFile(file);
    else
      ReportFileFault(file, MidiLoadReason(result));
    // ScriptExceptionf returns void, so this reports and leaves the handler in one statement.
    return ScriptExceptionf("Error loading '%s'!", file);
  }
  // KillMidi takes no argument, so the name is kept here for its Unregister call.
  CopyName(music.songName, file);
  music.songLoaded = 1;
}

static void CmdLoadIns(const CommandArguments& args) {
  const char* file = args.text[0];
  MusicRecord& music = musicRecord;
  if (!LoadInsBank(file)) {
    ReportInsFault(file);
    if (midiState.uploadFailed) return ScriptException("Error uploading sample! Out of soundcard memory?");
    return ScriptExceptionf("Error loading '%s'!", file);
  }
  if (!Register(file)) return;
  CopyName(music.bankName, file);
  music.bankLoaded = 1;
}

static void CmdKillIns(const CommandArguments&) {
  MusicRecord& music = musicRecord;
  if (!music.bankLoaded) return ScriptException("KillIns: No ins file loaded!");
  if (music.playing) return ScriptException("KillIns: Stop midi before killing INS!");
  // If the name is not registered, the bank stays loaded and flagged; the flag is cleared once
  // FreeIns has run.
  if (!Unregister(music.bankName)) return;
  FreeIns();
  music.bankLoaded = 0;
}

static void CmdStartMidi(const CommandArguments&) {
  MusicRecord& music = musicRecord;
  if (!music.songLoaded) return ScriptException("StartMidi: No midi file loaded!");
  if (!music.bankLoaded) return ScriptException("StartMidi: No ins file loaded!");
  StartMidiSong(&music.song);
  // KillIns and KillMidi refuse to run while this is set, and StopMidi clears it.
  music.playing = 1;
}

static void CmdStopMidi(const CommandArguments&) {
  MusicRecord& music = musicRecord;
  if (!music.playing) return ScriptException("StopMidi: Midi not playing!");
  StopMidiSong();
  music.playing = 0;
}

static void CmdKillMidi(const CommandArguments&) {
  MusicRecord& music = musicRecord;
  if (!music.songLoaded) return ScriptException("KillMidi: No midi file loaded!");
  if (music.playing) return ScriptException("KillMidi: Stop midi first!");
  KillMidiSong(&music.song);
  if (!Unregister(music.songName)) return;
  music.songLoaded = 0;
}

// Check mode: files that exist but that the loaders would refuse. A missing
// file is reported by the table's own file check.
static void CheckLoadMidi(const CommandArguments& args) {
  const char* file = args.text[0];
  const int verdict = MidiFileVerdict(file);
  if (verdict == MIDI_LOAD_NOT_MIDI) CheckProblem("LoadMidi: '%s' is not a MIDI file!", file);
  if (verdict == MIDI_LOAD_UNSUPPORTED)
    CheckProblem("LoadMidi: '%s' is not a format 0 MIDI file with one track (midiconv converts it)!", file);
  if (verdict == MIDI_LOAD_NO_DIVISION)
    CheckProblem("LoadMidi: '%s' has time division 0: it counts no ticks per quarter note!", file);
  // The sink is given the address of this local, so it must stay in scope until CheckSongFile
  // returns.
  const CheckedFile checked{"LoadMidi", file};
  CheckSongFile(file, CheckFileSink(&checked));
}

static void CheckLoadIns(const CommandArguments& args) {
  const char* file = args.text[0];
  // Existence is tested first so that a missing file is not also called a bad bank.
  if (ScriptFileExists(file) && !InsBankHeaderValid(file))
    CheckProblem("LoadIns: '%s' is not an INS bank!", file);
  const CheckedFile checked{"LoadIns", file};
  CheckInsFile(file, CheckFileSink(&checked));
}

void CheckSongWithBank(const char* song, const char* bank) {
  const CheckedFile checked{"StartMidi", song};
  CheckSongWithBankFiles(song, bank, CheckFileSink(&checked));
}

// The results are ignored: a name that the command table lacks is refused with 0 and no message.
void RegisterMusicCommands() {
  RegisterCommandHandler("LoadMidi", CmdLoadMidi);
  RegisterCommandHandler("LoadIns", CmdLoadIns);
  RegisterCommandHandler("KillIns", CmdKillIns);
  RegisterCommandHandler("StartMidi", CmdStartMidi);
  RegisterCommandHandler("StopMidi", CmdStopMidi);
  RegisterCommandHandler("KillMidi", CmdKillMidi);
  RegisterCommandCheck("LoadMidi", CheckLoadMidi);
  RegisterCommandCheck("LoadIns", CheckLoadIns);
}
