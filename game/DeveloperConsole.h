// The developer console and the interface mouse step that feeds the
// interfaces their cursor.
#pragma once
#include <cstdint>

class ObBase;

// Prepares the console of the level; the result of attaching its interface.
int  ConsoleInit();
int  InterfaceMouseStep(ObBase* object, uint32_t argument);
int  ConsoleStep(ObBase* object, uint32_t argument);
// Whether the console is open; the keyboard is the console's then.
bool ConsoleIsOpen();
