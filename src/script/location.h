#pragma once
// Where the script is now, for error reports: the token being loaded or the
// entry whose command runs.

#include <cstddef>

// Writes "file:line: text" of the current place; 0 when there is none.
int DescribeScriptLocation(char* out, size_t size);
// Writes "file:line" of the current place; 0 when there is none.
int DescribeScriptLine(char* out, size_t size);
