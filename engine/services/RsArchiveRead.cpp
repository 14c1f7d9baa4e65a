// Reading an archive into a manager: the chunk tree, form heads and their
// versions, single blocks, and resident and on-demand tables.
//
// Archives come from outside. Every chunk must end within the chunk that
// holds it and the top one within the file; every size, count and offset
// is checked against the bytes that hold it before it is used, and a form
// that does not hold together is refused whole (-3004), its block freed.
// Positions are computed, never taken from where the last read left off.
#include "R0Debug.h"
#include "RsChunk.h"
#include "RsManager.h"
#include "UtEndian.h"
#include "UtString.h"

#include <cstring>

// Nested "CAT " chunks deeper than this are refused, so that no archive can
// exhaust the reader's stack.
static constexpr uint32_t kMaxChunkDepth = 32;

// Chunk headers and form heads are small and lie close together: they are
// read through a window of the file, so that a form costs one system read
// rather than one for each piece. Anything larger than half the window is
// read straight to where it goes.
static constexpr uint32_t kWindowSize = 4096;

static constexpr RsFormType kCat = RsMakeFormType("CAT ");
static constexpr RsFormType kForm = RsMakeFormType("FORM");
static constexpr RsFormType kRiff = RsMakeFormType("RIFF");

const UtEndian* RsChunkConverter(RsFormType chunkId) {
  return UtEndian::GetConverter(chunkId == kRiff ? UT_ENDIAN_LITTLE : UT_ENDIAN_BIG, UT_ENDIAN_NATIVE);
}

namespace {

struct Reader {
  RsManager* manager;
  R0File* file;
  const char* name;
  uint32_t fileSize;
  bool keepFile;         // an on-demand table of this file was filed
  uint32_t windowStart;  // the file position of window[0]
  uint32_t windowBytes;  // bytes the window holds
  uint8_t window[kWindowSize];
};

// One form as the reader sees it: where its head and its chunk lie.
struct FormSpan {
  RsFormType type;
  const UtEndian* converter;
  uint32_t head;  // file position of the form head
  uint32_t end;   // file position of the chunk's end
};

}  // namespace

static bool ReadAt(Reader& r, uint32_t position, void* buffer, uint32_t size) {
  if (size > kWindowSize / 2)
    return R0FileSeek(r.file, int32_t(position), 0) && R0FileRead(r.file, buffer, size, 1) == 1;
  uint32_t into = position - r.windowStart;
  if (position < r.windowStart || into > r.windowBytes || size > r.windowBytes - into) {
    r.windowBytes = 0;
    uint32_t left = position < r.fileSize ? r.fileSize - position : 0;
    if (left < size || !R0FileSeek(r.file, int32_t(position), 0)) return false;
    r.windowStart = position;
    r.windowBytes = R0FileRead(r.file, r.window, 1, left < kWindowSize ? left : kWindowSize);
    into = 0;
    if (r.windowBytes < size) return false;
  }
  memcpy(buffer, r.window + into, size);
  return true;
}

static int Bad(Reader& r, uint32_t position, const char* what) {
  R0DebugPrintf("ERROR -- Bad resource file %s at %u: %s.\n", r.name, unsigned(position), what);
  return RS_FORM_BAD;
}

static int CheckVersion(uint32_t version, uint32_t required) {
  const char* format = nullptr;
  if ((version ^ required) & 0xF0000000u)
    format = "ERROR -- Invalid resource manager version %x.  Required version %x.\n";
  else if ((version ^ required) & 0x0000FF00u)
    format = "ERROR -- Invalid form resource version %x.  Required version %x.\n";
  else if ((version & 0xFFu) > (required & 0xFFu))
    format = "ERROR -- Invalid form resource update version %x.  Required version %x.\n";
  if (!format) return 0;
  R0DebugPrintf(format, unsigned(version), unsigned(required));
  return RS_FORM_BAD_VERSION;
}

