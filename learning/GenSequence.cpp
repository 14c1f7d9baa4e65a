// Number, letter and list runs, their blank positions and the driver that
// writes them as sequence items.
#include "GenSequence.h"

#include "CMContentItem.h"
#include "CMContentRecord.h"
#include "CMRecordField.h"
#include "GenEntry.h"
#include "GenMC.h"
#include "GenRandom.h"
#include "TallyAtoms.h"
#include "UtData.h"

#include <algorithm>
#include <cstring>
#include <string>

// A start equal to the previous one is drawn again at most this often;
// then it is taken (a start range may hold nothing else).
static constexpr int kRedraws = 16;

// Shared by the three generators, though each stores something different in it: a start number, a
// letter offset or a 1-based list position. A number run that started at 3 therefore also makes a
// letter offset of 3 be drawn again.
static long s_previousStart = -1;

void SeqGeneratorResetPrevious() { s_previousStart = -1; }

// Draws with draw() until the value differs from the previous start.
template <typename Draw> static long DrawNewStart(Draw draw) {
  // One draw plus up to 16 redraws. The value is remembered even when it is still the old one, so
  // the loop cannot hang on a range with a single start.
  long start = draw();
  for (int i = 0; i < kRedraws && start == s_previousStart; ++i) start = draw();
  s_previousStart = start;
  return start;
}

// Row i gets sequence number i + 1, the numbering that BlankPositions uses too. A null text writes
// no text field: list items are known by their id alone.
static void WriteItem(UtData* items, long i, const UtString* text, unsigned long id) {
  if (text) CMSetStringField(items, nullptr, ATOM_Text, *text, i);
  CMSetU32Field(items, nullptr, ATOM_SequenceNum, static_cast<unsigned long>(i + 1), i);
  CMSetU32Field(items, nullptr, ATOM_ContentItemID, id, i);
}

// The base ------------------------------------------------------------------

void SeqGenerator::Reset() {
  // The zeros mean "not given": Check refuses a row that leaves the blank placement or either
  // range end at 0.
  m_blanksAt = 0;
  m_ghostBlanks = 0;
  m_lengthBegin = m_lengthEnd = 0;
  m_blanksBegin = m_blanksEnd = 0;
}

bool SeqGenerator::Check() {
  // Only the ends must be nonzero. A blank count range of 0 to 3 passes and can yield a run
  // without blanks.
  return m_blanksAt != 0 && m_lengthEnd >= m_lengthBegin && m_blanksEnd >= m_blanksBegin && m_lengthEnd != 0 &&
         m_blanksEnd != 0;
}

void SeqGenerator::ReadParams(UtData* params) {
  // The callback is a plain function without captures, so the generator travels through the user
  // pointer and is cast back there.
  GenWalkParams(
      params,
      [](uint32_t key, const CMParam& param, void* user) { static_cast<SeqGenerator*>(user)->ReadParam(key, param); },
      this);
}

// The common names are taken first, so a subclass's SetParam never sees them.
void SeqGenerator::ReadParam(uint32_t key, const CMParam& param) {
  if (key == ATOM_BlanksAt) m_blanksAt = GenParamKey(param);
  else if (key == ATOM_SeqLengthRangeBegin) m_lengthBegin = GenParamNumber(param);
  else if (key == ATOM_SeqLengthRangeEnd) m_lengthEnd = GenParamNumber(param);
  else if (key == ATOM_NumBlanksRangeBegin) m_blanksBegin = GenParamNumber(param);
  else if (key == ATOM_NumBlanksRangeEnd) m_blanksEnd = GenParamNumber(param);
  else if (key == ATOM_GhostBlanks) m_ghostBlanks = GenParamNumber(param);
  else SetParam(key, param);
}

// From [begin, end]: begin when both agree, else begin + rand() % (end -
// begin), so the end itself is never drawn.
static long DrawFrom(long begin, long end) {
  // Widened before subtracting, so the difference cannot overflow where long has 32 bits. The
  // range 3 to 6 gives 3, 4 or 5.
  return begin == end ? begin : long(begin + GenRandBelow(int64_t(end) - begin));
}

// Each call draws anew. Generate therefore calls it once and returns the length it used, which the
// driver hands to BlankPositions.
long SeqGenerator::DrawLength() const { return DrawFrom(m_lengthBegin, m_lengthEnd); }

