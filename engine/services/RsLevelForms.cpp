// The level form's fix-up, the string record's conversion, and the check
// that a file named by a form stays inside the resource location.
#include "RsLevelForms.h"

#include "UtEndian.h"
#include "UtString.h"

#include <cstring>

// Converts level entries and the string records inside forms, and tests paths for parts that lead
// out of their base. Each level entry takes the next number of a shared counter as it is
// converted, so ids follow the order of conversion, and an entry flagged as start or global level
// leaves its id for the getters. RsLevelFormsReset starts the numbering again at 0; 0xFFFF means
// no such level has been met.
static uint16_t s_levelCounter = 0;
static uint16_t s_startLevel = 0xFFFF;
static uint16_t s_globalLevel = 0xFFFF;

uint16_t RsLevelFormsGetStartLevel() { return s_startLevel; }
uint16_t RsLevelFormsGetGlobalLevel() { return s_globalLevel; }

void RsLevelFormsReset() {
  s_levelCounter = 0;
  s_startLevel = s_globalLevel = 0xFFFF;
}

static uint32_t peek(const UtEndian* converter, const void* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  converter->ConvertUInt32(&value);
  return value;
}

int RsStringResSwap(RsStringRes* record, const UtEndian* converter, bool writing, uint32_t room) {
  if (!record || !converter) return -3;
  // When reading, the numbers are still in file order and are looked at in copies, so a refused
  // record stays unchanged; when writing they are native and must be taken before the conversion
  // below.
  uint32_t encoding = writing ? record->encoding : peek(converter, &record->encoding);
  uint32_t length = writing ? record->length : peek(converter, &record->length);
  uint32_t capacity = writing ? record->capacity : peek(converter, &record->capacity);
  if (capacity > room || length > capacity) return -3;
  uint8_t* text = reinterpret_cast<uint8_t*>(record + 1);
  // Whole 16-bit units only: with a length of 5, the units at 0 and 2 are converted and byte 4
  // stays.
  if (encoding == R0_STRING_UTF16)
    for (uint32_t i = 0; i + 1 < length; i += 2) converter->ConvertUInt16(reinterpret_cast<uint16_t*>(text + i));
  converter->ConvertUInt32(&record->flags);
  converter->ConvertUInt32(&record->encoding);
  converter->ConvertUInt32(&record->length);
  converter->ConvertUInt32(&record->capacity);
  record->native = writing ? 0 : 1;
  record->text = writing ? nullptr : text;
  return 0;
}

int RsLvFmSwap(void* entry, const UtEndian* converter, uint32_t length) {
  if (!entry || !converter || length < sizeof(RsLvFmEntry)) return -3;
  RsLvFmEntry* level = static_cast<RsLvFmEntry*>(entry);
  if (level->flags & RS_LEVEL_CONVERTED) return 0;
  uint32_t count = peek(converter, &level->fileCount);
  if (count > (length - sizeof(RsLvFmEntry)) / sizeof(RsLvFmFile)) return -3;
  RsLvFmFile* files = level->Files();
  for (uint32_t i = 0; i < count; ++i) {
    // Every name is checked before the first write, so the conversion below cannot stop half way.
    uint32_t nameLength = peek(converter, &files[i].name.length);
    uint32_t capacity = peek(converter, &files[i].name.capacity);
    if (capacity > RS_LEVEL_FILE_TEXT || nameLength > capacity) return -3;
  }

  converter->ConvertUInt32(&level->fileCount);
  converter->ConvertUInt32(&level->flags);
  converter->ConvertUInt32(&level->channelCount);
  converter->ConvertUInt32(&level->graphicsLow);
  converter->ConvertUInt32(&level->graphicsHigh);
  for (float& channel : level->background) converter->ConvertFloat(&channel);
  for (uint32_t i = 0; i < count; ++i) RsStringResSwap(&files[i].name, converter, false, RS_LEVEL_FILE_TEXT);

  // An entry already converted has returned above and takes no second id. When two entries carry
  // the same flag, the later one wins.
  uint16_t id = s_levelCounter++;
  if (level->flags & RS_LEVEL_START) s_startLevel = id;
  if (level->flags & RS_LEVEL_GLOBAL) s_globalLevel = id;
  level->flags |= RS_LEVEL_CONVERTED;
  return 0;
}

bool RsIsPlainRelativePath(const R0String* path) {
  if (!path) return false;
  UtString name(path);
  const char* text = name.GetCString();
  if (!text || !*text || *text == '\\' || *text == '/' || strchr(text, ':')) return false;
  // Only a whole part of two dots is refused: a/../b fails at its second part, while a..b is one
  // part of four characters and passes.
  for (const char* part = text; *part;) {
    size_t size = strcspn(part, "\\/");
    if (size == 2 && part[0] == '.' && part[1] == '.') return false;
    part += size;
    if (*part) ++part;
  }
  return true;
}
