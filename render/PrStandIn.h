// What the system layer calls of the 3D library: its error hook, its tick
// timer, its window, and its DirectInput start, acquisition and shutdown.
// These stand in until the 3D library exists.
#pragma once
#include <windows.h>

typedef void (*PR_ErrorHandlerFn)(int code);

void  PR_SetErrorHandler(PR_ErrorHandlerFn handler);
PR_ErrorHandlerFn PR_GetErrorHandler();
void  PR_InitializeTimer(int ticksPerSecond);
float PR_GetElapsedTicks();
void  PR_SetWindow(HWND window, HINSTANCE instance);

void PR_Input_SetEnumerateOnRequest(int flag);
int  PR_Input_InitializeDevices();
void PR_Input_UpdateAcquisition();
void PR_Input_ShutdownDevices();

// The application-active flag of the library's input state (1 while the
// program has the focus) and the module instance beside it.
void      PR_Input_SetApplicationActive(int active);
int       PR_Input_IsApplicationActive();
void      PR_Input_SetModuleInstance(HINSTANCE instance);
HINSTANCE PR_Input_GetModuleInstance();