// Draws the number of blanks first, then places them as m_blanksAt says. The result is not sorted
// in every case: Disjoint keeps the order of drawing and End counts backwards.
std::vector<long> SeqGenerator::BlankPositions(long length) const {
  std::vector<long> positions;
  if (length <= 0) return positions;
  // More blanks than elements cannot be placed: every element is one.
  long k = std::clamp(DrawFrom(m_blanksBegin, m_blanksEnd), 0L, length);
  if (m_blanksAt == ATOM_Disjoint) {
    // Indexed by the 1-based position, so slot 0 stays unused.
    std::vector<bool> taken(size_t(length) + 1, false);
    // k is at most length, so each pass starts with at least one free position and the walk after
    // the redraws must end. From p = length it wraps round to 1.
    for (long i = 0; i < k; ++i) {
      long p = GenRandBelow(length) + 1;
      for (int redraw = 0; redraw < kRedraws && taken[size_t(p)]; ++redraw) p = GenRandBelow(length) + 1;
      while (taken[size_t(p)]) p = p % length + 1;  // the next free one
      taken[size_t(p)] = true;
      positions.push_back(p);
    }
  } else if (m_blanksAt == ATOM_End) {
    // Length 8 with 3 blanks gives 8, 7, 6.
    for (long i = 0; i < k; ++i) positions.push_back(length - i);
  } else if (m_blanksAt == ATOM_Middle) {
    // Starts at half the length, but early enough for all k blanks to fit. Length 8 with 3 blanks
    // gives min(4, 6) = 4, so 4, 5, 6; with 6 blanks it gives min(4, 3) = 3, so 3 to 8.
    long start = std::min(std::max(1L, length / 2), length - k + 1);
    for (long i = 0; i < k; ++i) positions.push_back(start + i);
  } else if (m_blanksAt == ATOM_Random) {
    // One unbroken block at a drawn start. When every element is a blank there is nothing to draw
    // and the block starts at 1.
    long start = length > k ? GenRandBelow(length - k) + 1 : 1;
    for (long i = 0; i < k; ++i) positions.push_back(start + i);
  } else {
    // Any other placement value puts the blanks at the front: 3 blanks give 1, 2, 3.
    for (long i = 0; i < k; ++i) positions.push_back(i + 1);
  }
  return positions;
}

// Numbers ---------------------------------------------------------------------

void SeqNumberGenerator::Reset() {
  SeqGenerator::Reset();
  // Check refuses an end, step or start multiple still at 0, so these three must come from the
  // parameters.
  m_begin = m_end = m_step = m_startMultiple = 0;
}

void SeqNumberGenerator::SetParam(uint32_t key, const CMParam& param) {
  if (key == ATOM_NumberRangeBegin) m_begin = GenParamNumber(param);
  else if (key == ATOM_NumberRangeEnd) m_end = GenParamNumber(param);
  else if (key == ATOM_Step) m_step = GenParamNumber(param);
  else if (key == ATOM_StartMultiple) m_startMultiple = GenParamNumber(param);
}

// Not a pure test: it also moves m_begin, and Generate relies on that.
bool SeqNumberGenerator::Check() {
  if (!SeqGenerator::Check()) return false;
  if (m_end < m_begin || m_end == 0 || m_step == 0 || m_startMultiple == 0) return false;
  // Rounds the begin up to a multiple. With a multiple of 5, begin 7 has rest 2 and becomes 10;
  // begin -7 has rest -2 and becomes -5.
  long rest = m_begin % m_startMultiple;
  if (rest != 0) m_begin += rest > 0 ? m_startMultiple - rest : -rest;
  return true;
}

long SeqNumberGenerator::Generate(UtData* items) {
  long length = DrawLength();
  // The highest start allowed. End 20, length 5 and step 2 give 10, and the run 10, 12, 14, 16,
  // 18. The product is taken in 64 bits so that a long run with a big step does not overflow.
  int64_t highest = int64_t(m_end) - int64_t(length) * m_step;
  if (length <= 0 || highest < m_begin) return 0;  // no start leaves room for the run
  long start = DrawNewStart([&] {
    // The + 1 lets highest itself be drawn, unlike the end in DrawFrom.
    long s = long(m_begin + GenRandBelow(highest - m_begin + 1));
    // With a multiple of 5, a draw of 13 becomes 10. As Check has put m_begin on a multiple, a
    // positive multiple cannot take the start below it. Rounding inside the draw makes the
    // comparison with the previous start see the final value.
    return m_startMultiple != 1 ? s - s % m_startMultiple : s;
  });
  for (long i = 0; i < length; ++i) {
    UtString text;
    text.AssignLong(long(start + int64_t(i) * m_step));
    // Generated elements get an id made of the marker and their place in the run, so the same ids
    // come back in the next run.
    WriteItem(items, i, &text, CM_GENERATED_ID | static_cast<unsigned long>(i + 1));
  }
  return length;
}

// Letters -------------------------------------------------------------------------

