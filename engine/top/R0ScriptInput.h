// Scripted input: a file of commands, one a line, that drive the program
// frame by frame in place of a person, each traced ("Input -- " and the
// line) once it has run, so that whoever started the program can wait on it.
// Blank lines and lines starting with # are skipped. The commands:
//   wait frames N      N frames pass
//   wait line TEXT     a trace line holding TEXT was written since the wait before
//   press KEY          the key is down for this frame
//   hold KEY [N]       down until released, or for N frames
//   release KEY
//   type TEXT          each character of TEXT (UTF-8) as WM_CHAR to the window with the focus
//   move X Y           the mouse to those client coordinates (windowed only)
//   click X Y [right]  moved there, the left (or right) button down for this frame
//   answer TEXT        a standing rule from the start: every box whose text holds TEXT is
//                      answered OK without being shown, boxes before the first frame too
//   save PATH          this frame, as presented, as a PNG file, traced once written
// A KEY is a letter or digit (its own key), a virtual-key code of two or
// three digits, or one of SPACE RETURN
// ESCAPE TAB BACK LEFT UP RIGHT DOWN LSHIFT RSHIFT LCONTROL RCONTROL LMENU
// RMENU. Keys reach the keyboard through its key source, which it reads only
// while the program is active and only for its polled keys: the generic
// Shift, Ctrl and Alt codes 16-18 are refused (use 160-165).
#pragma once

// Loads a script and puts its keys in the keyboard's key source: 0, or -1
// (traced with the line) when it cannot be read or holds a bad command, and
// then nothing runs. Loading again replaces the script.
int  R0ScriptInputLoad(const char* path);
int  R0ScriptInputLoadText(const char* text);
// Back to no script: keys from the system again, nothing held.
void R0ScriptInputReset();
bool R0ScriptInputIsLoaded();
// True once every command has run.
bool R0ScriptInputIsDone();

// The frame loop runs the commands due before it polls the input devices,
// and ends a frame's capture after the frame.
void R0ScriptInputBeginFrame();
void R0ScriptInputEndFrame();
// Every trace line passes here, for the waits on trace lines.
void R0ScriptInputNoteTrace(const char* line);
// The button that a standing rule answers a box of this text with, 0 for none.
int  R0ScriptInputAnswerBox(const char* text);
