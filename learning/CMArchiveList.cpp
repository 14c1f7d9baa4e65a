// The content archive and the archives its list names. A list comes from
// an archive: its count and every record's encoding and length are checked
// against the entry before anything is converted, and only plain file
// names are loaded, from the resource location.
#include "CMContentResource.h"

#include "R0Debug.h"
#include "R0String.h"
#include "RsDictRes.h"
#include "RsFormRegistry.h"
#include "RsResourceManager.h"
#include "TallyNames.h"
#include "UtEndian.h"
#include "UtString.h"

#include <cstring>

static constexpr uint32_t kTextBytes = 256;

static RsFormRegRow s_rows[3] = {
    {RsMakeFormType("CIFm"), 1, 0, RS_FORM_KIND_TABLE, RsDictResSwap},
    {RsMakeFormType("CPFm"), 1, 0, RS_FORM_KIND_TABLE, RsDictResSwap},
    {RsMakeFormType("PPFm"), 1, 0, RS_FORM_KIND_TABLE, CMArchiveListFixup},
};

RsFormRegRow* CMGetFormRows(uint32_t* count) {
  *count = 3;
  return s_rows;
}

void CMSetFormVersions() {
  uint32_t version = RsGetFormVersion(RsMakeFormType("DaFm"));
  if (!version) return;
  for (int i = 0; i < 2; ++i) {
    s_rows[i].majorVersion = uint8_t(version >> 8);
    s_rows[i].minorVersion = uint8_t(version);
  }
}

static uint32_t Converted(const UtEndian* converter, const uint8_t* at) {
  uint32_t value;
  memcpy(&value, at, 4);
  converter->ConvertUInt32(&value);
  return value;
}

// A record the list may hold: ANSI text of at most 255 bytes, or UTF-16
// text of whole units that leaves room for a terminator.
static bool IsNameRecord(uint32_t encoding, uint32_t length) {
  if (encoding == R0_STRING_ANSI) return length < kTextBytes;
  return encoding == R0_STRING_UTF16 && length % 2 == 0 && length <= kTextBytes - 2;
}

int CMArchiveListFixup(void* entry, const UtEndian* converter, uint32_t length) {
  uint8_t* bytes = static_cast<uint8_t*>(entry);
  if (!converter || length < 4) return -3;
  uint32_t count = Converted(converter, bytes);
  if (count > (length - 4) / sizeof(CMArchiveName)) return -3;
  CMArchiveName* names = reinterpret_cast<CMArchiveName*>(bytes + 4);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = names[i].bytes;
    if (!IsNameRecord(Converted(converter, record + 4), Converted(converter, record + 12))) return -3;
  }
  converter->ConvertUInt32(reinterpret_cast<uint32_t*>(bytes));
  for (uint32_t i = 0; i < count; ++i) {
    R0String* record = names[i].record();
    converter->ConvertUInt32(&record->encoding);
    converter->ConvertUInt32(&record->length);
    uint8_t* text = names[i].bytes + sizeof(R0String);
    if (record->encoding == R0_STRING_UTF16)
      for (uint32_t unit = 0; unit < kTextBytes; unit += 2) converter->ConvertUInt16(reinterpret_cast<uint16_t*>(text + unit));
    // A read-only view of the text behind it, whatever the stored record said.
    record->flags = R0_STRING_VIEW;
    record->reserved = 0;
    record->capacity = kTextBytes;
    record->data = text;
  }
  return 0;
}

static int FindList(int32_t n, void** outBlock, uint32_t* outLength) {
  *outBlock = nullptr;
  *outLength = 0;
  if (n == -1) return -3008;
  RsResourceHandle handle = {RsMakeFormType("PPFm"), 0x80000000u + uint32_t(n & 0xFFFF), nullptr, 0};
  int result = RsResourceManager::GetResource(&handle);
  if (result < 0 || !handle.data) return -3008;
  *outBlock = handle.data;
  *outLength = handle.length;
  return 0;
}

int CMGetArchiveList(int32_t n, void** outBlock) {
  uint32_t length;
  return FindList(n, outBlock, &length);
}

int CMLoadResourceFiles() {
  RsResourceManager::LoadResourceFile(UtString("CMResource.bfr", R0_STRING_ANSI));
  void* block;
  uint32_t length;
  int result = FindList(0, &block, &length);
  if (result < 0) return result;
  uint32_t count = 0;
  if (length >= 4) memcpy(&count, block, 4);
  if (count > (length - 4) / sizeof(CMArchiveName)) return -3008;
  CMArchiveName* names = reinterpret_cast<CMArchiveName*>(static_cast<uint8_t*>(block) + 4);
  for (uint32_t i = 0; i < count; ++i) {
    // A list whose fix-up refused it is still in its archive's order.
    R0String* record = names[i].record();
    if (record->data != names[i].bytes + sizeof(R0String) || !IsNameRecord(record->encoding, record->length)) {
      R0DebugPrintf("*TALLY: CMLoadResourceFiles - archive list 0 is damaged\n");
      return -3001;
    }
    UtString name(record);
    if (!TallyIsPathComponent(name)) {
      R0DebugPrintf("*TALLY: CMLoadResourceFiles - %s is no plain file name\n", name.GetCString());
      return -3001;
    }
    result = RsResourceManager::LoadResourceFile(name);
    if (result < 0) break;
  }
  return result;
}
