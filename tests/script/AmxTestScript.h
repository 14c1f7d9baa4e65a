// A program assembled from source and loaded into an instance, for the
// machine's tests.
#pragma once
#include "Amx.h"
#include "AsmAssembler.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

inline std::vector<uint8_t> AssembleOrFail(const std::string& source, AsmOptions options = {}) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(AsmAssemble(source, options, &image, &error)) << error;
  return image;
}

struct Script {
  std::vector<uint8_t> block;
  AMX amx{};
  int loaded;

  explicit Script(const std::string& source, AsmOptions options = {})
      : block(AsmLoadBlock(AssembleOrFail(source, options))),
        loaded(amx_Init(&amx, block.data(), (uint32_t)block.size())) {}
  Script(const Script&) = delete;
  ~Script() { amx_Cleanup(&amx); }

  const AMX_HEADER& header() const { return *(const AMX_HEADER*)block.data(); }

  // Runs a public function by name, or main for an empty name.
  int Run(const std::string& name, cell* result) {
    int index = AMX_EXEC_MAIN;
    if (!name.empty()) {
      EXPECT_EQ(amx_FindPublic(&amx, name.c_str(), &index), AMX_ERR_NONE) << name;
    }
    return amx_Exec(&amx, result, index);
  }

  // The code cell at a code address.
  cell CodeCell(cell address) const {
    cell c;
    memcpy(&c, block.data() + header().cod + address, 4);
    return c;
  }
};
