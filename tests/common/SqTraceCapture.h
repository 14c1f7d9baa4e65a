// Collects the lines passed to the engine's trace sink while it lives. The
// lines are kept in the global heap: a trace may come while the caller works
// in a level heap that is reset later.
#pragma once
#include "R0Debug.h"
#include "SqHeapCheck.h"

#include <string>
#include <vector>

class SqTraceCapture {
public:
  SqTraceCapture() {
    Lines().clear();
    R0DebugSetSink([](const char* line) {
      SqScopedHeapId global(R0_HEAP_GLOBAL);
      Lines().push_back(line);
    });
  }
  ~SqTraceCapture() { R0DebugSetSink(nullptr); }
  SqTraceCapture(const SqTraceCapture&) = delete;
  SqTraceCapture& operator=(const SqTraceCapture&) = delete;

  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // How many captured lines contain the text.
  static int Count(const std::string& text) {
    int n = 0;
    for (const std::string& line : Lines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
};
