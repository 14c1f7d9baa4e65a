// Test programs never wait on a message box: a box nobody answers would hold
// the program until its time limit. Every test program starts with this
// hook installed; a test that installs its own puts this one back.
#pragma once

// Answers OK, prints the box to the error output and fails the running test.
int SqUnexpectedBox(int kind, const char* text, const char* caption);
