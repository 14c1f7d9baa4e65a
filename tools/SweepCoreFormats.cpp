// Sweep rows of the core's readers: dictionary and table blocks (the byte
// order fix-up, then the reader), dictionary and table files, text files,
// string table blocks and INI files.
#include "SweepDriver.h"

#include "FlFile.h"
#include "R0Hash.h"
#include "R0Ini.h"
#include "R0Loc.h"
#include "R0MultiByte.h"
#include "R0StringTable.h"
#include "R0TextFile.h"
#include "RsDictRes.h"
#include "RsTableRes.h"
#include "UtDict.h"
#include "UtEndian.h"
#include "UtTable.h"
#include "UtVector3D.h"

#include <cstring>

namespace {

// Supplies valid sample inputs for the core's readers and the runners that push bytes through
// them. SweepAddCoreFormats pairs each seed function with a runner; the driver takes the seeds,
// mutates copies and hands each copy to the runner, which reports refused, accepted or failed.
// Block runners work directly on the driver's buffer, while file runners first write the bytes to
// a scratch file and load it by path. After a successful read the runners go on to use the result,
// so damage a reader let through can show there. The INI runner also shares two globals with its
// enumeration callback.
UtString Ansi(const char* text) { return UtString(text, R0_STRING_ANSI); }

// Cells are addressed by the column indexes AddColumn returns, while the hashes are the column
// keys. The three rows hold the numbers 0, 7 and 14, and rows 1 and 2 share the text "second", so
// the sample has a repeated string.
UtTable SampleTable() {
  UtTable table;
  uint32_t numbers = uint32_t(table.AddColumn<unsigned long>(R0HashString("n")));
  uint32_t names = uint32_t(table.AddColumn<UtString>(R0HashString("name")));
  uint32_t places = uint32_t(table.AddColumn<UtVector3D>(R0HashString("at")));
  for (uint32_t row = 0; row < 3; ++row) {
    table.SetU32Cell(row, numbers, (unsigned long)(row * 7));
    table.SetStringCell(row, names, Ansi(row ? "second" : "first"));
    table.SetVectorCell(row, places, UtVector3D{1.0f, float(row), 0.5f});
  }
  return table;
}

// The nested form holds a table and a second dictionary built with nested false, which ends the
// recursion after one level.
UtDict SampleDict(bool nested) {
  UtDict dict;
  dict[R0HashString("Level")].SetU32(3);
  dict[R0HashString("Score")] = UtVariant(long(-12));
  dict[R0HashString("Speed")] = UtVariant(1.5f);
  dict[R0HashString("__name")].SetUtString(Ansi("Root"));
  dict[R0HashString("Where")] = UtVariant(UtVector3D{1.0f, 2.0f, 3.0f});
  if (nested) {
    dict[R0HashString("Inner")] = UtVariant(SampleDict(false));
    dict[R0HashString("Rows")] = UtVariant(SampleTable());
  }
  return dict;
}

template <typename Thing, typename Create>
SweepBytes BlockOf(const Thing& thing, int order, Create create) {
  uint32_t size = 0;
  void* block = create(&thing, UtEndian::GetConverter(UT_ENDIAN_NATIVE, order), &size);
  // The bytes are copied out here because the block is freed on the next line; size was filled in
  // by create.
  SweepBytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
  RsResourceFreeData(block);
  return bytes;
}

void DictSeeds(std::vector<SweepBytes>* out) {
  // Gives four seeds, a nested and a flat dictionary in each byte order, so the fix-up meets both
  // swapped and native input on any host.
  for (int order : {UT_ENDIAN_BIG, UT_ENDIAN_LITTLE}) {
    out->push_back(BlockOf(SampleDict(true), order, RsDictResCreate));
    out->push_back(BlockOf(SampleDict(false), order, RsDictResCreate));
  }
}

void TableSeeds(std::vector<SweepBytes>* out) {
  for (int order : {UT_ENDIAN_BIG, UT_ENDIAN_LITTLE}) out->push_back(BlockOf(SampleTable(), order, RsTableResCreate));
}

// What the program does with a dictionary it read: copies it and reads
// every value's text.
void UseDict(const UtDict& dict) {
  UtDict copy;
  copy.CopyEntries(dict);
  for (auto& [key, value] : copy) {
    (void)key;
    (void)value.GetType();
  }
}

SweepResult RunDictBlock(uint8_t* data, uint32_t size) {
  if (RsDictResSwap(data, nullptr, size) != 0) return SweepRefused();
  UtDict dict;
  // A marker entry: a refused read must leave exactly this one key with the value 9.
  dict[1].SetU32(9);
  if (RsDictResRead(data, &dict, size) != 0) {
    // The size is tested first because indexing with a missing key adds it, which would alter the
    // dictionary being checked.
    if (dict.size() != 1 || dict[1].GetU32Value() != 9) return SweepFailed("refused, but the dictionary changed");
    return SweepRefused();
  }
  UseDict(dict);
  return SweepAccepted();
}

SweepResult RunTableBlock(uint8_t* data, uint32_t size) {
  if (RsTableResSwap(data, nullptr, size) != 0) return SweepRefused();
  UtTable table;
  // One column with 9 in its first cell serves as the marker that a refused read must leave
  // untouched.
  table.AddColumn<unsigned long>(1);
  table.SetU32Cell(0, 0, 9ul);
  if (RsTableResRead(data, &table, size) != 0) {
    unsigned long cell = 0;
    if (table.GetColumnCount() != 1 || table.GetU32Cell(0, 0, cell) != 0 || cell != 9)
      return SweepFailed("refused, but the table changed");
    return SweepRefused();
  }
  UtTable copy(table);
  return SweepAccepted();
}

// A dictionary file is seeded with the same bytes as a block, here in big-endian order only.
void DictFileSeeds(std::vector<SweepBytes>* out) { out->push_back(BlockOf(SampleDict(true), UT_ENDIAN_BIG, RsDictResCreate)); }

SweepResult RunDictFile(uint8_t* data, uint32_t size) {
  // The scratch file is recreated under the same name for each input, so a shorter input leaves no
  // tail of the one before.
  UtString path = Ansi(SweepWriteScratch("sweep.utd", data, size).c_str());
  UtDict dict;
  if (FlLoadDictFile(R0_LOC_NATIVEPATH_ID, &path, &dict, false) != 0) return SweepRefused();
  UseDict(dict);
  return SweepAccepted();
}

void TableFileSeeds(std::vector<SweepBytes>* out) {
  std::string path = SweepScratchFolder() + "\\seed.utt";
  UtString name = Ansi(path.c_str());
  UtTable table = SampleTable();
  // The seed is the saver's own output read back from disk, which ties the loader to what the
  // saver writes.
  FlSaveTableFile(R0_LOC_NATIVEPATH_ID, &name, &table);
  out->push_back(SweepReadFile(path));
}

SweepResult RunTableFile(uint8_t* data, uint32_t size) {
  UtString path = Ansi(SweepWriteScratch("sweep.utt", data, size).c_str());
  UtTable table;
  if (FlLoadTableFile(R0_LOC_NATIVEPATH_ID, &path, &table) != 0) return SweepRefused();
  UtTable copy(table);
  return SweepAccepted();
}

void TextSeeds(std::vector<SweepBytes>* out) {
  // Mixes CRLF and LF line ends, an empty line and a last line with no end.
  const char* ansi = "first line\r\nsecond, with fields\n\nlast";
  out->push_back(SweepBytes(ansi, ansi + strlen(ansi)));
  // The literal is split after the byte order mark because "c" and "a" are hex digits and would
  // otherwise be taken into the \xBF escape.
  const char* utf8 = "\xEF\xBB\xBF" "caf\xC3\xA9\nna\xC3\xAFve\r\n";
  out->push_back(SweepBytes(utf8, utf8 + strlen(utf8)));
  SweepBytes wide = {0xFF, 0xFE};
  // Widens ASCII to UTF-16 with the low byte first, matching the FF FE mark: "o" becomes 6F 00,
  // and the 15 characters make 32 bytes with the mark.
  for (const char* c = "one\r\ntwo,three\n"; *c; ++c) wide.insert(wide.end(), {uint8_t(*c), 0});
  out->push_back(wide);
}

SweepResult RunTextFile(uint8_t* data, uint32_t size) {
  std::string path = SweepWriteScratch("sweep.txt", data, size);
  R0String pathView, separators;
  R0StringViewCString(&pathView, path.c_str());
  R0StringViewCString(&separators, ",");
  R0TextFile* file = R0TextFileLoad(R0_LOC_NATIVEPATH_ID, &pathView, &separators, R0_TEXT_LINES | R0_TEXT_SKIP_EMPTY);
  if (!file) return SweepRefused();
  uint32_t count = R0TextFileGetCount(file);
  for (uint32_t i = 0; i < count; ++i) {
    const void* item = R0TextFileGetItem(file, i);
    // Items come as untyped pointers, so the encoding the file reports decides how their
    // characters are read.
    UtString text(item, R0TextFileGetEncoding(file));
  }
  R0TextFileFree(file);
  return SweepAccepted();
}

// String table blocks as a level's resources hold them: made from text
// files by the table loader, then stored with the prepared byte clear.
void StringTableSeeds(std::vector<SweepBytes>* out) {
  const char* const texts[] = {"Score\r\nWell done!\r\n\r\nTry again", "\xEF\xBB\xBF" "caf\xC3\xA9\nmore\n"};
  for (uint8_t table = 0; table < 2; ++table) {
    std::string path = SweepWriteScratch("seed.txt", reinterpret_cast<const uint8_t*>(texts[table]),
                                         uint32_t(strlen(texts[table])));
    R0String pathView;
    R0StringViewCString(&pathView, path.c_str());
    // The two tables get the ids 7 and 8.
    R0StringTable* block = R0StringTableLoad(R0_LOC_NATIVEPATH_ID, &pathView, uint8_t(7 + table));
    if (!block) continue;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(block);
    // The size is worked out from the block's own count, and the copy has to be taken before the
    // block is freed.
    SweepBytes stored(bytes, bytes + sizeof(R0StringTable) + block->count * sizeof(R0StringTableEntry));
    stored[offsetof(R0StringTable, prepared)] = 0;
    R0StringTableFree(block);
    out->push_back(stored);
  }
}

// Prepared, registered, every text looked up by its id and read, and taken
// out of the registry as its level goes.
SweepResult RunStringTable(uint8_t* data, uint32_t size) {
  R0StringTable* block = reinterpret_cast<R0StringTable*>(data);
  if (R0StringTablePrepare(block, size) != 0) return SweepRefused();
  if (R0StringTableAdd(block) != 0) return SweepFailed("prepared, but not registered");
  // Runs one index past the last entry on purpose, so a count of 3 looks up 0 to 3 and the lookup
  // also meets an id beyond the table. The count comes from the input, so the second test caps the
  // loop at 65536 lookups.
  for (uint32_t index = 0; index <= block->count && index < 0x10000; ++index) {
    R0String* text = R0StringTableGetString(R0StringTableMakeId(block->tableId, index));
    if (!text) continue;
    UtString copy(text);
    (void)copy.GetCString();
  }
  // The block lies in the driver's buffer, which the next input overwrites, so it must leave the
  // registry before the run returns.
  R0StringTableRemove(block);
  return SweepAccepted();
}

void IniSeeds(std::vector<SweepBytes>* out) {
  // Between them the files cover both line ends, whole, negative and fractional numbers, a
  // comment, spaces around the equals sign, an empty value and a section without keys.
  const char* const files[] = {
      "[Display]\r\nWidth=640\r\nHeight=480\r\nGamma=1.25\r\n\r\n[Sound]\r\nVolume=-12\r\nDevice=Primary card\r\n",
      "; a comment\n[Paths]\nData = data\\levels\nSaves=\n[Empty]\n",
  };
  for (const char* file : files) out->push_back(SweepBytes(file, file + strlen(file)));
}

// Names an enumeration gave; the callbacks take no context of their own.
std::vector<std::string> g_iniNames;
// Set only while g_iniNames is empty, so it belongs to the first name of an enumeration only if
// the list was emptied beforehand.
uint32_t g_iniFirstKeyId;

int CollectIniName(const R0String* name, uint32_t keyId) {
  UtString text(name);
  if (g_iniNames.empty()) g_iniFirstKeyId = keyId;
  g_iniNames.push_back(text.GetCString());
  return 0;
}

// Every section and key read as text (the first key of each also as a
// number and a float), and the first section found again by its key id.
SweepResult RunIni(uint8_t* data, uint32_t size) {
  std::string path = SweepWriteScratch("sweep.ini", data, size);
  R0String file;
  R0StringViewCString(&file, path.c_str());
  // A run that was refused or cut short by a fault can leave names here, and then the first id
  // would not be recorded.
  g_iniNames.clear();
  if (R0IniEnumerateSections(R0_LOC_NATIVEPATH_ID, &file, CollectIniName) != 0) return SweepRefused();
  std::vector<std::string> sections;
  // Leaves the global list empty for the key enumerations below, which use the same callback.
  sections.swap(g_iniNames);
  // Saved now because the first key found in a section overwrites the global.
  const uint32_t firstSection = g_iniFirstKeyId;
  for (const std::string& name : sections) {
    R0String section, key, none;
    R0StringViewCString(&section, name.c_str());
    R0StringViewCString(&none, "");
    R0IniEnumerateKeys(R0_LOC_NATIVEPATH_ID, &file, &section, CollectIniName);
    std::vector<std::string> keys;
    keys.swap(g_iniNames);
    for (const std::string& keyName : keys) {
      R0StringViewCString(&key, keyName.c_str());
      UtString text;
      R0IniGetString(R0_LOC_NATIVEPATH_ID, &file, &section, &key, &none, text.GetRecord());
      // Compares addresses rather than text, so a later key with the same name as the first is not
      // taken for it.
      if (&keyName != &keys.front()) continue;
      uint32_t number;
      float real;
      R0IniGetUnsigned(R0_LOC_NATIVEPATH_ID, &file, &section, &key, 0, &number);
      R0IniGetFloat(R0_LOC_NATIVEPATH_ID, &file, &section, &key, 0, &real);
    }
  }
  // With no sections the callback never ran, and the saved id would be left from an earlier
  // enumeration.
  if (!sections.empty()) {
    UtString found;
    R0IniFindSection(R0_LOC_NATIVEPATH_ID, &file, firstSection, found.GetRecord());
  }
  return SweepAccepted();
}

}  // namespace

void SweepAddCoreFormats(std::vector<SweepFormat>* rows) {
  // Both calls run each time the rows are listed, ahead of all seeds and runners. SweepFormatNames
  // gets here without the driver's Setup, so they may run before it.
  R0InitMultiByte();
  R0LocationsStaticInit();
  // A row's name selects it, labels its saved inputs and replay folder, and is hashed into its
  // random seed, so renaming a row also changes its mutations.
  rows->push_back({"dict-block", DictSeeds, RunDictBlock, true});
  rows->push_back({"table-block", TableSeeds, RunTableBlock, true});
  rows->push_back({"dict-file", DictFileSeeds, RunDictFile, false, false, 0, true});
  rows->push_back({"table-file", TableFileSeeds, RunTableFile, false, false, 0, true});
  rows->push_back({"text-file", TextSeeds, RunTextFile, false, false, 0, true});
  rows->push_back({"string-table", StringTableSeeds, RunStringTable, true});
  rows->push_back({"ini-file", IniSeeds, RunIni, false, false, 0, true});
}
