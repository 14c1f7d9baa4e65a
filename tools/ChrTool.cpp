// sqchr: writes a character archive from a list of files.
//   sqchr [-3] [-seed N] ARCHIVE FILE...
// Each entry is named after its file (the part after the last '/' or '\');
// -3 writes the short directory rows of version 3 instead of version 4.
#include "ChrWriter.h"
#include "ProWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  uint8_t version = 4;
  uint32_t seed = 0x5EED1234;
  int a = 1;
  for (; a < argc && argv[a][0] == '-'; ++a) {
    if (!strcmp(argv[a], "-3")) version = 3;
    else if (!strcmp(argv[a], "-seed") && a + 1 < argc) seed = uint32_t(strtoul(argv[++a], nullptr, 0));
    else break;
  }
  if (argc - a < 1) {
    fprintf(stderr, "usage: sqchr [-3] [-seed N] ARCHIVE FILE...\n");
    return 2;
  }
  const char* archive = argv[a++];
  std::vector<CwEntry> entries;
  for (; a < argc; ++a) {
    std::ifstream in(argv[a], std::ios::binary);
    if (!in) {
      fprintf(stderr, "sqchr: cannot read %s\n", argv[a]);
      return 1;
    }
    std::string path = argv[a];
    const size_t slash = path.find_last_of("/\\");
    CwEntry entry;
    entry.name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (entry.name.size() > (version == 4 ? 63u : 14u)) {
      fprintf(stderr, "sqchr: %s: the name is too long for the archive's rows\n", argv[a]);
      return 1;
    }
    entry.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    entries.push_back(entry);
  }
  if (!PwSaveFile(archive, CwWriteArchive(entries, version, seed))) {
    fprintf(stderr, "sqchr: cannot write %s\n", archive);
    std::remove(archive);
    return 1;
  }
  return 0;
}
