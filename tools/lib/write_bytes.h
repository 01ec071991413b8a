#pragma once
// Writes a whole file from memory, for the tools and tests (the show itself
// writes nothing).

#include <string>
#include <vector>

// False when the file cannot be created or written; error (if given) then
// names the file and what failed.
bool WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes, std::string* error);
