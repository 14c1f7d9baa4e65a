// The script assembler (see AsmAssembler.h for the source form). One pass
// collects cells, labels and the places that name a label; the end resolves
// them, sorts the tables as the machine's lookups expect and lays out the
// image: header, tables, name table, code, data.
#include "AsmAssembler.h"
#include "Amx.h"
#include "AmxOpcode.h"
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

// Turns script source into a program image held in memory. Each line is split into tokens and
// handed to statement, which records a leading label at the current offset and passes the rest to
// directive or instruction. These append cells to the current section and leave a fixup wherever a
// name must wait. After the last line, finish sorts the tables, resolves the fixups and lays out
// the bytes, in that order, because native indexes come from the sorted table. The first failure
// is kept as the error and its false result stops the work.
enum Section { kCode, kData };

// The quotes are dropped from a quoted text, so the flag is what keeps the text "5" apart from the
// number 5.
struct Token {
  std::string text;
  bool quoted = false;
};

struct Label {
  Section section;
  int32_t offset;  // bytes from the start of its section
};

// A cell that names a label or a native, filled in at the end.
struct Fixup {
  enum Kind { kAddress, kRelative, kNative } kind;
  Section section;
  // A position in cells[section] rather than a pointer, because the vector moves as it grows.
  size_t index;
  std::string name;
  int32_t addend;
  int32_t from;  // kRelative: the code address the offset counts from
  int line;
};

// An empty label means there is no address to look up: natives and libraries keep value 0, and a
// tag holds its id there from the start.
struct Entry {
  std::string name;
  std::string label;
  cell value = 0;
  int line = 0;
};

struct Assembler {
  AsmOptions options;
  // Indexed by Section, so kCode must stay 0 and kData 1.
  std::vector<cell> cells[2];
  Section section = kCode;
  std::map<std::string, Label> labels;
  std::vector<Fixup> fixups;
  std::vector<Entry> publics, natives, libraries, pubvars, tags;
  Entry main;
  // Starts as halt because the code itself starts with one, so a source without instructions
  // passes the check on the last instruction in finish.
  int lastOp = OP_HALT, lastOpLine = 0;  // the code's last instruction so far
  int32_t stackCells = 1024;
  int line = 0;
  std::string error;

  bool fail(const std::string& message) {
    if (error.empty())
      error = (line > 0 ? "line " + std::to_string(line) + ": " : "") + message;
    return false;
  }

  std::vector<cell>& out() { return cells[section]; }
  // Offsets count four bytes a cell even when the image is stored compact, so addresses are the
  // same in both encodings.
  int32_t here() const { return (int32_t)cells[section].size() * 4; }

  bool statement(std::vector<Token>& tokens);
  bool directive(const std::vector<Token>& tokens);
  bool instruction(const std::vector<Token>& tokens);
  bool operand(const Token& token, Fixup::Kind kind, int32_t from);
  bool finish(std::vector<uint8_t>* image);
  bool resolve();
  bool sortTables();
};

// On entry *at is the character after the backslash; on success it is just past the whole escape,
// where both callers read on. \x needs exactly two hex digits, so \x41 gives 65, and an unknown
// letter is refused rather than taken literally.
bool parseEscape(const std::string& text, size_t* at, char* c) {
  char e = text[(*at)++];
  switch (e) {
  case 'n': *c = '\n'; return true;
  case 't': *c = '\t'; return true;
  case 'r': *c = '\r'; return true;
  case '0': *c = '\0'; return true;
  case '\\': case '"': case '\'': *c = e; return true;
  case 'x':
    if (*at + 2 <= text.size() && isxdigit((unsigned char)text[*at]) && isxdigit((unsigned char)text[*at + 1])) {
      *c = (char)std::stoi(text.substr(*at, 2), nullptr, 16);
      *at += 2;
      return true;
    }
    return false;
  default: return false;
  }
}

