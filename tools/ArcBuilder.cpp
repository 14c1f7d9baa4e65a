// The archive builder: chunks are appended to one buffer, and each size is
// filled in once what it covers has been written. Entries start on 4-byte
// boundaries of their table head (resident) or of the file (on demand).
#include "ArcBuilder.h"

#include <cstring>

// A width above 0 marks a number; its bytes are not laid out until Render, when the byte order is
// known.
ArcData& ArcData::Number(uint8_t width, uint32_t value) {
  m_pieces.push_back({width, value, {}});
  return *this;
}

ArcData& ArcData::F32(float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  // The bits go through Number, so a float follows the byte order like any 4-byte value.
  return Number(4, bits);
}

ArcData& ArcData::Raw(const ArcBytes& bytes) {
  m_pieces.push_back({0, 0, bytes});
  return *this;
}

ArcData& ArcData::Text(const std::string& text) { return Raw(ArcBytes(text.begin(), text.end())); }
ArcData& ArcData::Zeros(uint32_t count) { return Raw(ArcBytes(count, 0)); }

ArcData& ArcData::Append(const ArcData& other) {
  m_pieces.insert(m_pieces.end(), other.m_pieces.begin(), other.m_pieces.end());
  return *this;
}

// Writes the low width bytes of value and drops the rest: 0x1234 in 2 bytes is 12 34 big-endian
// and 34 12 little-endian.
static void PutNumber(ArcBytes& out, uint32_t value, uint32_t width, bool bigEndian) {
  for (uint32_t i = 0; i < width; ++i) {
    uint32_t shift = 8 * (bigEndian ? width - 1 - i : i);
    out.push_back(uint8_t(value >> shift));
  }
}

ArcBytes ArcData::Render(bool bigEndian) const {
  ArcBytes out;
  for (const Piece& piece : m_pieces) {
    if (piece.width) PutNumber(out, piece.value, piece.width, bigEndian);
    else out.insert(out.end(), piece.raw.begin(), piece.raw.end());
  }
  return out;
}

ArcChunk ArcMakeCat(std::vector<ArcChunk> children) {
  ArcChunk cat;
  cat.kind = ArcChunk::CAT;
  cat.children = std::move(children);
  return cat;
}

static ArcChunk MakeForm(const std::string& type, bool little, uint32_t pool) {
  ArcChunk form;
  form.kind = little ? ArcChunk::RIFF : ArcChunk::FORM;
  form.type = type;
  form.flags = pool;
  return form;
}

ArcChunk ArcMakeTable(const std::string& type, bool little, uint32_t pool, uint32_t firstId,
                      std::vector<std::optional<ArcData>> entries) {
  ArcChunk form = MakeForm(type, little, pool);
  form.table = true;
  form.firstId = firstId;
  form.entries = std::move(entries);
  return form;
}

ArcChunk ArcMakeBlock(const std::string& type, bool little, uint32_t pool, ArcData data) {
  ArcChunk form = MakeForm(type, little, pool);
  form.data = std::move(data);
  return form;
}

namespace {

struct Writer {
  ArcBytes& out;
  std::vector<ArcMark>* marks;
  std::string* error;

  uint32_t At() const { return uint32_t(out.size()); }
  void Mark(const char* what, uint32_t offset, uint32_t size) {
    if (marks) marks->push_back({what, offset, size});
  }
  // Returns false so that a caller can report and leave in one return statement.
  bool Fail(const std::string& message) {
    if (error) *error = message;
    return false;
  }
  bool Code(const std::string& code) {
    if (code.size() != 4) return Fail("\"" + code + "\" is not a four-character code");
    out.insert(out.end(), code.begin(), code.end());
    return true;
  }
  void Put(uint32_t value, uint32_t width, bool big) { PutNumber(out, value, width, big); }
  // Overwrites 4 bytes written earlier as a placeholder; at is a position in the whole output, not
  // in the current chunk.
  void Patch(uint32_t at, uint32_t value, bool big) {
    ArcBytes bytes;
    PutNumber(bytes, value, 4, big);
    memcpy(&out[at], bytes.data(), 4);
  }
  // Adds zeros until the distance from base divides by 4: with base 10 and the end at 17, one byte
  // leads to 18.
  void PadFrom(uint32_t base) {
    while ((At() - base) % 4) out.push_back(0);
  }
};

}  // namespace

