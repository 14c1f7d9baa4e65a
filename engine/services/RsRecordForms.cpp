// The fix-ups of the sound, sound-settings and physics records.
#include "RsRecordForms.h"

#include "RsResInternal.h"

// No flag marks a converted entry, here or in the two fix-ups below, so each entry must pass
// through once only.
int RsSnFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsSnFmEntry)) return -3;
  RsSnFmEntry* sound = static_cast<RsSnFmEntry*>(entry);
  R0SoundDesc* desc = reinterpret_cast<R0SoundDesc*>(sound + 1);
  // The description is little-endian in any archive; relocating it first
  // leaves a refused entry as it was.
  if (!R0SoundDescRelocate(desc, length - uint32_t(sizeof(RsSnFmEntry)))) return -3;
  converter->ConvertUInt32(&sound->parameterSetId);
  converter->ConvertUInt16(&sound->defaultChannel);
  converter->ConvertInt16(reinterpret_cast<int16_t*>(&sound->priority));
  converter->ConvertUInt16(&sound->unread);
  // The pointer leads into the entry's own block, so it holds only while the entry stays where it
  // is.
  sound->desc = desc;
  return 0;
}

int RsSsFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsSsFmEntry)) return -3;
  uint8_t* bytes = static_cast<uint8_t*>(entry);
  // Four 16-bit fields fill bytes 0 to 7 and two floats bytes 8 to 15; the words from 16 on keep
  // the archive's order.
  RsResConvertUnits(converter, bytes, 4);
  RsResConvertFloats(converter, bytes + offsetof(RsSsFmEntry, values), 2);
  return 0;
}

int RsPhFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsPhFmEntry)) return -3;
  uint8_t* bytes = static_cast<uint8_t*>(entry);
  RsResConvertWord(converter, bytes);
  // The flags word and 26 floats make up the whole record: 4 + 26 * 4 = 108 bytes.
  RsResConvertFloats(converter, bytes + offsetof(RsPhFmEntry, values), 26);
  return 0;
}
