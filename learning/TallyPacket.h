// Message packets: the one-line text property lists in which an activity of
// Platform "Director" and the learning library talk, e.g.
//   [#msg: "AckBeginRound", #SenderID: "TALLY", #errorCode: 0]
// Numbers are decimal, strings are quoted, a data store travels as the
// Base64 text of its root record's big-endian dictionary block. Inside a
// quoted string a double quote and a backslash are written with a
// backslash before them, so that a text can neither end its string early
// nor add keys; a string without either reads as it always did.
#pragma once
#include "R0String.h"
#include "UtString.h"
#include "UtVariant.h"

#include <cstdint>
#include <vector>

class UtDict;

// What a packet is written from: key names with their values, in the order
// they were first set. Unsigned, signed, string and UtData-pointer values
// are written; other types are left out.
class TallyMessageDict {
public:
  struct Entry {
    UtString key;
    UtVariant value;
  };

  // Replaces the value of a key that is there, else appends the key.
  void Set(const char* key, const UtVariant& value);
  void Set(const UtString& key, const UtVariant& value);
  const UtVariant* Find(const char* key) const;
  const std::vector<Entry>& Entries() const { return m_entries; }
  void Clear() { m_entries.clear(); }

private:
  std::vector<Entry> m_entries;
};

// Writes the packet into output (emptied first) and returns it; without an
// output, into one shared string that the next such call overwrites. The
// text is never cut: a string grows to the packet's length.
R0String* EncodeMessagePacket(const UtString& name, const TallyMessageDict& dict, R0String* output);

// Reads every "#key: value" of a packet into out, keyed by the key id of
// the key text: quoted values as strings, others as signed numbers (held
// to the signed 32-bit range). True when at least one entry was read;
// false for a string without its closing quote.
bool DecodeMessagePacket(const UtString& packet, UtDict* out);

typedef bool (*TallyPacketDecoder)(const UtString& packet, UtDict* out);

// Runs the decoder in the ANSI working encoding; true when it succeeded
// and the result holds "msg" as a string.
bool DecodeMessage(const UtString& packet, TallyPacketDecoder decoder, UtDict* out);
