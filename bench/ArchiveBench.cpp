// Loads built archives of about 50 MB, 40 tables of 1000 entries each, and
// prints the load rate next to a plain read of the same file: dictionary
// entries, which their fix-up converts on load, and texture blobs, which
// it only checks. The median of seven rounds each, the three measured in
// turn within every round, the file read once beforehand so that all find
// it cached.
#include "ArcBuilder.h"
#include "R0Loc.h"
#include "R0Memory.h"
#include "R0MultiByte.h"
#include "R0String.h"
#include "RsDictRes.h"
#include "RsManager.h"
#include "UtDict.h"
#include "UtEndian.h"
#include "UtString.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

// Pools 1 and 2 in a level heap, released whole after each run.
class BenchManager : public RsManager {
public:
  BenchManager() { AddFormRegistry(RsFormRegistryGetTable(), RsFormRegistryGetCount(), false); }
  int AllocateBlock(uint32_t pool, uint32_t size, void** block) override {
    if (pool != RS_POOL_GLOBAL && pool != RS_POOL_GLOBAL_ON_DEMAND) return RsManager::AllocateBlock(pool, size, block);
    *block = R0MemoryAllocFromHeap(size, R0_HEAP_LEVEL1);
    return *block ? 0 : -4;
  }
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

// An entry of about 1.2 kB: a big-endian dictionary block, which its
// fix-up checks and converts, or a texture blob, which it only checks.
ArcBytes Entry(bool dictionary, uint32_t table, uint32_t index) {
  if (!dictionary) {
    ArcBytes blob(8 + 1240, uint8_t('a' + index % 26));
    blob[0] = 7, blob[1] = blob[2] = blob[3] = 0;
    uint32_t size = 1240;
    memcpy(&blob[4], &size, 4);
    return blob;
  }
  UtDict dict;
  dict[1].SetU32(index);
  dict[2].SetF32(float(table));
  dict[3].SetUtString(UtString(std::string(1200, char('a' + index % 26)).c_str(), R0_STRING_ANSI));
  uint32_t size = 0;
  void* block = RsDictResCreate(&dict, UtEndian::GetConverter(UT_ENDIAN_NATIVE, UT_ENDIAN_BIG), &size);
  ArcBytes bytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
  RsResourceFreeData(block);
  return bytes;
}

ArcBytes BuildArchive(bool dictionaries, uint32_t tables, uint32_t entries) {
  std::vector<ArcChunk> forms;
  for (uint32_t t = 0; t < tables; ++t) {
    std::vector<std::optional<ArcData>> slots;
    for (uint32_t e = 0; e < entries; ++e) slots.push_back(ArcData().Raw(Entry(dictionaries, t, e)));
    forms.push_back(ArcMakeTable(dictionaries ? "DtFm" : "TrFm", false, RS_POOL_GLOBAL, t * entries, std::move(slots)));
  }
  ArcBytes bytes;
  std::string error;
  if (!ArcBuild(ArcMakeCat(std::move(forms)), &bytes, nullptr, &error)) fprintf(stderr, "%s\n", error.c_str());
  return bytes;
}

// Reads the whole file into buffer, or, without one, into a fresh block of
// the level heap that the loader allocates in (released whole afterwards).
double PlainRead(const std::string& path, uint32_t size, uint8_t* buffer) {
  double start = Seconds();
  uint8_t* into = buffer ? buffer : static_cast<uint8_t*>(R0MemoryAllocFromHeap(size, R0_HEAP_LEVEL1));
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD read = 0;
  ReadFile(file, into, size, &read, nullptr);
  CloseHandle(file);
  double elapsed = Seconds() - start;
  if (!buffer) R0MemoryResetHeap(R0_HEAP_LEVEL1);
  return elapsed;
}

double ArchiveLoad(const std::string& path, int* result) {
  R0String view;
  double start = Seconds();
  {
    BenchManager manager;
    *result = manager.LoadFile(R0_LOC_NATIVEPATH_ID, R0StringViewCString(&view, path.c_str()));
  }
  double elapsed = Seconds() - start;
  R0MemoryResetHeap(R0_HEAP_LEVEL1);
  return elapsed;
}

// Prints one archive's figures; false when it did not load.
bool Measure(const char* what, bool dictionaries) {
  const uint32_t tables = 40, entries = 1000;
  ArcBytes bytes = BuildArchive(dictionaries, tables, entries);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string path = std::string(temp) + "sqarchivebench.bfr";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);

  const uint32_t size = uint32_t(bytes.size());
  std::vector<uint8_t> buffer(size);
  PlainRead(path, size, buffer.data());
  // The machine may be shared: each round's ratios compare figures taken
  // moments apart, and the medians keep one disturbed round out.
  std::vector<double> plains, freshes, loads, toPlain, toFresh;
  int result = 0;
  for (int round = 0; round < 7; ++round) {
    plains.push_back(PlainRead(path, size, buffer.data()));
    freshes.push_back(PlainRead(path, size, nullptr));
    loads.push_back(ArchiveLoad(path, &result));
    toPlain.push_back(loads.back() / plains.back());
    toFresh.push_back(loads.back() / freshes.back());
  }
  DeleteFileA(path.c_str());
  double plain = Median(plains), fresh = Median(freshes), load = Median(loads);

  double megabytes = double(size) / (1024 * 1024);
  printf("%s: %.1f MB, %u entries, load result %d\n", what, megabytes, tables * entries, result);
  printf("  plain read, reused buffer: %8.1f MB/s\n", megabytes / plain);
  printf("  plain read, fresh block:   %8.1f MB/s\n", megabytes / fresh);
  printf("  archive load:              %8.1f MB/s (%.2f x the reused read's time, %.2f x the fresh one's)\n",
         megabytes / load, Median(toPlain), Median(toFresh));
  return result == 0;
}

}  // namespace

int main() {
  if (!R0InitMultiByte() || !R0LocationsStaticInit()) return 1;
  bool loaded = Measure("dictionary tables", true);
  loaded &= Measure("texture blob tables", false);
  return loaded ? 0 : 1;
}
