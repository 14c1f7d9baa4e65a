// sqarc: writes a resource archive from a manifest.
//   sqarc MANIFEST ARCHIVE
// Files the manifest names are read relative to the manifest's folder.
#include "ArcBuilder.h"
#include "ArcManifest.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

// Reads the whole manifest, parses it into a top chunk and builds the archive in memory. The
// output is opened only after both steps succeed, so a manifest that fails leaves an existing
// archive as it was. The exit status is 2 for wrong usage and 1 for a failed read, parse, build or
// write.
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: sqarc MANIFEST ARCHIVE\n");
    return 2;
  }
  std::string manifest = argv[1], archive = argv[2];
  std::ifstream in(manifest, std::ios::binary);
  if (!in) {
    fprintf(stderr, "sqarc: cannot read %s\n", manifest.c_str());
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t slash = manifest.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : manifest.substr(0, slash);

  ArcChunk top;
  ArcBytes bytes;
  std::string error;
  if (!ArcParseManifest(text, folder, &top, &error) || !ArcBuild(top, &bytes, nullptr, &error)) {
    fprintf(stderr, "sqarc: %s: %s\n", manifest.c_str(), error.c_str());
    return 1;
  }
  std::ofstream out(archive, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffered bytes, so the test below also sees a late write error; the
  // partial archive is then removed.
  out.close();
  if (!out) {
    fprintf(stderr, "sqarc: cannot write %s\n", archive.c_str());
    std::remove(archive.c_str());
    return 1;
  }
  return 0;
}
