// The 3D library's diagnostic log: the message is formatted into the first
// half of one buffer and its line, with the kind's prefix, into the second.
#include "PR_Log.h"

#include "R0Debug.h"

#include <cstdarg>
#include <cstdio>

void PR_LogMessage(int type, const char* format, ...) {
  static const char* const s_forms[] = {"PR: (INFO) %s\n", "PR: (WARNING) %s\n", "PR: (ERROR) %s\n"};
  char buffer[2048];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, 1024, format, args);
  va_end(args);
  snprintf(buffer + 1024, 1024, s_forms[type >= 0 && type <= 2 ? type : 2], buffer);
  R0DebugPrintf("%s", buffer + 1024);
}