// Splits a line into words and quoted texts; ';' outside quotes ends it.
bool tokenize(const std::string& text, std::vector<Token>* tokens) {
  size_t at = 0;
  while (at < text.size()) {
    char c = text[at];
    // A comma counts as a space, so "a, b" and "a b" give the same tokens.
    if (isspace((unsigned char)c) || c == ',') {
      at++;
    } else if (c == ';') {
      break;
    } else if (c == '"') {
      Token token{"", true};
      for (at++;; ) {
        if (at >= text.size())
          return false;
        char d = text[at++];
        if (d == '"')
          break;
        // A bad escape returns false just as a missing closing quote does, so both are reported as
        // unterminated text.
        if (d == '\\' && (at >= text.size() || !parseEscape(text, &at, &d)))
          return false;
        token.text += d;
      }
      tokens->push_back(token);
    } else {
      size_t start = at;
      // The length is taken without looking at the characters: quote, optional backslash, then two
      // more. That way ';' and ' ' stay whole instead of starting a comment or ending the word.
      // Whether the token is well formed is left to number.
      if (c == '\'') {  // a character constant keeps its quotes and escape
        at++;
        if (at < text.size() && text[at] == '\\')
          at++;
        at += 2;
      } else {
        while (at < text.size() && !isspace((unsigned char)text[at]) && text[at] != ',' && text[at] != ';')
          at++;
      }
      tokens->push_back({text.substr(start, at - start), false});
    }
  }
  return true;
}

// A number: decimal or 0x hexadecimal, optionally negative, or 'c'.
bool number(const std::string& text, cell* value) {
  if (text.size() >= 3 && text[0] == '\'' && text.back() == '\'') {
    size_t at = 1;
    char c = text[at++];
    if (c == '\\' && !parseEscape(text, &at, &c))
      return false;
    if (at != text.size() - 1)
      return false;
    *value = (unsigned char)c;
    return true;
  }
  size_t at = text[0] == '-' ? 1 : 0;
  int base = 10;
  if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
    base = 16;
    at += 2;
  }
  if (at >= text.size())
    return false;
  int64_t v = 0;
  for (; at < text.size(); at++) {
    int digit = isdigit((unsigned char)text[at]) ? text[at] - '0'
              : base == 16 && isxdigit((unsigned char)text[at]) ? tolower(text[at]) - 'a' + 10 : -1;
    // Testing v before the multiplication keeps it below 2^36 or so, far from overflowing 64 bits
    // however many digits follow.
    if (digit < 0 || v > 0xFFFFFFFFll)
      return false;
    v = v * base + digit;
  }
  if (text[0] == '-')
    v = -v;
  // Both the signed and the unsigned 32-bit ranges are accepted, so -1 and 0xFFFFFFFF give the
  // same cell.
  if (v < INT32_MIN || v > 0xFFFFFFFFll)
    return false;
  *value = (cell)(uint32_t)v;
  return true;
}

// A name cannot start with a digit, which keeps it apart from numbers, nor contain + or -, which
// lets operand split off an offset at the first sign.
bool validName(const std::string& name) {
  if (name.empty() || isdigit((unsigned char)name[0]))
    return false;
  for (char c : name)
    if (!isalnum((unsigned char)c) && c != '_' && c != '.' && c != '@')
      return false;
  return true;
}

// A value operand: a number now, or a label (+N/-N) or native at the end.
bool Assembler::operand(const Token& token, Fixup::Kind kind, int32_t from) {
  cell value;
  if (token.quoted)
    return fail("a text is not a value: \"" + token.text + "\"");
  // A number is stored as written whatever the kind, so a numeric jrel operand is not made
  // relative and a numeric native index is not checked against the table.
  if (number(token.text, &value)) {
    out().push_back(value);
    return true;
  }
  std::string name = token.text;
  cell addend = 0;
  // The search starts at 1 so that a name is left before the sign. The substring below skips a
  // plus but keeps a minus: "tab+4" gives 4 and "tab-4" gives -4, added later to the byte address.
  size_t sign = name.find_first_of("+-", 1);
  if (sign != std::string::npos) {
    if (!number(name.substr(sign + (name[sign] == '+')), &addend))
      return fail("bad offset in \"" + token.text + "\"");
    name.resize(sign);
  }
  if (!validName(name))
    return fail("bad operand \"" + token.text + "\"");
  // The fixup is recorded before the placeholder is pushed, so out().size() is the index of that
  // very cell.
  fixups.push_back({kind, section, out().size(), name, addend, from, line});
  out().push_back(0);
  return true;
}

