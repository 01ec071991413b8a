#pragma once
// Small text helpers of the script engine.

#include <cstdint>

// Copies at most size - 1 characters of source and terminates; size > 0.
void CopyName(char* target, const char* source, int32_t size);

// Case-insensitive comparison of ASCII letters; 1 when equal.
int EqualIgnoringCase(const char* a, const char* b);
