#pragma once
// Reads a whole file into memory, for the tools (the show reads through core/file.h).

#include <string>
#include <vector>

// False when the file cannot be opened or read.
bool ReadBytes(const std::string& path, std::vector<unsigned char>* bytes);
