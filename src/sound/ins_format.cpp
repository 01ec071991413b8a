/*
 * Turns the packed bytes of a bank record into an InsRecord by fixed offsets, so struct padding
 * does not matter. Values are passed on as stored: lengths, loop points and the name's terminator
 * are left to the caller to check.
 */
#include "sound/ins_format.h"

#include <cstring>

#include "core/byte_order.h"

int32_t InsFrameBytes(const InsRecord& record) {
  // 8-bit mono gives 1 and 16-bit stereo 4; the result is never 0, so callers may divide by it.
  return (record.bits == 8 ? 1 : 2) * (record.stereo ? 2 : 1);
}

int32_t InsGetInt(const uint8_t* bytes) { return int32_t(LoadLe32(bytes)); }

float InsGetFloat(const uint8_t* bytes) {
  int32_t bits = InsGetInt(bytes);
  float value;
  // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void InsReadRecord(const uint8_t* bytes, InsRecord* record) {
  std::memcpy(record->name, bytes + INS_NAME, INS_NAME_SIZE);
  record->program = InsGetInt(bytes + INS_PROGRAM);
  record->sampleLength = InsGetInt(bytes + INS_SAMPLE_LENGTH);
  record->bits = bytes[INS_BITS];
  record->stereo = bytes[INS_STEREO];
  record->baseRate = InsGetInt(bytes + INS_BASE_RATE);
  record->loopMode = InsGetInt(bytes + INS_LOOP_MODE);
  record->loopStart = InsGetInt(bytes + INS_LOOP_START);
  record->loopEnd = InsGetInt(bytes + INS_LOOP_END);
  record->loopType = bytes[INS_LOOP_TYPE];
  record->envelopeMode = InsGetInt(bytes + INS_ENVELOPE_MODE);
  for (int k = 0; k < INS_ENVELOPE_POINTS; k++) {
    record->times[k] = InsGetFloat(bytes + INS_ENVELOPE_TIMES + 4 * k);
    record->levels[k] = InsGetFloat(bytes + INS_ENVELOPE_LEVELS + 4 * k);
  }
  record->decayStep = InsGetFloat(bytes + INS_DECAY_STEP);
}