bool Assembler::instruction(const std::vector<Token>& tokens) {
  std::string mnemonic = tokens[0].text;
  std::transform(mnemonic.begin(), mnemonic.end(), mnemonic.begin(), [](char c) { return (char)tolower(c); });
  int op = OP_NONE;
  for (int i = 1; i < OP_COUNT; i++)
    if (mnemonic == amxOpcodes[i].name)
      op = i;
  if (op == OP_NONE)
    return fail("unknown instruction \"" + tokens[0].text + "\"");
  if (section != kCode)
    return fail("instruction in the data section");
  AmxOperand kind = amxOpcodes[op].operand;
  size_t given = tokens.size() - 1;
  out().push_back(op);
  lastOp = op;
  lastOpLine = line;
  switch (kind) {
  case AMXO_NONE:
    return given == 0 || fail(mnemonic + " takes no operand");
  case AMXO_TWO:
    if (given != 2)
      return fail(mnemonic + " takes two operands");
    return operand(tokens[1], Fixup::kAddress, 0) && operand(tokens[2], Fixup::kAddress, 0);
  case AMXO_BYTES: {
    if (given != 1 || !tokens[1].quoted)
      return fail(mnemonic + " takes one quoted text");
    const std::string& text = tokens[1].text;
    // The length counts the closing zero, and the bytes are then padded to whole cells: "main"
    // writes 5 followed by two cells, the second all zero.
    out().push_back((cell)text.size() + 1);
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize((bytes.size() + 1 + 3) / 4 * 4, 0);
    for (size_t i = 0; i < bytes.size(); i += 4) {
      cell c;
      memcpy(&c, &bytes[i], 4);
      out().push_back(c);
    }
    return true;
  }
  case AMXO_CASETBL: {
    // One default plus pairs is always an odd count. With five operands given / 2 writes 2, the
    // number of pairs, ahead of the default label and the pairs themselves.
    if (given % 2 != 1)
      return fail("casetbl takes a default label and value/label pairs");
    out().push_back((cell)(given / 2));
    for (size_t i = 1; i <= given; i++)
      if (!operand(tokens[i], Fixup::kAddress, 0))
        return false;
    return true;
  }
  default:
    if (given != 1)
      return fail(mnemonic + " takes one operand");
    Fixup::Kind how = kind == AMXO_JREL ? Fixup::kRelative : kind == AMXO_NATIVE ? Fixup::kNative : Fixup::kAddress;
    // The opcode is already pushed, so here() is the operand's own address and 4 more is the next
    // instruction. A jrel at 8 has its operand at 12 and counts from 16; a label at 24 therefore
    // stores 8.
    return operand(tokens[1], how, here() + 4);
  }
}

