/*
 * Turns bone sets and bone animations into file bytes by appending fields in a fixed order to a
 * ByteOut. Lists are written in the order given, and where a count is stored it comes from the
 * vector's size, so it matches what follows.
 */
#include "lib/bon_writer.h"

#include "lib/byte_out.h"
#include "pd3d/bon_format.h"

std::vector<unsigned char> BuildBon(const BonOutFile& file) {
  ByteOut out;
  out.Name(file.magic, BON_MAGIC_FIELD);
  out.I32(static_cast<int32_t>(file.bones.size()));
  out.I32(static_cast<int32_t>(file.pairs.size()));
  for (const BonOutBone& bone : file.bones) {
    out.Floats(bone.position, 3);
    out.Name(bone.name, BON_NAME_SIZE);
  }
  for (const BonOutPair& pair : file.pairs) {
    out.I32(pair.boneA);
    out.I32(pair.boneB);
    out.I32(static_cast<int32_t>(pair.vertices.size()));
    out.F32(pair.rollOffset);
    for (int32_t v : pair.vertices) out.I32(v);
  }
  return out.bytes;
}

std::vector<unsigned char> BuildAnm(const AnmOutFile& file) {
  ByteOut out;
  // Padding the magic to this size puts the start time exactly at its offset.
  out.Name(file.magic, ANM_OFFSET_START);
  out.F32(file.start);
  out.F32(file.end);
  // Fills the header after the end time; the 4 is the size of that float.
  out.Zeros(ANM_HEADER_SIZE - ANM_OFFSET_END - 4);
  // Unlike BuildBon, no number of tracks is written, only the number of keys in each: the bone
  // tracks simply run on into the pair tracks.
  for (const AnmOutBoneTrack& track : file.boneTracks) {
    out.Name(track.name, BON_NAME_SIZE);
    out.I32(static_cast<int32_t>(track.keys.size()));
    for (const AnmOutBoneKey& key : track.keys) {
      const float fields[4] = {key.time, key.x, key.y, key.z};
      out.Floats(fields, 4);
    }
  }
  for (const AnmOutPairTrack& track : file.pairTracks) {
    out.I32(track.first);
    out.I32(track.second);
    out.F32(track.scale);
    out.I32(static_cast<int32_t>(track.keys.size()));
    for (const AnmOutPairKey& key : track.keys) {
      const float fields[3] = {key.time, key.angleA, key.angleB};
      out.Floats(fields, 3);
    }
  }
  return out.bytes;
}
