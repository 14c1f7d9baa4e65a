// A message-box hook for the 3D library's tests that keeps every box's
// text and caption.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct PR_TestBox {
  std::string text, caption;
};

inline std::vector<PR_TestBox>& PR_TestBoxes() {
  static std::vector<PR_TestBox> boxes;
  return boxes;
}

inline int PR_RecordTestBox(int, const char* text, const char* caption) {
  PR_TestBoxes().push_back({text ? text : "", caption ? caption : ""});
  return IDOK;
}