bool Assembler::directive(const std::vector<Token>& tokens) {
  const std::string& name = tokens[0].text;
  size_t given = tokens.size() - 1;
  auto word = [&](size_t i) { return i <= given && !tokens[i].quoted && validName(tokens[i].text); };
  if (name == ".code" || name == ".data") {
    section = name == ".code" ? kCode : kData;
    return given == 0 || fail(name + " takes nothing");
  }
  if (name == ".main") {
    if (given != 1 || !word(1))
      return fail(".main takes a label");
    main = {"", tokens[1].text, 0, line};
    return true;
  }
  if (name == ".public" || name == ".pubvar") {
    // With one operand tokens[given] is the name itself, which makes the label default to it; a
    // .pubvar must give both.
    if (!word(1) || given > 2 || (given == 2 && !word(2)) || (name == ".pubvar" && given != 2))
      return fail(name + " takes a name and a label");
    (name == ".public" ? publics : pubvars).push_back({tokens[1].text, tokens[given].text, 0, line});
    return true;
  }
  if (name == ".native" || name == ".library") {
    if (given != 1 || !word(1))
      return fail(name + " takes a name");
    (name == ".native" ? natives : libraries).push_back({tokens[1].text, "", 0, line});
    return true;
  }
  if (name == ".tag") {
    cell id;
    if (given != 2 || !word(1) || !number(tokens[2].text, &id))
      return fail(".tag takes a name and an id");
    tags.push_back({tokens[1].text, "", id, line});
    return true;
  }
  if (name == ".stack") {
    cell n;
    if (given != 1 || !number(tokens[1].text, &n) || n < 1 || n > 0x1000000)
      return fail(".stack takes a count of cells");
    stackCells = n;
    return true;
  }
  // The directives above only declare things and work in either section; those below emit cells,
  // and only data may hold them.
  if (section != kData)
    return fail(name + " outside the data section");
  if (name == ".cell") {
    for (size_t i = 1; i <= given; i++)
      if (!operand(tokens[i], Fixup::kAddress, 0))
        return false;
    return given > 0 || fail(".cell takes values");
  }
  if (name == ".zero") {
    cell n;
    if (given != 1 || !number(tokens[1].text, &n) || n < 0 || n > 0x1000000)
      return fail(".zero takes a count of cells");
    out().resize(out().size() + (size_t)n, 0);
    return true;
  }
  if (name == ".string" || name == ".packed") {
    if (given != 1 || !tokens[1].quoted)
      return fail(name + " takes one quoted text");
    const std::string& text = tokens[1].text;
    // An unpacked string takes a cell for each character and one for the closing zero. A packed
    // one holds four characters a cell, and the + 1 always leaves room for the zero: 3 characters
    // need 1 cell, 4 need 2.
    size_t cellCount = name == ".string" ? text.size() + 1 : text.size() / 4 + 1;
    size_t start = out().size();
    out().resize(start + cellCount, 0);
    amx_SetString(&out()[start], text.c_str(), name == ".packed", 0, cellCount);
    return true;
  }
  return fail("unknown directive \"" + name + "\"");
}

bool Assembler::statement(std::vector<Token>& tokens) {
  if (!tokens.empty() && !tokens[0].quoted && tokens[0].text.size() > 1 && tokens[0].text.back() == ':') {
    std::string name = tokens[0].text.substr(0, tokens[0].text.size() - 1);
    if (!validName(name))
      return fail("bad label \"" + name + "\"");
    // The label takes the offset before the rest of the line emits anything, so it may share a
    // line with the statement it marks. Code and data labels share one map, so a name can be used
    // only once across both.
    if (!labels.emplace(name, Label{section, here()}).second)
      return fail("label \"" + name + "\" defined twice");
    tokens.erase(tokens.begin());
  }
  if (tokens.empty())
    return true;
  if (tokens[0].quoted)
    return fail("a statement cannot begin with a text");
  return tokens[0].text[0] == '.' ? directive(tokens) : instruction(tokens);
}

bool Assembler::resolve() {
  for (const Fixup& f : fixups) {
    line = f.line;
    cell value;
    if (f.kind == Fixup::kNative) {
      // The index found here is what the call stores, so natives must already be in their final
      // order.
      auto it = std::find_if(natives.begin(), natives.end(), [&](const Entry& e) { return e.name == f.name; });
      if (it == natives.end())
        return fail("unknown native \"" + f.name + "\"");
      value = (cell)(it - natives.begin());
    } else {
      auto it = labels.find(f.name);
      if (it == labels.end())
        return fail("unknown label \"" + f.name + "\"");
      // A relative offset counts from a code address, so a data label has no meaning for it.
      if (f.kind == Fixup::kRelative && it->second.section != kCode)
        return fail("jrel to a data label");
      value = it->second.offset + f.addend - (f.kind == Fixup::kRelative ? f.from : 0);
    }
    cells[f.section][f.index] = value;
  }
  return true;
}