void SeqLetterGenerator::Reset() {
  SeqGenerator::Reset();
  m_begin = UtString();
  m_end = UtString();
}

void SeqLetterGenerator::SetParam(uint32_t key, const CMParam& param) {
  // A value of another type is ignored. The range string then stays empty from Reset, and Check
  // refuses the row.
  if (param.GetValue().GetType() != UT_TYPE_STRING) return;
  if (key == ATOM_LetterRangeBegin) m_begin = param.GetValue().GetUtString();
  else if (key == ATOM_LetterRangeEnd) m_end = param.GetValue().GetUtString();
}

bool SeqLetterGenerator::Check() {
  if (!SeqGenerator::Check() || m_begin.GetLength() == 0 || m_end.GetLength() == 0) return false;
  // Compares the whole strings, while Generate takes its range from the first byte of each.
  return std::strcmp(m_end.GetCString(), m_begin.GetCString()) >= 0;
}

long SeqLetterGenerator::Generate(UtData* items) {
  long length = DrawLength();
  // The whole begin string is the pattern for each element and only its first byte changes: "A."
  // gives "A.", "B.", "C.". Check has made sure that this byte exists.
  std::string begin = m_begin.GetCString();
  // Read as unsigned, so that codes above 127 do not turn negative where char is signed.
  long first = static_cast<unsigned char>(begin[0]), last = static_cast<unsigned char>(m_end.GetCString()[0]);
  // The number of offsets to draw from. A to Z with length 8 gives 90 - 8 - 65 = 17, so offsets 0
  // to 16, the last run being Q to X.
  long span = (last - length) - first;
  if (length <= 0 || span <= 0) return 0;  // the letters do not hold the run
  long offset = DrawNewStart([&] { return long(GenRandBelow(span)); });
  for (long i = 0; i < length; ++i) {
    std::string letter = begin;
    letter[0] = char(first + offset + i);
    UtString text(letter.c_str(), R0_STRING_ANSI);
    WriteItem(items, i, &text, CM_GENERATED_ID | static_cast<unsigned long>(i + 1));
  }
  return length;
}

// Lists -----------------------------------------------------------------------------

void SeqGeneratorFromList::Reset() {
  SeqGenerator::Reset();
  m_itemBegin = m_itemEnd = 0;
  m_listId = 0;
  m_items.clear();
}

void SeqGeneratorFromList::SetParam(uint32_t key, const CMParam& param) {
  const UtVariant& value = param.GetValue();
  if (key == ATOM_ItemRangeBegin) m_itemBegin = GenParamNumber(param);
  else if (key == ATOM_ItemRangeEnd) m_itemEnd = GenParamNumber(param);
  else if (key == ATOM_List) {
    // The list id is accepted as either integer type.
    if (value.GetType() == UT_TYPE_ULONG) m_listId = uint32_t(value.GetU32());
    else if (value.GetType() == UT_TYPE_SLONG) m_listId = uint32_t(value.GetS32());
  }
}

// Also loads the list into m_items, so it must run before Generate. Entries whose id is not an
// unsigned number are left out and do not count towards the size tested below.
bool SeqGeneratorFromList::Check() {
  if (!SeqGenerator::Check()) return false;
  UtDict items;
  if (!CMGetContentListItems(m_listId, &items)) return false;
  m_items.clear();
  for (auto& [index, id] : items) {
    if (id.GetType() == UT_TYPE_ULONG) m_items[long(index)] = uint32_t(id.GetU32());
  }
  if (m_items.empty() || m_itemEnd < m_itemBegin || m_itemEnd == 0 || m_itemBegin < 1) return false;
  if (long(m_items.size()) < m_itemEnd) return false;
  // Compares the spread of the two ranges, not the run's length: items 1 to 10 with lengths 3 to 5
  // pass as 9 >= 2. Generate must still cope with a run longer than the item range.
  return m_itemEnd - m_itemBegin >= m_lengthEnd - m_lengthBegin;
}

long SeqGeneratorFromList::Generate(UtData* items) {
  long length = DrawLength();
  if (length <= 0) return 0;
  // Items 1 to 10 with length 4 give 6 choices, so starts 1 to 6.
  long choices = m_itemEnd - m_itemBegin - length + 1;
  long start = choices > 0 ? DrawNewStart([&] { return long(m_itemBegin + GenRandBelow(choices)); }) : m_itemBegin;
  // This start bypassed DrawNewStart, so it is recorded here for the next run to compare with.
  if (choices <= 0) s_previousStart = start;
  // The run stops at the list's end.
  length = std::min(length, long(m_items.size()) - start + 1);
  // Check keeps the item range inside the list, so start is at most its size and at least one
  // element is written.
  for (long i = 0; i < length; ++i) {
    // The start is 1-based and the map's keys are 0-based, hence the - 1. A position without an
    // entry is written with id 0.
    auto found = m_items.find(start + i - 1);
    WriteItem(items, i, nullptr, found != m_items.end() ? found->second : 0);
  }
  return length;
}

