// Writing and reading message packets.
#include "TallyPacket.h"

#include "R0Debug.h"
#include "R0Hash.h"
#include "R0Memory.h"
#include "RsDictRes.h"
#include "RsResBlock.h"
#include "TallyAtoms.h"
#include "UtBase64.h"
#include "UtData.h"
#include "UtDict.h"
#include "UtEndian.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

// Turns a message dictionary into packet text of the form [#msg: "name", #key: value] and reads
// such text back. EncodeMessagePacket writes the name first and then the entries in the order they
// were first set, leaving out those it cannot write. DecodeMessagePacket stores values under the
// CRC32 of their keys, so the key text itself is not kept. DecodeMessage runs the decoder it is
// given and then insists on a string message name.
static std::string TextOf(const UtString& s) {
  UtString copy(s);
  const char* text = copy.GetCString();
  return std::string(text, copy.GetByteLength());
}

void TallyMessageDict::Set(const UtString& key, const UtVariant& value) {
  const std::string name = TextOf(key);
  for (Entry& entry : m_entries) {
    if (TextOf(entry.key) != name) continue;
    // Replacing in place keeps one entry for each key, at the position where it was first set.
    entry.value.Reset();  // a variant that holds a value keeps its type otherwise
    entry.value = value;
    return;
  }
  m_entries.push_back(Entry{key, value});
}

void TallyMessageDict::Set(const char* key, const UtVariant& value) { Set(UtString(key, R0_STRING_ANSI), value); }

const UtVariant* TallyMessageDict::Find(const char* key) const {
  for (const Entry& entry : m_entries)
    if (TextOf(entry.key) == key) return &entry.value;
  return nullptr;
}

// A key is written bare, so it may hold nothing that the reader takes for
// the end of a key or of a value.
static bool IsPacketKey(const char* key) {
  if (!*key) return false;
  for (const char* c = key; *c; ++c)
    if (static_cast<unsigned char>(*c) < 0x20 || strchr("#:,]\"\\ ", *c)) return false;
  return true;
}

