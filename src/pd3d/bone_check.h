#pragma once
// Check mode's reading of bone files: a Bon file as LoadBon reads it for the
// set in setFile, an Anm file as LoadAnm reads it for that bone set; all read
// records are given back at once.

#include "core/problem.h"

// Each reports a file its reader refuses, with the reader's reason and what
// the show says; returns how many problems (0 or 1). A set or bone set that
// cannot be read gives no problem here: their own commands' checks report them.
int CheckBonFile(const char* bonFile, const char* setFile, const ProblemSink& sink);
int CheckAnmFile(const char* anmFile, const char* bonFile, const char* setFile, const ProblemSink& sink);
