// The 3D library's diagnostic log.
#include "PR_Log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>

// Stands in until the library's error and logging code exists.
void PR_LogMessage(int type, const char* format, ...) {
  static const char* const kPrefixes[3] = {"PR: (INFO) %s\n", "PR: (WARNING) %s\n", "PR: (ERROR) %s\n"};
  char buffer[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, 1024, format, args);
  va_end(args);
  snprintf(buffer + 1024, 1024, kPrefixes[type >= 0 && type <= 2 ? type : 2], buffer);
  OutputDebugStringA(buffer + 1024);
}
