// The program's test hooks, each off unless its environment variable names
// a file, read at the very start, before the system and the engine start:
//   SQ_TRACE_FILE   every trace line is written there, from the first on,
//                   with every message box ("Box -- " and its text) and beep
//   SQ_INPUT_SCRIPT the scripted input run frame by frame (R0ScriptInput.h)
// (SQ_FRAME_PROFILE, the frame profile, is read by the frame loop.)
#pragma once

void R0EngineHooksStart();
// With any hook on: the last trace line ("ShutDown -- Exit code N"), then
// every hook off. Without, nothing.
void R0EngineHooksStop(int exitCode);