// Table data: the head, the offsets, and the entries (inside the form data
// when resident, behind it when on demand). The form's data size is
// returned through dataSize.
static bool EmitTable(Writer& w, const ArcChunk& form, bool big, uint32_t* dataSize) {
  if (form.entries.size() > 0xFFFF) return w.Fail("table " + form.type + " holds more than 65535 entries");
  const uint32_t head = w.At(), count = uint32_t(form.entries.size());
  const bool onDemand = (form.flags & 0x6) != 0;
  if (!w.Code(form.code.empty() ? form.type : form.code)) return false;
  w.Put(0, 4, big);  // length, filled in below
  w.Put(form.firstId, 4, big);
  w.Put(0, 2, big);
  w.Put(count, 2, big);
  // Room for the offsets is taken before the entries, which follow it; the loop below fills the
  // offsets in.
  w.out.resize(w.out.size() + 4 * count);
  w.Mark("table head", head, 16 + 4 * count);
  // An on-demand table's data size stops here, at 16 + 4 * count, since its entries lie behind the
  // form data.
  if (onDemand) *dataSize = w.At() - head;
  for (uint32_t i = 0; i < count; ++i) {
    // This value stays for an empty slot, which takes no entry bytes.
    uint32_t offset = 0xFFFFFFFFu;
    if (form.entries[i]) {
      w.PadFrom(onDemand ? 0 : head);
      // For a resident table with entries of 5 and 4 bytes the head takes 24 bytes, so the offsets
      // are 24 and, after 3 bytes of padding, 32.
      offset = onDemand ? w.At() : w.At() - head;
      ArcBytes bytes = form.entries[i]->Render(big);
      w.out.insert(w.out.end(), bytes.begin(), bytes.end());
    }
    w.Patch(head + 16 + 4 * i, offset, big);
  }
  w.PadFrom(onDemand ? 0 : head);
  if (!onDemand) *dataSize = w.At() - head;
  // The table's length covers the entries in both layouts, unlike the data size.
  w.Patch(head + 4, w.At() - head, big);
  return true;
}

// Children are emitted by recursion before their parent's size is patched, because that size
// includes them.
static bool EmitChunk(Writer& w, const ArcChunk& chunk) {
  const uint32_t start = w.At();
  const bool big = chunk.kind != ArcChunk::RIFF;
  // Indexed by Kind, so the order must follow the enum; OTHER has no element here and brings its
  // own id.
  const char* ids[] = {"CAT ", "FORM", "RIFF"};
  if (!w.Code(chunk.kind == ArcChunk::OTHER ? chunk.id : ids[chunk.kind])) return false;
  w.Put(0, 4, big);  // size, filled in below
  // CAT and OTHER get four spaces for an empty type, while a form without a type fails in Code.
  if (!w.Code(chunk.type.empty() && chunk.kind != ArcChunk::FORM && chunk.kind != ArcChunk::RIFF ? "    "
                                                                                                   : chunk.type))
    return false;
  w.Mark("chunk header", start, 12);

  if (chunk.kind == ArcChunk::CAT) {
    for (const ArcChunk& child : chunk.children)
      if (!EmitChunk(w, child)) return false;
  } else if (chunk.kind == ArcChunk::OTHER) {
    ArcBytes body = chunk.data.Render(true);
    w.out.insert(w.out.end(), body.begin(), body.end());
  } else {
    const uint32_t head = w.At();
    if (!w.Code(chunk.code.empty() ? chunk.type : chunk.code)) return false;
    w.Put(0, 4, big);
    w.Put(chunk.version, 4, big);
    w.Put(chunk.flags, 4, big);
    w.Put(0, 4, big);  // data size, filled in below
    w.Mark("form head", head, 20);
    uint32_t dataSize = 0;
    if (chunk.table) {
      if (!EmitTable(w, chunk, big, &dataSize)) return false;
    } else {
      ArcBytes data = chunk.data.Render(big);
      w.out.insert(w.out.end(), data.begin(), data.end());
      dataSize = uint32_t(data.size());
    }
    // The data size is the fifth word of the form head, at byte 16.
    w.Patch(head + 16, dataSize, big);
  }
  if (w.out.size() > 0x7FFFFFFFu) return w.Fail("the archive would exceed 2 GB");
  // The size leaves out the id and itself but counts the type: an empty CAT is 12 bytes long and
  // stores 4.
  w.Patch(start + 4, w.At() - start - 8, big);
  return true;
}

bool ArcBuild(const ArcChunk& top, ArcBytes* out, std::vector<ArcMark>* marks, std::string* error) {
  out->clear();
  if (marks) marks->clear();
  Writer writer{*out, marks, error};
  if (EmitChunk(writer, top)) return true;
  // A failure can come after part of the tree is written, so the output is emptied.
  out->clear();
  return false;
}
