// The developer console and the interface mouse step that feeds the
// interfaces their cursor.
#include "DeveloperConsole.h"

#include "ObBase.h"

// Stands in until the console is built.
bool ConsoleIsOpen() { return false; }

// Stands in until the console is built.
int ConsoleInit() { return 0; }

// Stands in until the console is built.
int InterfaceMouseStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }

// Stands in until the console is built.
int ConsoleStep(ObBase*, uint32_t) { return OB_STEP_NEXT_NOW; }
