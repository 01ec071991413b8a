#pragma once
// Check mode: a song against the bank it plays with.

#include "core/problem.h"

// Reports the programs the song's notes use that the bank has no instrument
// for (the synthesizer plays them with the bank's first instrument); returns
// how many problems. Files the loaders refuse report nothing here.
int CheckSongWithBankFiles(const char* song, const char* bank, const ProblemSink& sink);
