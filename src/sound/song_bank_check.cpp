/*
 * Compares the programs a song's notes use with those a bank provides and reports the gaps as a
 * single problem. ReadSongUse supplies the song's side, ReadBankPrograms gathers the bank's by
 * stepping over the sample data, and CheckSongWithBankFiles joins the two into one list of program
 * numbers.
 */
#include "sound/song_bank_check.h"

#include <cstdio>

#include "core/file.h"
#include "sound/ins_bank.h"
#include "sound/ins_format.h"
#include "sound/midi_state.h"
#include "sound/song_check.h"

namespace {

struct BankPrograms {
  bool has[MIDI_PROGRAMS];
  char firstName[INS_NAME_SIZE];
  // Records read, including those whose program is outside 0..127; 0 means there is no first
  // instrument to name.
  int32_t count;
};

// The programs of the bank's records, as LoadInsBank maps them; 0 when the
// header is refused (a bank cut short keeps the records it has).
int ReadBankPrograms(const char* fileName, BankPrograms* bank) {
  *bank = BankPrograms{};
  if (!InsBankHeaderValid(fileName)) return 0;
  FileHandle* file = FileOpen(fileName, "rb");
  if (!file) return 0;
  uint8_t header[INS_HEADER_SIZE];
  FileRead(header, 1, INS_HEADER_SIZE, file);
  const int32_t count = InsGetInt(header + INS_HEADER_COUNT);
  for (int32_t i = 0; i < count; ++i) {
    uint8_t bytes[INS_RECORD_SIZE];
    if (FileRead(bytes, 1, INS_RECORD_SIZE, file) != INS_RECORD_SIZE) break;
    InsRecord r;
    InsReadRecord(bytes, &r);
    r.name[INS_NAME_SIZE - 1] = '\0';
    if (i == 0) std::snprintf(bank->firstName, sizeof bank->firstName, "%s", r.name);
    if (r.program >= 0 && r.program < MIDI_PROGRAMS) bank->has[r.program] = true;
    bank->count = i + 1;
    // The record itself still counts, but without a positive length the next one cannot be
    // located.
    if (r.sampleLength <= 0) break;
    FileSeek(file, r.sampleLength, 1);
  }
  FileClose(file);
  return 1;
}

}  // namespace

int CheckSongWithBankFiles(const char* song, const char* bank, const ProblemSink& sink) {
  SongUse use;
  BankPrograms programs;
  // The order matters: programs.count is read only after ReadBankPrograms has filled it, and the
  // bank is not opened for a song that was refused.
  if (!ReadSongUse(song, &use) || !ReadBankPrograms(bank, &programs) || programs.count == 0) return 0;
  char list[MIDI_PROGRAMS * 4 + 1] = "";
  int32_t missing = 0, length = 0;
  for (int32_t p = 0; p < MIDI_PROGRAMS; ++p) {
    if (!use.programs[p] || programs.has[p]) continue;
    length +=
        std::snprintf(list + length, sizeof list - length, "%s%d", missing ? ", " : "", static_cast<int>(p));
    ++missing;
  }
  if (missing == 0) return 0;
  ReportProblem(sink, "plays program%s %s, which '%s' has no instrument for: %s instrument 0 ('%s')",
                missing > 1 ? "s" : "", list, bank, missing > 1 ? "they play" : "it plays",
                programs.firstName);
  return 1;
}