static void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (char c : text) {
    // The backslash lets a quote stand inside the value: a"b is written as "a\"b", and
    // DecodeMessagePacket drops the backslash again.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

// The Base64 text of the store's root record as a big-endian dictionary
// block; empty when it cannot be made.
static std::string PayloadOf(UtData* data) {
  uint32_t size = 0;
  void* block = RsDictResCreate(data->GetRecord(), UtEndian::GetConverter(2, 0), &size);
  if (!block) return std::string();
  std::string text(R0Base64GetEncodedLength(int32_t(size), 0), '\0');
  int32_t written = text.empty() ? 0 : R0Base64Encode(block, int32_t(size), 0, &text[0], int32_t(text.size()));
  RsResourceFreeData(block);
  // The buffer was sized for the whole encoding. It is cut to what was written, and a failed
  // encoding becomes the empty text that AppendEntry takes as failure.
  text.resize(written > 0 ? size_t(written) : 0);
  return text;
}

static void AppendEntry(std::string& out, const TallyMessageDict::Entry& entry) {
  std::string key = TextOf(entry.key);
  if (!IsPacketKey(key.c_str())) {
    R0DebugPrintf("*TALLY: EncodeMessagePacket - key unfit for a packet left out\n");
    return;
  }
  const std::string head = ", #" + key + ": ";
  const UtVariant& value = entry.value;
  char number[16];
  switch (value.GetType()) {
  case UT_TYPE_ULONG:
    // Unsigned values go out as signed, so 4294967295 is written as -1 and keeps its bits. Written
    // unsigned, it would be held to 2147483647 by ParseNumber.
    snprintf(number, sizeof number, "%d", int32_t(value.GetU32()));
    out += head + number;
    return;
  case UT_TYPE_SLONG:
    snprintf(number, sizeof number, "%d", int32_t(value.GetS32()));
    out += head + number;
    return;
  case UT_TYPE_STRING:
    out += head;
    AppendQuoted(out, TextOf(value.GetUtString()));
    return;
  case UT_TYPE_VOIDPTR: {
    UtData* data = static_cast<UtData*>(value.GetVoidPtr());
    if (!data) return;
    std::string payload = PayloadOf(data);
    if (payload.empty()) {
      R0DebugPrintf("*TALLY: R0Base64Encode failed! UtData not included in encoded message.");
      return;
    }
    // Base64 text has no quotes or backslashes, so it needs no escaping. The reader gets it back
    // as an ordinary string, not as a store.
    out += head + '"' + payload + '"';
    return;
  }
  default:
    R0DebugPrintf("*TALLY: EncodeMessagePacket - unsupported type");
  }
}

// The shared output lives in the global heap whatever heap the caller is
// in, so that its buffer is always grown and freed in the same heap.
static R0String* SharedOutput() {
  static UtString* shared = nullptr;
  if (!shared) {
    R0HeapID caller = R0MemoryGetHeapID();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    shared = new UtString();
    R0MemorySetHeapID(caller);
  }
  return shared ? shared->GetRecord() : nullptr;
}

R0String* EncodeMessagePacket(const UtString& name, const TallyMessageDict& dict, R0String* output) {
  uint32_t working = R0StringGetWorkingEncoding();
  R0StringSetWorkingEncoding(R0_STRING_ANSI);
  std::string text = "[#msg: ";
  AppendQuoted(text, TextOf(name));
  for (const TallyMessageDict::Entry& entry : dict.Entries()) AppendEntry(text, entry);
  text += ']';
  R0HeapID caller = R0MemoryGetHeapID();
  // Without an output of its own, the caller gets the shared string, which the next such call
  // overwrites. The heap is switched only for that one, and the caller's heap is set again below.
  if (!output) {
    output = SharedOutput();
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
  }
  if (output) {
    R0StringClear(output);
    R0StringAssign(output, text.data(), uint32_t(text.size()), R0_STRING_ANSI);
  }
  R0MemorySetHeapID(caller);
  R0StringSetWorkingEncoding(working);
  return output;
}

// Decimal text as a signed number: blanks, a sign, then the digits, held
// to the signed 32-bit range; 0 without digits.
static long ParseNumber(const char* v, const char* end) {
  while (v < end && (*v == ' ' || *v == '\t')) ++v;
  bool negative = v < end && *v == '-';
  if (v < end && (*v == '-' || *v == '+')) ++v;
  long long n = 0;
  for (; v < end && *v >= '0' && *v <= '9'; ++v) {
    n = n * 10 + (*v - '0');
    // The cap is one above INT_MAX so that -2147483648 can still be reached, and it keeps long
    // digit runs from overflowing. 99999999999 stops at 2147483648 and is then held to 2147483647.
    if (n > 1ll + INT_MAX) n = 1ll + INT_MAX;
  }
  if (negative) n = -n;
  if (n > INT_MAX) n = INT_MAX;
  if (n < INT_MIN) n = INT_MIN;
  return long(n);
}

static uint32_t KeyIdOf(const char* from, const char* to) { return R0HashCRC32(from, int32_t(to - from)); }

static void Store(UtDict* out, uint32_t key, const UtVariant& value) {
  // A key that comes twice in a packet keeps its last value.
  UtVariant& slot = (*out)[key];
  slot.Reset();
  slot = value;
}

bool DecodeMessagePacket(const UtString& packet, UtDict* out) {
  out->clear();
  std::string text = TextOf(packet);
  const char* begin = text.c_str();
  const char* end = begin + text.size();
  const char* p = strchr(begin, '#');
  while (p) {
    const char* last = p + 1;  // the next search never starts at this "#" again
    const char* q = strchr(p + 1, ':');
    if (q) {
      const char* v = q + 1;
      while (*v == ' ') ++v;
      if (*v == '"') {
        std::string value;
        const char* e = v + 1;
        for (; *e && *e != '"'; ++e) {
          if (*e == '\\' && e[1]) ++e;
          value += *e;
        }
        if (!*e) {
          R0DebugPrintf("*TALLY: DecodeMessagePacket: String param has no closing quote\n");
          return false;
        }
        Store(out, KeyIdOf(p + 1, q), UtVariant(UtString(value.c_str(), R0_STRING_ANSI)));
        // The search resumes behind the closing quote, so a "#" inside a quoted value is not taken
        // for a key.
        last = e + 1;
      } else {
        // A number must be ended by a comma or a bracket. One that runs to the end of the text is
        // not stored, and the scan goes on after its "#".
        const char* e = v + strcspn(v, ",]");
        if (e < end) {
          Store(out, KeyIdOf(p + 1, q), UtVariant(ParseNumber(v, e)));
          last = e;
        }
      }
    }
    p = strchr(last, '#');
  }
  return !out->empty();
}

bool DecodeMessage(const UtString& packet, TallyPacketDecoder decoder, UtDict* out) {
  uint32_t working = R0StringGetWorkingEncoding();
  R0StringSetWorkingEncoding(R0_STRING_ANSI);
  bool decoded = decoder(packet, out);
  // The encoding is restored before the result is looked at, so the failure returns below leave it
  // as the caller had it.
  R0StringSetWorkingEncoding(working);
  if (!decoded) {
    R0DebugPrintf("*TALLY: DecodeMessage() failed");
    return false;
  }
  if (out->GetType(ATOM_msg) != UT_TYPE_STRING) {
    R0DebugPrintf("*TALLY: DecodeMessage() - Not a valid message\n");
    return false;
  }
  return true;
}