// Names sorted for the bisections, each name once; labels to addresses.
bool Assembler::sortTables() {
  auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
  for (auto* table : {&publics, &natives, &pubvars, &tags, &libraries}) {
    // Libraries keep their source order, and tags are ordered by id further down.
    if (table != &libraries && table != &tags)
      std::sort(table->begin(), table->end(), byName);
    for (size_t i = 0; i < table->size(); i++) {
      Entry& e = (*table)[i];
      line = e.line;
      // A 24-byte entry has 20 bytes after its value, so 19 characters leave one for the closing
      // zero.
      size_t longest = options.defsize == 8 ? AMX_NAME_MAX : 19;
      if (e.name.size() > longest)
        return fail("name \"" + e.name + "\" is too long");
      // Sorting has put equal names side by side, so comparing neighbours finds every duplicate.
      if (table != &libraries && table != &tags && i > 0 && (*table)[i - 1].name == e.name)
        return fail("\"" + e.name + "\" declared twice");
      if (e.label.empty())
        continue;
      auto it = labels.find(e.label);
      Section wanted = table == &pubvars ? kData : kCode;
      if (it == labels.end() || it->second.section != wanted)
        return fail("no " + std::string(wanted == kCode ? "code" : "data") + " label \"" + e.label + "\"");
      e.value = it->second.offset;
    }
  }
  // Tags are ordered by id, not name; the stable sort keeps tags of equal id in source order.
  std::stable_sort(tags.begin(), tags.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
  return true;
}

// Seven-bit groups, most significant first, as few as keep the sign.
void compactCell(cell v, std::vector<uint8_t>* out) {
  int groups = 1;
  while (groups < 5) {
    // n groups hold 7n bits including the sign, so one group covers -64 to 63. The value 100 needs
    // two and becomes 0x80 0x64, where the top bit says that more follows; -1 fits in the single
    // byte 0x7F. Five groups hold any cell.
    int64_t limit = (int64_t)1 << (7 * groups - 1);
    if (v >= -limit && v < limit)
      break;
    groups++;
  }
  for (int g = groups - 1; g >= 0; g--)
    out->push_back((uint8_t)(((int64_t)v >> (7 * g)) & 0x7F) | (g > 0 ? 0x80 : 0));
}

void put32(std::vector<uint8_t>* image, size_t at, uint32_t v) { memcpy(&(*image)[at], &v, 4); }

bool Assembler::finish(std::vector<uint8_t>* image) {
  if (!sortTables() || !resolve())  // natives are called by their sorted index
    return false;
  line = lastOpLine;
  if (amxFallsThrough(lastOp))  // the machine refuses such code
    return fail("the code ends with " + std::string(amxOpcodes[lastOp].name) + ", which runs on past its end");
  // Stays -1 in the header when the source names no main.
  cell mainAddress = -1;
  if (!main.label.empty()) {
    line = main.line;
    auto it = labels.find(main.label);
    if (it == labels.end() || it->second.section != kCode)
      return fail("no code label \"" + main.label + "\" for main");
    mainAddress = it->second.offset;
  }
  const size_t entry = (size_t)options.defsize;
  std::vector<uint8_t>& img = *image;
  // Every check has passed by now, so a failed assembly never touches the caller's image. The
  // header space is only reserved here, because its offsets are known once the rest is laid out.
  img.assign(AMX_HEADER_SIZE, 0);
  AMX_HEADER h{};
  // Offsets rather than pointers, since img is still growing and may move.
  std::vector<std::pair<size_t, std::string>> names;  // entry offset, name
  auto table = [&](const std::vector<Entry>& entries) {
    int32_t start = (int32_t)img.size();
    for (const Entry& e : entries) {
      size_t at = img.size();
      img.resize(at + entry, 0);
      put32(&img, at, (uint32_t)e.value);
      if (options.defsize == 8)
        names.push_back({at + 4, e.name});
      else
        memcpy(&img[at + 4], e.name.data(), e.name.size());
    }
    return start;
  };
  h.publics = table(publics);
  h.natives = table(natives);  // unbound, and no library module, until loaded
  h.libraries = table(libraries);
  h.pubvars = table(pubvars);
  h.tags = table(tags);
  h.nametable = (int32_t)img.size();
  if (options.defsize == 8) {
    size_t longest = 0;
    for (auto& n : names)
      longest = std::max(longest, n.second.size());
    img.resize(img.size() + 2);
    // The name table opens with the length of its longest name in two bytes; the names follow,
    // each closed by a zero.
    uint16_t l = (uint16_t)longest;
    memcpy(&img[h.nametable], &l, 2);
    for (auto& n : names) {
      // The entry gets the name's offset from the start of the image, taken just before the name
      // is appended.
      put32(&img, n.first, (uint32_t)img.size());
      img.insert(img.end(), n.second.begin(), n.second.end());
      img.push_back(0);
    }
  }
  // Rounds up so that the code starts on a cell boundary: 61 bytes become 64.
  img.resize((img.size() + 3) / 4 * 4, 0);
  h.cod = (int32_t)img.size();
  // These offsets describe the expanded program, counting four bytes a cell, even when compact.
  // Only size, set below from the stored bytes, tells how long the image really is.
  h.dat = h.cod + (int32_t)cells[kCode].size() * 4;
  h.hea = h.dat + (int32_t)cells[kData].size() * 4;
  h.stp = h.hea + stackCells * 4;
  h.cip = mainAddress;
  std::vector<cell> all = cells[kCode];
  all.insert(all.end(), cells[kData].begin(), cells[kData].end());
  if (options.compact) {
    for (cell c : all)
      compactCell(c, &img);
  } else {
    img.resize(img.size() + all.size() * 4);
    if (!all.empty())
      memcpy(&img[h.cod], all.data(), all.size() * 4);
  }
  h.size = (int32_t)img.size();
  h.magic = AMX_MAGIC;
  h.file_version = AMX_MAX_FILE_VERSION;
  h.amx_version = AMX_MAX_AMX_VERSION;
  h.flags = options.compact ? AMX_FLAG_COMPACT : 0;
  h.defsize = (int16_t)options.defsize;
  memcpy(img.data(), &h, sizeof h);
  return true;
}

}  // namespace

