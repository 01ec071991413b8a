// Fuzzes archive members as the loaders see them, through the file layer: the
// input is "data.vm" in the private folder; every member the directory names
// is opened by name and read with each read of the file layer (FileRead,
// FileGetc, FileSeek and FileTell, SkipPast, FileReadAll).
#include <cstddef>
#include <cstdint>

#include "core/archive.h"
#include "core/file.h"
#include "core/stackheap.h"
#include "fuzz_files.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  KeepArtifactsHere(argc, argv);
  AddFlagUnlessGiven(argc, argv, {"-max_len="}, "-max_len=65536");  // small archives reach every check
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const InFuzzFolder inFolder;  // the file layer opens "data.vm" in the current folder
  FileLayerReset();
  StackHeapReset();
  StackHeapInit(STACK_HEAP_SIZE, true);
  WriteFuzzFile(ARCHIVE_FILE_NAME, data, size);
  FileHandle* probe = FileOpen("", "rb");  // opens the archive once
  if (probe) FileClose(probe);
  const ArchiveDirectory& directory = fileLayer.directory;
  ArchiveRecord record;
  for (int32_t i = 0; i < directory.header.memberCount && i < 16; ++i) {
    ArchiveRecordAt(directory, i, &record);
    FileHandle* file = FileOpen(record.name, "rb");
    if (!file) continue;
    unsigned char bytes[64];
    FileRead(bytes, 4, 5, file);
    FileGetc(file);
    FileSeek(file, -3, 2);
    FileSeek(file, 7, 1);
    FileTell(file);
    FileEof(file);
    FileSeek(file, 0, 0);
    SkipPast("*/", file);
    SkipLine(file);
    FileSeek(file, 0, 0);
    int32_t length = 0;
    if (unsigned char* all = FileReadAll(file, &length)) pfree(all);
    FileClose(file);
  }
  FileLayerReset();
  return 0;
}
