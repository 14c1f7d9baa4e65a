// The 3D library's diagnostic log.
#pragma once

// type 0 info, 1 warning, 2 error: "PR: (INFO) ...\n" and so on to the
// debugger output.
void PR_LogMessage(int type, const char* format, ...) __attribute__((format(printf, 2, 3)));
