#pragma once
// Check mode for the effect commands: names, argument counts, the files the
// effects read, and each effect's own argument tests.

#include <cstdint>

void RegisterFxChecks();

// The effect names, for "did you mean" (script/suggest.h).
void EachEffectName(const void* from, const char* name, void (*visit)(void* context, const char* name),
                    void* context);

struct CommandArguments;

// For an effect's own checks: reports the file argument index names when it
// is neither a plain file nor an archive member (an index past the
// arguments is skipped).
void CheckFileArgument(const CommandArguments& args, int32_t index);
