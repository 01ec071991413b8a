#pragma once
// Start-up in its fixed order, the main loop, and the shutdown with its reports.

#include "shell/options.h"

// Runs the show as the options ask; returns the process exit status
// (0 after a normal end or Cancel, 1 after a start-up failure or a fatal error).
int RunShow(const ShellOptions& options);

// The program: options, -C, help, version, check, then RunShow.
int ShellMain(int argc, char** argv);
