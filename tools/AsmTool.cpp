// sqasm: assembles a script source into a program image.
//   sqasm [--defsize 8|24] [--compact] SOURCE IMAGE
#include "AsmAssembler.h"
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// Reads the source whole, assembles it in memory and opens the image file only once that has
// worked, so a source error leaves an existing image as it was. Wrong usage exits with 2, other
// failures with 1.
static int usage() {
  fprintf(stderr, "usage: sqasm [--defsize 8|24] [--compact] SOURCE IMAGE\n");
  return 2;
}

int main(int argc, char** argv) {
  AsmOptions options;
  const char* paths[2] = {nullptr, nullptr};
  int given = 0;
  for (int i = 1; i < argc; i++) {
    // A --defsize with nothing after it falls through to the usage branch. One that is not a
    // number becomes 0, which AsmAssemble refuses since it takes only 8 or 24.
    if (strcmp(argv[i], "--compact") == 0)
      options.compact = true;
    else if (strcmp(argv[i], "--defsize") == 0 && i + 1 < argc)
      options.defsize = atoi(argv[++i]);
    else if (argv[i][0] == '-' || given == 2)
      return usage();
    else
      paths[given++] = argv[i];
  }
  if (given != 2)
    return usage();
  std::ifstream in(paths[0], std::ios::binary);
  if (!in) {
    fprintf(stderr, "sqasm: cannot read %s\n", paths[0]);
    return 1;
  }
  std::stringstream source;
  source << in.rdbuf();
  std::vector<uint8_t> image;
  std::string error;
  if (!AsmAssemble(source.str(), options, &image, &error)) {
    fprintf(stderr, "sqasm: %s: %s\n", paths[0], error.c_str());
    return 1;
  }
  std::ofstream out(paths[1], std::ios::binary);
  out.write((const char*)image.data(), (std::streamsize)image.size());
  out.close();
  if (!out) {
    fprintf(stderr, "sqasm: cannot write %s\n", paths[1]);
    return 1;
  }
  return 0;
}