// The driver --------------------------------------------------------------------------

long SequenceGenerator(UtData* content, UtDict* genRecord, long row, long count, bool, uint32_t contentFormat,
                       UtData* result, UtDict* container, R0HeapID heap, SeqGenerator* generator, long* rowCounter) {
  // Declared first, so it is destroyed last and outlives the strings and data made below.
  GenHeapScope scope(heap);
  if (contentFormat != ATOM_SeqContent || !content || !generator || !result || !rowCounter) return 0;
  UtData* params = content->GetDataRef(genRecord, ATOM_tsGenParams, row);
  if (!params) return 0;
  // The order matters: Reset drops what an earlier row left in the generator, ReadParams fills it,
  // and Check both tests the values and prepares those that Generate uses.
  generator->Reset();
  generator->ReadParams(params);
  if (!generator->Check()) return 0;
  unsigned long subLevel = 0, level = 0;
  CMGetU32Field(content, genRecord, ATOM_SubLevelID, row, &subLevel);
  CMGetU32Field(content, genRecord, ATOM_Level, row, &level);
  UtString skill;
  if (const UtString* address = content->GetStringRef(genRecord, ATOM_SkillAddress, row)) skill = *address;
  long written = 0;
  // A request without a fitting run is skipped, not retried, so fewer than count items may be
  // written.
  for (long request = 0; request < count; ++request) {
    // New for each request, so no elements or blanks of a longer earlier run remain.
    UtData items, blanks;
    long length = generator->Generate(&items);
    if (length <= 0) continue;  // no run fits this row
    long at = 0;
    for (long position : generator->BlankPositions(length)) {
      CMSetU32Field(&blanks, nullptr, ATOM_SequenceNum, static_cast<unsigned long>(position), at++);
    }
    // The caller's counter gives the output row and moves on only after a full item, so skipped
    // requests leave no gaps.
    long out = *rowCounter;
    CMSetU32Field(result, container, ATOM_SubLevelID, subLevel, out);
    CMSetU32Field(result, container, ATOM_Level, level, out);
    CMSetStringField(result, container, ATOM_SkillAddress, skill, out);
    CMSetU32Field(result, container, ATOM_Repeating, 0, out);
    CMSetU32Field(result, container, ATOM_NumExamples, 0, out);
    CMSetU32Field(result, container, ATOM_GhostBlanks, static_cast<unsigned long>(generator->GetGhostBlanks()), out);
    CMSetDataField(result, container, ATOM_tsSeqItems, items, out);
    CMSetDataField(result, container, ATOM_tsSeqBlankPos, blanks, out);
    ++*rowCounter;
    ++written;
  }
  // Counts this call's items only, while rowCounter keeps running across calls.
  return written;
}

// The entries: a generator of the kind on the stack, run by the driver.
template <typename Generator>
static long RunSequenceEntry(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                             uint32_t contentFormat, long* rowCounter, UtData* result, UtDict* container,
                             R0HeapID heap) {
  // Built anew for each call; only s_previousStart carries over to the next one.
  Generator generator;
  return SequenceGenerator(content, genRecord, row, count, unique, contentFormat, result, container, heap, &generator,
                           rowCounter);
}

// Has the GenEntry signature. The answer counts and the flag after them are unnamed because
// sequences do not use them, and the driver ignores unique as well.
long NumberSequenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                            uint32_t contentFormat, const CMMCParams*, bool, long* rowCounter, UtData* result,
                            UtDict* container, R0HeapID heap) {
  return RunSequenceEntry<SeqNumberGenerator>(content, genRecord, row, count, unique, contentFormat, rowCounter, result,
                                              container, heap);
}

long LetterSequenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                            uint32_t contentFormat, const CMMCParams*, bool, long* rowCounter, UtData* result,
                            UtDict* container, R0HeapID heap) {
  return RunSequenceEntry<SeqLetterGenerator>(content, genRecord, row, count, unique, contentFormat, rowCounter, result,
                                              container, heap);
}

long ListSequenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams*, bool, long* rowCounter, UtData* result,
                          UtDict* container, R0HeapID heap) {
  return RunSequenceEntry<SeqGeneratorFromList>(content, genRecord, row, count, unique, contentFormat, rowCounter,
                                                result, container, heap);
}
