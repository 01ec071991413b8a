#pragma once
// Check mode's reading of an instrument bank: every record and sample as
// LoadIns takes them, without uploading anything.

#include "core/problem.h"

// Reports what would make LoadIns fail on a bank whose header it accepts
// (records or samples cut short, empty samples, loops outside their sample,
// which the sound kit refuses); returns how many.
int CheckInsFile(const char* file, const ProblemSink& sink);
