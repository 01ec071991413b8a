#pragma once
// Writes INS instrument banks (the loader is sound/ins_bank.cpp).

#include <cstdint>
#include <string>
#include <vector>

#include "sound/ins_format.h"

struct InsInstrumentData {
  InsRecord record;             // sampleLength is set from `sample` when written
  std::vector<uint8_t> sample;  // 8-bit unsigned or 16-bit signed little-endian values
};

// The 144 bytes of one record.
void InsWriteRecord(const InsRecord& record, uint8_t* bytes);

// A record with no envelope, no decay, no loop, 16-bit mono, program -1.
InsRecord InsDefaultRecord(const char* name);

// The whole bank as it stands in a file.
std::vector<uint8_t> InsEncodeBank(const std::vector<InsInstrumentData>& instruments);

// False with a message in *error when there are too many instruments or the
// file cannot be written.
bool InsWriteBank(const char* path, const std::vector<InsInstrumentData>& instruments, std::string* error);
