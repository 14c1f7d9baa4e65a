// The caller's memory context as the library's context hooks report it, and
// work done in the global context (context 0) whatever the caller's is.
#pragma once
#include "PR_Hardware.h"

inline int PR_GetContext() {
  PR_GetContextProc get = PR_GetHardwareState()->getContext;
  return get ? get() : 0;
}

// Runs work with the calling thread in context 0 and gives back its result.
template <typename Work> auto PR_InGlobalContext(Work work) {
  PR_HardwareState* hw = PR_GetHardwareState();
  const int saved = PR_GetContext();
  if (hw->setContext) hw->setContext(0);
  auto result = work();
  if (hw->setContext) hw->setContext(saved);
  return result;
}
