// sqscene ARCHIVE: writes the demonstration level's archive.
#include "ArcSceneLevel.h"

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: sqscene ARCHIVE\n");
    return 2;
  }
  ArcBytes bytes;
  std::string error;
  if (!ArcBuild(ArcDemoScene(), &bytes, nullptr, &error)) {
    fprintf(stderr, "sqscene: %s\n", error.c_str());
    return 1;
  }
  FILE* out = fopen(argv[1], "wb");
  // Each condition guards the next: a null file is never written to, and a short write, such as on
  // a full disk, counts as failure.
  bool written = out && fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Closing flushes buffered bytes, so a write error may show only here.
  if (out && fclose(out) != 0) written = false;
  if (written) return 0;
  fprintf(stderr, "sqscene: cannot write %s\n", argv[1]);
  remove(argv[1]);
  return 1;
}
