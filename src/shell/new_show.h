#pragma once
// velmora --new DIR: a small show to start from, written into a folder. Its
// files are made at build time by the authoring tools' own writers
// (tools/newshow) and embedded in the program, which does not link the tools.

#include <cstddef>
#include <cstdint>

struct NewShowFile {
  const char* name;
  const unsigned char* bytes;
  size_t size;
};

// The embedded files (generated into the build folder); none in a build without the tools.
extern const NewShowFile NEW_SHOW_FILES[];
extern const int32_t NEW_SHOW_FILE_COUNT;

// Writes the files into folder (made when missing) and says on standard
// output what it wrote; refuses a folder that holds a test.scr. The exit status.
int WriteNewShow(const char* folder);
