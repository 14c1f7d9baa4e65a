// Sweep rows of the learning library: message packets (each decoded as an
// incoming message is, and what was read written out again), archive lists
// (their byte-order fix-up) and content archives (read with the library's
// forms, every list's names checked and every content store read).
#include "SweepDriver.h"

#include "ArcBuilder.h"
#include "CMContentResource.h"
#include "R0Hash.h"
#include "RsDictRes.h"
#include "RsFormRegistry.h"
#include "RsManager.h"
#include "RsResBlock.h"
#include "TallyNames.h"
#include "TallyPacket.h"
#include "UtDict.h"
#include "UtEndian.h"
#include "UtString.h"

#include <cstring>
#include <string>

namespace {

// Each seed is a bracketed list of #name: value pairs. Between them they hold quoted strings, a
// negative number, escaped quotes and backslashes, and 4294967295, the largest unsigned 32-bit
// value, so that mutation starts close to those parsing edges.
void PacketSeeds(std::vector<SweepBytes>* out) {
  const char* const packets[] = {
      "[#msg: \"AckBeginRound\", #SenderID: \"TALLY\", #errorCode: 0]",
      "[#msg: \"Answer\", #value: -12, #text: \"a \\\"quoted\\\" \\\\ word\", #count: 4294967295]",
      "[#msg: \"Store\", #data: \"AAAAAgAAAAABAAAAWyvjFwAAAAIAAAAAAAAABAAAAAM=\"]",
  };
  for (const char* packet : packets) out->push_back(SweepBytes(packet, packet + strlen(packet)));
}

SweepResult RunPacket(uint8_t* data, uint32_t size) {
  // The input has no terminator and ends against the no-access page, so it is copied into a string
  // that supplies one. A zero byte inside the input cuts the packet short there, since only
  // c_str() is passed on.
  std::string text(reinterpret_cast<const char*>(data), size);
  UtString packet(text.c_str(), R0_STRING_ANSI);
  UtDict read;
  if (!DecodeMessage(packet, DecodeMessagePacket, &read)) return SweepRefused();
  TallyMessageDict reply;
  // The decoded dictionary is keyed by numbers, so each value goes into the reply under its key's
  // decimal digits.
  for (auto& [key, value] : read) reply.Set(UtString(std::to_string(key).c_str(), R0_STRING_ANSI), value);
  R0String out = {};
  (void)out;
  R0String* written = EncodeMessagePacket(UtString("Echo", R0_STRING_ANSI), reply, nullptr);
  (void)written;
  return SweepAccepted();
}

// An archive list entry: a count, then each name as a 280-byte string
// record (its fields, then the 256-byte text), in the archive's order.
ArcData ArchiveList(const std::vector<std::pair<const char*, uint32_t>>& names) {
  ArcData list = ArcData().U32(uint32_t(names.size()));
  for (const auto& [name, encoding] : names) {
    std::string text = name;
    // The length counts bytes, not characters: "Prompts.bfr" in UTF-16 is 11 * 2 = 22, followed by
    // 234 zeros. A name may fill at most 256 bytes, or the padding below would wrap round.
    uint32_t length = uint32_t(text.size()) * (encoding == R0_STRING_UTF16 ? 2 : 1);
    list.U32(R0_STRING_FIXED256).U32(encoding).U32(0).U32(length).U32(256).U32(0);
    if (encoding == R0_STRING_UTF16) {
      // Characters go in as 16-bit values rather than raw bytes, so that they take the archive's
      // byte order when rendered.
      for (char c : text) list.U16(uint8_t(c));
    } else {
      list.Text(text);
    }
    list.Zeros(256 - length);
  }
  return list;
}

// Converts from the archive's order to the machine's, the reverse of the converter DictEntry
// writes with.
const UtEndian* Reading(bool little) { return UtEndian::GetConverter(little ? UT_ENDIAN_LITTLE : UT_ENDIAN_BIG, UT_ENDIAN_NATIVE); }

// Big-endian lists, as the content tools write them.
void ArchiveListSeeds(std::vector<SweepBytes>* out) {
  out->push_back(ArchiveList({{"Lessons.bfr", R0_STRING_ANSI}, {"Prompts.bfr", R0_STRING_UTF16}}).Render(true));
  out->push_back(ArchiveList({}).Render(true));
}

// What loading the archives does with a list that was fixed up: each
// record a view of its own text, and only plain file names taken.
void UseArchiveList(void* entry, uint32_t length) {
  uint32_t count = 0;
  if (length >= 4) memcpy(&count, entry, 4);
  // The size is tested first so that length - 4 cannot wrap, and the count is compared by division
  // because a huge count times the record size could overflow. Two 280-byte records need 564
  // bytes: (564 - 4) / 280 = 2.
  if (length < 4 || count > (length - 4) / sizeof(CMArchiveName)) return;
  CMArchiveName* names = reinterpret_cast<CMArchiveName*>(static_cast<uint8_t*>(entry) + 4);
  for (uint32_t i = 0; i < count; ++i) {
    R0String* record = names[i].record();
    // A record whose pointer leads anywhere but its own text ends the walk before that pointer is
    // followed.
    if (record->data != names[i].bytes + sizeof(R0String)) return;
    UtString name(record);
    TallyIsPathComponent(name);
  }
}

SweepResult RunArchiveList(uint8_t* data, uint32_t size) {
  // False selects big-endian, matching the seeds' Render(true). The fix-up works on the input
  // itself, so a refusal must leave the bytes unchanged.
  if (CMArchiveListFixup(data, Reading(false), size) != 0) return SweepRefused();
  UseArchiveList(data, size);
  return SweepAccepted();
}

// The three values differ in kind: unsigned, string and signed. Seed 2 gives ItemID 2 and Answer
// 6. The block is created in the archive's order already, so its bytes are added raw.
ArcData DictEntry(bool little, uint32_t seed) {
  UtDict dict;
  dict[R0HashString("ItemID")].SetU32(seed);
  dict[R0HashString("Prompt")].SetUtString(UtString("How many apples?", R0_STRING_ANSI));
  dict[R0HashString("Answer")] = UtVariant(long(seed * 3));
  uint32_t size = 0;
  void* block = RsDictResCreate(&dict, UtEndian::GetConverter(UT_ENDIAN_NATIVE, little ? UT_ENDIAN_LITTLE : UT_ENDIAN_BIG), &size);
  ArcBytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
  RsResourceFreeData(block);
  return ArcData().Raw(bytes);
}

RsFormRegRow* ContentRows(uint32_t* count) {
  // The versions are set before the rows are handed out, because ContentTable reads them through
  // GetVersion.
  CMSetFormVersions();
  return CMGetFormRows(count);
}

ArcChunk ContentTable(const char* type, bool little, uint32_t pool, std::vector<std::optional<ArcData>> entries) {
  ArcChunk table = ArcMakeTable(type, little, pool, 0, std::move(entries));
  uint32_t count = 0;
  RsFormRegRow* rows = ContentRows(&count);
  // A type with no matching row keeps the version ArcMakeTable gave it.
  for (uint32_t i = 0; i < count; ++i)
    if (rows[i].formType == RsCodeFromBytes(reinterpret_cast<const uint8_t*>(type))) table.version = rows[i].GetVersion();
  return table;
}

void ContentArchiveSeeds(std::vector<SweepBytes>* out) {
  for (bool little : {false, true}) {
    ArcChunk top = ArcMakeCat({
        ContentTable("PPFm", little, RS_POOL_GLOBAL, {ArchiveList({{"Lessons.bfr", R0_STRING_ANSI}}), ArchiveList({})}),
        ContentTable("CIFm", little, RS_POOL_GLOBAL, {DictEntry(little, 1), DictEntry(little, 2)}),
        ContentTable("CPFm", little, RS_POOL_GLOBAL_ON_DEMAND, {DictEntry(little, 3)}),
    });
    ArcBytes bytes;
    std::string error;
    if (ArcBuild(top, &bytes, nullptr, &error)) out->push_back(bytes);
  }
}

void UseContentEntry(RsResourceHandle* handle) {
  if (handle->formType == RsCodeFromBytes(reinterpret_cast<const uint8_t*>("PPFm"))) {
    UseArchiveList(handle->data, handle->length);
    return;
  }
  UtDict dict;
  // A dictionary that is refused is skipped without changing the input's outcome, which rests on
  // the archive's load alone.
  if (RsDictResRead(handle->data, &dict, handle->length) != 0) return;
  for (auto& [key, value] : dict) {
    (void)key;
    (void)value.GetType();
  }
}

SweepResult RunContentArchive(uint8_t* data, uint32_t size) {
  SweepArchiveReading reading;
  reading.types = {"PPFm", "CIFm", "CPFm"};
  reading.moreRows = ContentRows(&reading.moreCount);
  reading.use = UseContentEntry;
  return SweepRunArchive(data, size, reading);
}

}  // namespace

void SweepAddLearningFormats(std::vector<SweepFormat>* rows) {
  // Not in place, since RunPacket decodes a copy.
  rows->push_back({"message-packet", PacketSeeds, RunPacket, false});
  rows->push_back({"archive-list", ArchiveListSeeds, RunArchiveList, true});
  // The archive's pools lie in the level heap, which is reset after each input, and the reader
  // takes a file, so this row runs the reduced count.
  rows->push_back({"content-archive", ContentArchiveSeeds, RunContentArchive, false, true, 0, true});
}
