// sqfuzz COUNT SEED [--save DIR] [--only FORMAT]...: COUNT mutated inputs per
// reader from SEED, a line per reader and a summary; failing inputs are saved
// in DIR (default "sweep-failures"). sqfuzz --replay FORMAT FILE... puts
// files through one reader, sqfuzz --replay-all FOLDER every FOLDER\READER\*.bin
// through its reader; sqfuzz --list names the readers.
#include "SweepDriver.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int SweepRun(uint32_t count, uint32_t seed, const std::vector<std::string>& only);
int SweepReplay(const std::string& formatName, const std::vector<std::string>& files);
int SweepReplayFolder(const std::string& folder);
void SweepSetSaveFolder(const std::string& folder);
std::vector<std::string> SweepFormatNames();

static int Usage() {
  fprintf(stderr, "usage: sqfuzz COUNT SEED [--save DIR] [--only FORMAT]...\n"
                  "       sqfuzz --replay FORMAT FILE...\n       sqfuzz --replay-all FOLDER\n"
                  "       sqfuzz --list\n");
  return 2;
}

static void RemoveScratch() {
  std::string folder = SweepScratchFolder();
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA((folder + "\\" + found.cFileName).c_str());
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  RemoveDirectoryA(folder.c_str());
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "--list") == 0) {
    for (const std::string& name : SweepFormatNames()) printf("%s\n", name.c_str());
    return 0;
  }
  int result;
  if (argc == 3 && strcmp(argv[1], "--replay-all") == 0) {
    result = SweepReplayFolder(argv[2]);
  } else if (argc >= 4 && strcmp(argv[1], "--replay") == 0) {
    result = SweepReplay(argv[2], std::vector<std::string>(argv + 3, argv + argc));
  } else {
    std::vector<std::string> numbers, only;
    for (int i = 1; i < argc; ++i) {
      if (strcmp(argv[i], "--save") == 0 && i + 1 < argc) {
        SweepSetSaveFolder(argv[++i]);
      } else if (strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
        only.push_back(argv[++i]);
      } else {
        numbers.push_back(argv[i]);
      }
    }
    if (numbers.size() != 2) return Usage();
    result = SweepRun(uint32_t(strtoul(numbers[0].c_str(), nullptr, 0)), uint32_t(strtoul(numbers[1].c_str(), nullptr, 0)), only);
  }
  RemoveScratch();
  return result ? 1 : 0;
}
