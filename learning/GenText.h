// The texts generated items are written in: the symbol table of operators
// and comparisons, decimal numbers and the expanded form of a number.
#pragma once
#include <cstdint>

class UtDict;
class UtString;

// The symbol table lives from the content manager's start to its end.
void GenSymbolsInit();
// Converts the eleven texts when they are in another encoding; returns the
// encoding now used (the system code page when there is no table).
uint32_t GenSymbolsSetEncoding(uint32_t encoding);
void GenSymbolsCopy(UtDict* out);
// Puts the string entries of strings into the table (made when missing),
// over the built-in texts of the same keys.
void GenSymbolsSet(const UtDict& strings);
void GenSymbolsFree();

// Appends the symbol of an operator or comparison key; without a table the
// built-in texts serve, so that a generator made directly by the game still
// writes its equations.
void GenAppendSymbol(UtString* text, uint32_t key);

// "3 + 4 = 7": numbers, operator and result with spaces between.
void GenEquationText(UtString* out, long x, uint32_t op, long y, long z);

// "1 thousand 0 hundreds 1 ten 0 ones"; empty for 5 digits or more and for
// negative numbers.
void ExpandedFormText(long n, UtString* out);
