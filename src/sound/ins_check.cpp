/*
 * Walks a bank file record by record and reports through the sink what would keep an instrument
 * from loading. CheckInsFile reads the file and makes the length tests that decide whether the
 * walk can go on; only a record whose sample lies wholly in the file reaches CheckRecord. A failed
 * length test ends the walk, while a problem found by CheckRecord does not.
 */
#include "sound/ins_check.h"

#include <cstdio>

#include "core/file.h"
#include "sound/ins_bank.h"
#include "sound/ins_format.h"

namespace {

// Problems of one record whose sample is complete; 0 or 1.
int CheckRecord(const InsRecord& r, int32_t index, const ProblemSink& sink) {
  // Integer division drops a partial frame at the end: at 4 bytes a frame, 10 bytes give 2 frames
  // and 3 bytes give 0.
  const int32_t frames = r.sampleLength / InsFrameBytes(r);
  if (frames < 1) {
    ReportProblem(sink, "instrument %d ('%.40s'): its sample of %d bytes holds no whole frame",
                  static_cast<int>(index), r.name, static_cast<int>(r.sampleLength));
    return 1;
  }
  // loopEnd is exclusive: with 100 frames, 0..100 passes, while 0..101 and 50..50 are reported.
  if (r.loopMode == 1 && (r.loopStart < 0 || r.loopStart >= r.loopEnd || r.loopEnd > frames)) {
    ReportProblem(sink,
                  "instrument %d ('%.40s'): loop %d..%d lies outside its sample of %d frames (the show says "
                  "\"Error uploading sample! Out of soundcard memory?\")",
                  static_cast<int>(index), r.name, static_cast<int>(r.loopStart), static_cast<int>(r.loopEnd),
                  static_cast<int>(frames));
    return 1;
  }
  return 0;
}

}  // namespace

int CheckInsFile(const char* fileName, const ProblemSink& sink) {
  // A refused header gives 0 problems, as does a file that cannot be opened, so 0 does not prove
  // that the bank loads.
  if (!InsBankHeaderValid(fileName)) return 0;
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return 0;
  FileSeek(file, 0, 2);
  const int32_t size = FileTell(file);
  FileSeek(file, 0, 0);
  uint8_t header[INS_HEADER_SIZE];
  FileRead(header, 1, INS_HEADER_SIZE, file);
  const int32_t count = InsGetInt(header + INS_HEADER_COUNT);
  int problems = 0;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t bytes[INS_RECORD_SIZE];
    if (FileRead(bytes, 1, INS_RECORD_SIZE, file) != INS_RECORD_SIZE) {
      ReportProblem(sink, "truncated: instrument %d of %d has no complete record", static_cast<int>(i),
                    static_cast<int>(count));
      ++problems;
      break;
    }
    InsRecord r;
    InsReadRecord(bytes, &r);
    r.name[INS_NAME_SIZE - 1] = '\0';
    // Taken after the record is read, so it counts from the sample's first byte: in a 1000-byte
    // file the first record ends at 404, which leaves 596.
    const int32_t remaining = size - FileTell(file);
    if (r.sampleLength <= 0) {
      ReportProblem(sink, "instrument %d ('%.40s'): sample length %d", static_cast<int>(i), r.name,
                    static_cast<int>(r.sampleLength));
      ++problems;
      break;  // the loader stops here, and so do the records' positions
    }
    if (r.sampleLength > remaining) {
      ReportProblem(sink, "truncated: instrument %d ('%.40s') needs %d sample bytes, the file has %d more",
                    static_cast<int>(i), r.name, static_cast<int>(r.sampleLength),
                    static_cast<int>(remaining));
      ++problems;
      break;
    }
    problems += CheckRecord(r, i, sink);
    FileSeek(file, r.sampleLength, 1);
  }
  FileClose(file);
  return problems;
}
