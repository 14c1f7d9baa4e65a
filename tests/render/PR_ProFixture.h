// For the tests of model files, the model cache and character types without
// a device: the engine's heaps and heap ids as the library's hooks (so leaks
// show in the heap counts), recorded errors and fatal errors, a small
// material table, the archive handler registered, and a byte builder for
// files typed by hand from their layouts.
#pragma once
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"
#include "R0CHR_Archive.h"
#include "R0Material.h"
#include "R0MemFile.h"
#include "R0Memory.h"
#include "SqHeapCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

struct PR_ProReports {
  std::vector<int>         errors;
  std::vector<std::string> fatal;  // text | caption
};

inline PR_ProReports& PR_ProReported() {
  static PR_ProReports reports;
  return reports;
}

// Little-endian bytes typed field by field, with chunks closed by hand.
struct HandBytes {
  std::vector<uint8_t> b;
  HandBytes& u8(uint8_t v) { return b.push_back(v), *this; }
  HandBytes& u16(uint16_t v) { return raw(&v, 2); }
  HandBytes& u32(uint32_t v) { return raw(&v, 4); }
  HandBytes& f32(float v) { return raw(&v, 4); }
  HandBytes& str(const char* s) { return raw(s, strlen(s) + 1); }
  HandBytes& zeros(size_t n) { return b.insert(b.end(), n, 0), *this; }
  HandBytes& raw(const void* p, size_t n) {
    const uint8_t* q = static_cast<const uint8_t*>(p);
    return b.insert(b.end(), q, q + n), *this;
  }
  // Chunk header with its length filled in by close.
  size_t open(uint16_t id) {
    u16(id), u32(0);
    return b.size() - 6;
  }
  void close(size_t at) {
    const uint32_t length = uint32_t(b.size() - at);
    memcpy(&b[at + 2], &length, 4);
  }
};

class PR_ProFixture : public ::testing::Test {
protected:
  static constexpr int kMaterials = 8;
  R0Material materials[kMaterials] = {};

  void SetUp() override {
    PR_SetMemoryFunctions(R0MemoryAlloc, R0MemoryFree);
    PR_SetContextCallbacks(R0MemoryGetHeapIDCallback, R0MemorySetHeapIDCallback);
    // The records live in the global heap whatever heap the work runs in.
    PR_SetErrorHandler([](int code) {
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      PR_ProReported().errors.push_back(code);
    });
    PR_SetFatalHandler([](const char* text, const char* caption) {
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      PR_ProReported().fatal.push_back(std::string(text) + "|" + caption);
    });
    PR_ProReported() = {};
    for (int i = 0; i < kMaterials; ++i) materials[i].nameKey = 0x1000u + uint32_t(i);
    g_R0MaterialTable = materials;
    g_R0MaterialCount = kMaterials;
    R0MemFileResetHandlerTable();
    R0CHR_RegisterArchiveHandler();
  }
  void TearDown() override {
    R0MemFileResetHandlerTable();
    g_R0MaterialTable = nullptr;
    g_R0MaterialCount = 0;
    PR_SetFatalHandler(nullptr);
    PR_SetErrorHandler(nullptr);
    PR_SetContextCallbacks(nullptr, nullptr);
    PR_SetMemoryFunctions(nullptr, nullptr);
  }
};
