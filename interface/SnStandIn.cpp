// Edit boxes that carry no text, callback or colours of their own.
#include "SnStandIn.h"

// Stands in until the native edit boxes exist.
int R0EditSyncText(R0EditBox*, int) { return 0; }

// Stands in until the native edit boxes exist.
R0EditCallback R0EditGetCallback(R0EditBox*) { return nullptr; }

// Stands in until the native edit boxes exist.
void* R0EditGetCallbackData(R0EditBox*) { return nullptr; }

// Stands in until the native edit boxes exist: black text on white.
int R0EditGetColors(R0EditBox*, float text[4], float background[4]) {
  for (int i = 0; i < 4; ++i) {
    text[i] = i == 3 ? 1.0f : 0.0f;
    background[i] = 1.0f;
  }
  return 0;
}
