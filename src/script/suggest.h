#pragma once
// "did you mean '...'?": after a name the show does not know, the closest one
// it does know (edit distance, ASCII case ignored) on standard error, where
// one is close enough to be the name meant.

#include <cstdint>

// Calls visit for each candidate name.
using NameVisitor = void (*)(void* context, const char* name);
// from: the source's own context (may be null); name: the unknown name.
using NameSource = void (*)(const void* from, const char* name, NameVisitor visit, void* context);

// The closest candidate to name, into out; 0 when none is close enough.
int ClosestName(const char* name, NameSource source, const void* from, char* out, int32_t size);
// Writes the hint line (ScriptHint) when a candidate is close enough.
void SuggestName(const char* name, NameSource source, const void* from = nullptr);

// The script engine's sources.
void EachCommandName(const void* from, const char* name, NameVisitor visit, void* context);
void EachLabelName(const void* from, const char* name, NameVisitor visit, void* context);
// The universes in use; in check mode those the script creates too.
void EachUniverseName(const void* from, const char* name, NameVisitor visit, void* context);
// Files of name's folder on disk and the archive's members.
void EachFileName(const void* from, const char* name, NameVisitor visit, void* context);

// What a missing file is told: the reason on standard error ("not found", or
// a name too long for the file layer) and a close name.
void ReportMissingFile(const char* file);
