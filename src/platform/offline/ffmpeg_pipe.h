#pragma once
// A child program fed through two pipes: its standard input and its file
// descriptor 3 (ffmpeg reads raw frames from "pipe:0" and raw sound from
// "pipe:3"). Its standard output and error are the program's own.

#include <sys/types.h>

#include <cstddef>

struct FfmpegPipe {
  pid_t pid = -1;
  int videoFd = -1;  // the child's standard input
  int audioFd = -1;  // the child's descriptor 3
};

// True when an executable file of that name is in a folder of PATH.
bool ProgramOnPath(const char* name);

// Starts argv[0] (looked up on PATH) with both pipes. 1, or 0 when it could not be started.
int FfmpegPipeOpen(FfmpegPipe* pipe, const char* const* argv);

// Writes all bytes, resuming after interruptions. 1, or 0 once the child has
// stopped reading (the broken pipe does not end the program).
int FfmpegPipeWrite(int fd, const void* data, size_t bytes);

// Closes both pipes (the child sees the end of its input) and waits for it:
// its exit status, or -1 when it did not exit normally or never started.
int FfmpegPipeClose(FfmpegPipe* pipe);

// Ends the child at once (the run never got going) and waits for it.
void FfmpegPipeKill(FfmpegPipe* pipe);
