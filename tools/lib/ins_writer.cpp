/*
 * Encodes instrument banks: a header with the magic and the count, then for each instrument a
 * fixed-size record directly followed by its sample bytes. InsEncodeBank builds this in memory
 * through InsWriteRecord, and InsWriteBank checks the count before handing the bytes to
 * WriteBytes. InsDefaultRecord gives callers a record to start from.
 */
#include "lib/ins_writer.h"

#include <cstring>

#include "core/byte_order.h"
#include "lib/write_bytes.h"

static void PutInt(uint8_t* bytes, int32_t value) { StoreLe32(bytes, uint32_t(value)); }

static void PutFloat(uint8_t* bytes, float value) {
  int32_t bits;
  // Copies the bit pattern, where a cast would convert the value: 1.0f becomes 0x3F800000.
  std::memcpy(&bits, &value, sizeof bits);
  PutInt(bytes, bits);
}

void InsWriteRecord(const InsRecord& r, uint8_t* bytes) {
  // Clears the whole record first, so bytes that no field covers are zero and not left over from
  // the caller's buffer.
  std::memset(bytes, 0, INS_RECORD_SIZE);
  std::memcpy(bytes + INS_NAME, r.name, INS_NAME_SIZE);
  PutInt(bytes + INS_PROGRAM, r.program);
  PutInt(bytes + INS_SAMPLE_LENGTH, r.sampleLength);
  bytes[INS_BITS] = r.bits;
  bytes[INS_STEREO] = r.stereo;
  PutInt(bytes + INS_BASE_RATE, r.baseRate);
  PutInt(bytes + INS_LOOP_MODE, r.loopMode);
  PutInt(bytes + INS_LOOP_START, r.loopStart);
  PutInt(bytes + INS_LOOP_END, r.loopEnd);
  bytes[INS_LOOP_TYPE] = r.loopType;
  PutInt(bytes + INS_ENVELOPE_MODE, r.envelopeMode);
  // Times and levels are two separate arrays in the record, not pairs; point k lies 4 * k bytes
  // into each.
  for (int k = 0; k < INS_ENVELOPE_POINTS; k++) {
    PutFloat(bytes + INS_ENVELOPE_TIMES + 4 * k, r.times[k]);
    PutFloat(bytes + INS_ENVELOPE_LEVELS + 4 * k, r.levels[k]);
  }
  PutFloat(bytes + INS_DECAY_STEP, r.decayStep);
}

InsRecord InsDefaultRecord(const char* name) {
  InsRecord r{};
  // Copies at most one byte less than the field into a zeroed record, so a long name is cut and
  // still ends in zero.
  std::strncpy(r.name, name, INS_NAME_SIZE - 1);
  r.program = -1;
  r.bits = 16;
  r.baseRate = 22050;
  return r;
}

std::vector<uint8_t> InsEncodeBank(const std::vector<InsInstrumentData>& instruments) {
  std::vector<uint8_t> out(INS_HEADER_SIZE, 0);
  std::memcpy(out.data(), INS_MAGIC, INS_MAGIC_LENGTH);
  PutInt(out.data() + INS_HEADER_COUNT, int32_t(instruments.size()));
  for (const InsInstrumentData& instrument : instruments) {
    InsRecord r = instrument.record;
    // The length always follows the actual sample, in bytes, whatever the caller's record says; a
    // reader needs it to find the next record.
    r.sampleLength = int32_t(instrument.sample.size());
    size_t at = out.size();
    out.resize(at + INS_RECORD_SIZE);
    // The address is taken after the resize, which may move the buffer.
    InsWriteRecord(r, out.data() + at);
    out.insert(out.end(), instrument.sample.begin(), instrument.sample.end());
  }
  return out;
}

bool InsWriteBank(const char* path, const std::vector<InsInstrumentData>& instruments, std::string* error) {
  if (instruments.size() > size_t(INS_MAX_INSTRUMENTS)) {
    *error = "more than 256 instruments";
    return false;
  }
  return WriteBytes(path, InsEncodeBank(instruments), error);
}
