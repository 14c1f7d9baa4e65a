// sqpro: writes a PRO model file from a readable description.
//   sqpro DESCRIPTION MODEL
#include "ProDescription.h"

#include <cstdio>
#include <fstream>
#include <iterator>

// Reads the whole description, parses it into a model, then serialises and saves that, so the
// output path is not touched until parsing has succeeded. Exits with 2 for a wrong argument count
// and 1 for a failed step.
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: sqpro DESCRIPTION MODEL\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    fprintf(stderr, "sqpro: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PwModel model;
  std::string error;
  if (!PwParseDescription(text, &model, &error)) {
    fprintf(stderr, "sqpro: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  if (!PwSaveFile(argv[2], PwWriteModel(model))) {
    fprintf(stderr, "sqpro: cannot write %s\n", argv[2]);
    // A failed write can leave a partial file, which must not pass for a model.
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
