// Symbols, equations and expanded forms of generated items.
#include "GenText.h"

#include "TallyAtoms.h"
#include "UtDict.h"
#include "UtString.h"

// Supplies operator symbols from a replaceable table and builds equation and place-value texts.
// GenSymbolsInit copies the built-in symbols into a shared dictionary, where they can be replaced
// or converted to another encoding. GenAppendSymbol looks there first and falls back to the
// built-in list, so equations also work before the dictionary exists or after it is freed.
struct SymbolText {
  uint32_t key;
  const char* text;  // system code page (1252)
};

static const SymbolText kSymbols[] = {
    {ATOM_Add, "+"},
    {ATOM_Subtract, "-"},
    {ATOM_Multiply, "\xD7"},
    {ATOM_Divide, "\xF7"},
    {ATOM_Space, " "},
    {ATOM_Blank, "_"},
    {ATOM_Equals, "="},
    {ATOM_LessThan, "<"},
    {ATOM_LessThanOrEqual, "<="},
    {ATOM_GreaterThan, ">"},
    {ATOM_GreaterThanOrEqual, ">="},
};

static UtDict* s_symbols = nullptr;

void GenSymbolsInit() {
  // A second call keeps the table, including strings replaced since the first.
  if (s_symbols) return;
  s_symbols = new UtDict();
  if (!s_symbols) return;
  for (const SymbolText& symbol : kSymbols) {
    (*s_symbols)[symbol.key] = UtVariant(UtString(symbol.text, R0_STRING_ANSI));
  }
}

uint32_t GenSymbolsSetEncoding(uint32_t encoding) {
  if (!s_symbols) return R0_STRING_ANSI;
  // The plus sign's encoding speaks for the whole table. It is read again after the conversion, so
  // the caller learns the encoding reached, not the one requested.
  auto add = s_symbols->find(ATOM_Add);
  if (add == s_symbols->end()) return R0_STRING_ANSI;
  if (add->second.GetUtString().GetRecord()->encoding == encoding) return encoding;
  for (auto& [key, value] : *s_symbols) R0StringConvert(value.GetUtString().GetRecord(), encoding);
  return add->second.GetUtString().GetRecord()->encoding;
}

void GenSymbolsCopy(UtDict* out) {
  if (s_symbols && out) out->CopyEntries(*s_symbols);
}

void GenSymbolsSet(const UtDict& strings) {
  // Makes sure the defaults are in place, so the given strings replace single symbols and the rest
  // remain.
  GenSymbolsInit();
  if (!s_symbols) return;
  for (const auto& [key, value] : strings)
    if (value.GetType() == UT_TYPE_STRING) (*s_symbols)[key] = value;
}

void GenSymbolsFree() {
  delete s_symbols;
  // Cleared so that a later GenSymbolsInit builds a new table.
  s_symbols = nullptr;
}

void GenAppendSymbol(UtString* text, uint32_t key) {
  if (s_symbols) {
    auto found = s_symbols->find(key);
    if (found != s_symbols->end()) {
      text->AppendRecord(found->second.GetUtString().GetRecord());
      return;
    }
  }
  // A key found in neither table appends nothing.
  for (const SymbolText& symbol : kSymbols) {
    if (symbol.key == key) text->AppendCString(symbol.text, R0_STRING_ANSI);
  }
}

void GenEquationText(UtString* out, long x, uint32_t op, long y, long z) {
  out->AssignLong(x);
  out->AppendText(" ");
  GenAppendSymbol(out, op);
  out->AppendText(" ");
  out->AppendLong(y);
  out->AppendText(" ");
  GenAppendSymbol(out, ATOM_Equals);
  out->AppendText(" ");
  out->AppendLong(z);
}

// One digit with its place word: "1 ten ", "4 tens ".
static void AppendPlace(UtString* out, int digit, const char* one, const char* many) {
  out->AppendLong(long(digit));
  out->AppendText(digit == 1 ? one : many);
}

// Thousands and hundreds appear only when the number reaches them, tens and ones always: 1024
// gives "1 thousand 0 hundreds 2 tens 4 ones" and 7 gives "0 tens 7 ones". Outside 0 to 9999 the
// text is left empty.
void ExpandedFormText(long n, UtString* out) {
  out->Assign("", R0_STRING_ANSI);
  if (n < 0 || n > 9999) return;
  int thousands = int(n / 1000), hundreds = int(n / 100 % 10), tens = int(n / 10 % 10), ones = int(n % 10);
  if (n >= 1000) AppendPlace(out, thousands, " thousand ", " thousands ");
  if (n >= 100) AppendPlace(out, hundreds, " hundred ", " hundreds ");
  AppendPlace(out, tens, " ten ", " tens ");
  AppendPlace(out, ones, " one", " ones");
}