// Reads and checks the form head, then the form data into a new block
// behind room for its record. 0 with *block null for a form without data.
static int ReadFormBlock(Reader& r, const FormSpan& span, const RsFormRegRow* row, uint32_t* pool, void** block,
                         uint32_t* dataSize) {
  *block = nullptr;
  RsFormHead head;
  if (span.end - span.head < sizeof head || !ReadAt(r, span.head, &head, sizeof head))
    return Bad(r, span.head, "no form head");
  span.converter->ConvertUInt32(&head.version);
  span.converter->ConvertUInt32(&head.flags);
  span.converter->ConvertUInt32(&head.dataSize);
  int result = CheckVersion(head.version, row->GetVersion());
  if (result < 0) return result;
  *pool = head.flags & RS_POOL_MASK;
  if (head.dataSize == 0) return 0;
  uint32_t dataStart = span.head + sizeof head;
  if (head.dataSize > span.end - dataStart) return Bad(r, span.head, "form data beyond its chunk");
  if (!RsPoolIsConsistent(*pool)) return RS_POOL_NOT_HANDLED;

  result = r.manager->AllocateBlock(*pool, RS_FORM_RECORD_SIZE + head.dataSize, block);
  if (result < 0) return result;
  if (!*block) return -4;
  memset(*block, 0, RS_FORM_RECORD_SIZE);
  if (!ReadAt(r, dataStart, RsFormData(*block), head.dataSize)) {
    RsStoreFreeBlock(*block);
    *block = nullptr;
    return Bad(r, dataStart, "form data cut short");
  }
  *dataSize = head.dataSize;
  return 0;
}

static int ReadBlockForm(Reader& r, const FormSpan& span, const RsFormRegRow* row) {
  uint32_t pool, dataSize;
  void* block;
  int result = ReadFormBlock(r, span, row, &pool, &block, &dataSize);
  if (result < 0 || !block) return result;
  RsBlockForm* record = static_cast<RsBlockForm*>(block);
  *record = RsBlockForm{nullptr, span.type, 0, span.converter, RsFormData(block), dataSize};
  result = r.manager->AddBlockForm(pool, record);
  if (result < 0) RsStoreFreeBlock(block);
  return result;
}

// Converts the table head and the offsets in place and checks that every
// non-empty offset lies behind the offsets, within what holds the entries
// (the form data for a resident table, the chunk for an on-demand one), and
// above the one before it: entries never overlap and none has a negative
// length. Resident offsets become pointers in the same pass; a table that
// fails is freed whole, so no half-converted one is ever filed.
static bool ConvertTable(RsTableForm* table, bool onDemand, uint32_t dataStart) {
  uint32_t dataSize = table->dataSize;
  if (dataSize < sizeof(RsTableHead)) return false;
  RsTableHead* head = reinterpret_cast<RsTableHead*>(RsFormData(table));
  const UtEndian* converter = table->converter;
  converter->ConvertUInt32(&head->length);
  converter->ConvertUInt32(&head->firstId);
  converter->ConvertUInt16(&head->reserved);
  converter->ConvertUInt16(&head->count);
  table->firstId = head->firstId;
  table->count = head->count;
  table->offsets = reinterpret_cast<uint32_t*>(head + 1);
  uint32_t entriesStart = sizeof(RsTableHead) + 4 * table->count;
  if (entriesStart > dataSize) return false;

  // Offsets as positions in the file for both kinds, so one test serves.
  uint32_t low = dataStart + entriesStart, high = onDemand ? table->chunkEnd : dataStart + dataSize;
  uint32_t* offsets = table->offsets;
  for (uint32_t i = 0, count = table->count; i < count; ++i) {
    uint32_t offset = converter->Swap32(offsets[i]);
    if (offset == RS_EMPTY_OFFSET) {
      offsets[i] = onDemand ? offset : 0;
      continue;
    }
    uint32_t position = onDemand ? offset : dataStart + offset;
    if (offset > high || position < low || position >= high) return false;
    low = position + 1;
    offsets[i] = onDemand ? offset : uint32_t(uintptr_t(head) + offset);
  }
  return true;
}

// Runs the fix-up over every entry of a resident table. An entry it refuses
// is emptied, so that no lookup hands it out unconverted; the first failure
// is the form's result.
static int FixResidentEntries(RsTableForm* table, RsFormFixup fixup) {
  int result = 0;
  for (uint32_t i = 0; i < table->count; ++i) {
    if (!table->offsets[i]) continue;
    void* entry = reinterpret_cast<void*>(uintptr_t(table->offsets[i]));
    int fixed = fixup(entry, table->converter, RsTableFormEntryLength(table, i));
    if (fixed >= 0) continue;
    table->offsets[i] = 0;
    if (result == 0) result = fixed;
  }
  return result;
}

