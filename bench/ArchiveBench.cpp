// Loads a built archive of about 50 MB (dictionary tables with many
// entries, each converted by its fix-up on load) and prints the load rate
// next to a plain read of the same file. Best of five runs each, the file
// read once beforehand so that both find it cached.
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
#include <cstdio>
#include <optional>
#include <string>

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

double Seconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return double(now.QuadPart) / double(frequency.QuadPart);
}

ArcBytes BuildArchive(uint32_t tables, uint32_t entries) {
  const UtEndian* toBig = UtEndian::GetConverter(UT_ENDIAN_NATIVE, UT_ENDIAN_BIG);
  std::vector<ArcChunk> forms;
  for (uint32_t t = 0; t < tables; ++t) {
    std::vector<std::optional<ArcData>> slots;
    for (uint32_t e = 0; e < entries; ++e) {
      UtDict dict;
      dict[1].SetU32(e);
      dict[2].SetF32(float(t));
      dict[3].SetUtString(UtString(std::string(1200, char('a' + e % 26)).c_str(), R0_STRING_ANSI));
      uint32_t size = 0;
      void* block = RsDictResCreate(&dict, toBig, &size);
      slots.push_back(ArcData().Raw(ArcBytes(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size)));
      RsResourceFreeData(block);
    }
    forms.push_back(ArcMakeTable("DtFm", false, RS_POOL_GLOBAL, t * entries, std::move(slots)));
  }
  ArcBytes bytes;
  std::string error;
  if (!ArcBuild(ArcMakeCat(std::move(forms)), &bytes, nullptr, &error)) fprintf(stderr, "%s\n", error.c_str());
  return bytes;
}

double PlainRead(const std::string& path, std::vector<uint8_t>& buffer) {
  double start = Seconds();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD read = 0;
  ReadFile(file, buffer.data(), DWORD(buffer.size()), &read, nullptr);
  CloseHandle(file);
  return Seconds() - start;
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

}  // namespace

int main() {
  if (!R0InitMultiByte() || !R0LocationsStaticInit()) return 1;
  ArcBytes bytes = BuildArchive(40, 1000);
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  std::string path = std::string(temp) + "sqarchivebench.bfr";
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);

  std::vector<uint8_t> buffer(bytes.size());
  PlainRead(path, buffer);
  double plain = 1e9, load = 1e9;
  int result = 0;
  for (int run = 0; run < 5; ++run) {
    plain = std::min(plain, PlainRead(path, buffer));
    load = std::min(load, ArchiveLoad(path, &result));
  }
  DeleteFileA(path.c_str());

  double megabytes = double(bytes.size()) / (1024 * 1024);
  printf("archive: %.1f MB, %u entries, load result %d\n", megabytes, 40u * 1000u, result);
  printf("plain read:   %8.1f MB/s\n", megabytes / plain);
  printf("archive load: %8.1f MB/s (%.2f x the plain read's time)\n", megabytes / load, load / plain);
  return result == 0 ? 0 : 1;
}
