// The archive builder: lays out a tree of chunks as the bytes of a resource
// archive. A "CAT " holds further chunks; a "FORM" (big-endian) or "RIFF"
// (little-endian) holds one form, a table of entries or a single block;
// any other chunk is written as given and skipped by readers. Numbers in
// entries and blocks are written in the byte order of the form that holds
// them. The builder needs nothing of the engine, so the tests and the
// command-line tool share it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using ArcBytes = std::vector<uint8_t>;

// The bytes of an entry or a block: numbers of 1, 2 or 4 bytes and raw
// bytes, in the order added.
class ArcData {
public:
  ArcData& U8(uint32_t value) { return Number(1, value); }
  ArcData& U16(uint32_t value) { return Number(2, value); }
  ArcData& U32(uint32_t value) { return Number(4, value); }
  ArcData& F32(float value);
  ArcData& Raw(const ArcBytes& bytes);
  ArcData& Text(const std::string& text);  // its characters, no terminator
  ArcData& Zeros(uint32_t count);
  ArcData& Append(const ArcData& other);

  ArcBytes Render(bool bigEndian) const;
  bool IsEmpty() const { return m_pieces.empty(); }

private:
  struct Piece {
    uint8_t width;  // 1, 2 or 4; 0 for raw bytes
    uint32_t value;
    ArcBytes raw;
  };
  ArcData& Number(uint8_t width, uint32_t value);
  std::vector<Piece> m_pieces;
};

// The version word of a form: generation 1, major and minor.
constexpr uint32_t ArcVersion(uint32_t major, uint32_t minor) { return 0x10000000u | major << 8 | minor; }

struct ArcChunk {
  enum Kind { CAT, FORM, RIFF, OTHER };
  Kind kind = CAT;
  std::string id;    // OTHER: the chunk id
  std::string type;  // the form type; a "CAT "'s type field ("    " when empty)

  // Forms
  std::string code;  // of the form and table heads; the form type when empty
  uint32_t version = ArcVersion(1, 0);
  uint32_t flags = 1;  // bits 0-3 the pool
  bool table = false;
  uint32_t firstId = 0;
  std::vector<std::optional<ArcData>> entries;  // no value: an empty slot
  ArcData data;                                 // a single block, or an OTHER chunk's body

  std::vector<ArcChunk> children;  // CAT
};

ArcChunk ArcMakeCat(std::vector<ArcChunk> children);
// A table form; little selects "RIFF". A pool with bit 1 or 2 set places
// the entries behind the form data and their offsets are file positions.
ArcChunk ArcMakeTable(const std::string& type, bool little, uint32_t pool, uint32_t firstId,
                      std::vector<std::optional<ArcData>> entries);
ArcChunk ArcMakeBlock(const std::string& type, bool little, uint32_t pool, ArcData data);

// Where the heads of the built archive lie, for tools that inspect it.
struct ArcMark {
  std::string what;  // "chunk header", "form head", "table head"
  uint32_t offset;
  uint32_t size;
};

// The archive's bytes, or false and a message for a description that no
// archive can hold (a code that is not four characters, a table of more
// than 65535 entries, more than 2 GB).
bool ArcBuild(const ArcChunk& top, ArcBytes* out, std::vector<ArcMark>* marks, std::string* error);