static int ReadTableForm(Reader& r, const FormSpan& span, const RsFormRegRow* row) {
  uint32_t pool, dataSize;
  void* block;
  int result = ReadFormBlock(r, span, row, &pool, &block, &dataSize);
  if (result < 0 || !block) return result;
  RsTableForm* table = static_cast<RsTableForm*>(block);
  bool onDemand = RsPoolIsOnDemand(pool);
  table->dataSize = dataSize;
  table->formType = span.type;
  table->converter = span.converter;
  table->chunkEnd = span.end;
  if (!ConvertTable(table, onDemand, span.head + sizeof(RsFormHead))) {
    RsStoreFreeBlock(block);
    return Bad(r, span.head, "table offsets outside their form");
  }
  if (onDemand) {
    table->file = r.file;
    table->fixup = row->fixup;
    void* entries = nullptr;
    if (table->count) {
      if (r.manager->AllocateBlock(pool, table->count * sizeof(RsTableEntry), &entries) < 0 || !entries) {
        RsStoreFreeBlock(block);
        return -4;
      }
      memset(entries, 0, table->count * sizeof(RsTableEntry));
    }
    table->entries = static_cast<RsTableEntry*>(entries);
  }
  result = r.manager->AddTableForm(pool, table);
  if (result < 0) {
    if (table->entries) RsStoreFreeBlock(table->entries);
    RsStoreFreeBlock(block);
    return result;
  }
  if (onDemand) {
    r.keepFile = true;
    return RS_ARCHIVE_KEPT_OPEN;
  }
  return row->fixup ? FixResidentEntries(table, row->fixup) : 0;
}

static int ReadChunk(Reader& r, uint32_t start, uint32_t limit, uint32_t depth, uint32_t* end);

static int ReadCat(Reader& r, uint32_t start, uint32_t end, uint32_t depth) {
  if (depth >= kMaxChunkDepth) return Bad(r, start, "chunks nested too deep");
  int result = 0;
  for (uint32_t at = start; at < end;) {
    int child = ReadChunk(r, at, end, depth + 1, &at);
    if (child < 0) return child;
    if (child == RS_ARCHIVE_KEPT_OPEN) result = RS_ARCHIVE_KEPT_OPEN;
  }
  return result;
}

static int ReadForm(Reader& r, const FormSpan& span) {
  RsFormRegRow* row;
  if (r.manager->FindForm(span.type, &row) < 0) {
    const char spelled[5] = {char(span.type >> 24), char(span.type >> 16), char(span.type >> 8), char(span.type), 0};
    R0DebugPrintf("ERROR -- Unknown resource form %s in %s.\n", spelled, r.name);
    return RS_FORM_BAD;
  }
  if (row->kind == RS_FORM_KIND_TABLE) return ReadTableForm(r, span, row);
  if (row->kind == RS_FORM_KIND_BLOCK) return ReadBlockForm(r, span, row);
  return RS_FORM_BAD;
}

// Reads the chunk at start, which must end by limit; *end receives its end.
static int ReadChunk(Reader& r, uint32_t start, uint32_t limit, uint32_t depth, uint32_t* end) {
  RsChunkHeader header;
  if (limit - start < sizeof header || !ReadAt(r, start, &header, sizeof header))
    return Bad(r, start, "no chunk header");
  RsFormType id = RsCodeFromBytes(header.id);
  const UtEndian* converter = RsChunkConverter(id);
  converter->ConvertUInt32(&header.size);
  if (header.size < sizeof header.type || header.size > limit - start - 8)
    return Bad(r, start, "chunk size beyond what holds it");
  *end = start + 8 + header.size;
  if (id == kCat) return ReadCat(r, start + sizeof header, *end, depth);
  if (id == kForm || id == kRiff)
    return ReadForm(r, FormSpan{RsCodeFromBytes(header.type), converter, start + uint32_t(sizeof header), *end});
  return 0;
}

int RsManager::LoadFile(uint32_t location, const R0String* path) {
  UtString name(path);
  R0File* file = R0FileOpen(location, path, R0_FILE_READ);
  if (!file) {
    R0DebugPrintf("ERROR - Open resource file %s failed!!\n", name.GetCString());
    return RS_ARCHIVE_NOT_OPENED;
  }
  if (m_file) {
    R0DebugPrintf("ERROR - Load resource file %s failed.  Already processing a file!!\n", name.GetCString());
    R0FileClose(file);
    return RS_ARCHIVE_NOT_OPENED;
  }
  m_file = file;
  R0DebugPrintf("Progress -- >> Loading resource file %s...\n", name.GetCString());
  int32_t size = R0FileGetSize(file);
  Reader reader{this, file, name.GetCString(), uint32_t(size), false, 0, 0, {}};
  uint32_t end;
  int result = size < 0 ? Bad(reader, 0, "size unknown") : ReadChunk(reader, 0, uint32_t(size), 0, &end);
  if (!reader.keepFile) R0FileClose(file);
  m_file = nullptr;
  return result;
}
