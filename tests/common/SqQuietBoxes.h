// Test programs never wait on a message box: a box nobody answers would hold
// the program until its time limit. Every test program starts with this
// hook installed; a test that installs its own puts this one back. The
// core's fatal memory path and the 3D library's fatal box go through the
// engine's boxes from the start, as in the program after its start-up.
#pragma once

// Answers OK, prints the box to the error output and fails the running test.
int SqUnexpectedBox(int kind, const char* text, const char* caption);