bool AsmAssemble(const std::string& source, const AsmOptions& options,
                 std::vector<uint8_t>* image, std::string* error) {
  Assembler a;
  a.options = options;
  // These two cells occupy addresses 0 to 7, so the source's own code starts at 8.
  a.cells[kCode] = {OP_HALT, 0};  // the outermost function returns here
  bool ok = options.defsize == 8 || options.defsize == 24 || a.fail("table entries are 8 or 24 bytes");
  size_t at = 0;
  // The <= lets a last line without a newline through, and ends the loop once at has moved past
  // the end.
  while (ok && at <= source.size()) {
    size_t end = source.find('\n', at);
    if (end == std::string::npos)
      end = source.size();
    a.line++;
    std::vector<Token> tokens;
    ok = tokenize(source.substr(at, end - at), &tokens) ? a.statement(tokens) : a.fail("unterminated text");
    at = end + 1;
  }
  ok = ok && a.finish(image);
  if (error)
    *error = a.error;
  return ok;
}

// Takes the larger of the image size and stp, so the copy fits even if stp is the smaller. Bytes
// beyond the image are zero, and a header cut short reads as zero in its lacking fields.
std::vector<uint8_t> AsmLoadBlock(const std::vector<uint8_t>& image) {
  AMX_HEADER h{};
  memcpy(&h, image.data(), std::min(image.size(), sizeof h));
  std::vector<uint8_t> block(std::max<size_t>(image.size(), (size_t)std::max(h.stp, 0)), 0);
  std::copy(image.begin(), image.end(), block.begin());
  return block;
}
