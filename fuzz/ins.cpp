// Fuzzes the instrument bank loader: the input is an INS file, loaded
// (envelopes built, samples handed to the sound kit) and released.
#include "sound/ins_bank.h"
#include "sound/ins_check.h"
#include "sound_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* file = StartSoundFuzzRun("input.ins", data, size);
  CheckInsFile(file, ProblemSink{[](void*, const char*) {}, nullptr});  // check mode's reading
  LoadInsBank(file);
  FreeIns();
  return 0;
}
