// The 3D library's diagnostic log.
#pragma once

enum PR_LogType { PR_LOG_INFO = 0, PR_LOG_WARNING = 1, PR_LOG_ERROR = 2 };

// "PR: (INFO) ...", "PR: (WARNING) ..." or "PR: (ERROR) ..." to the trace
// sink. Most callers test the debug flag first, so their lines stay off.
void PR_LogMessage(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));
