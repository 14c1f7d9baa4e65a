// The character file writers.
#include "ChrWriter.h"

#include "ProWriter.h"
#include "R0CHR_NameScrambler.h"

#include <cstring>

// Turns character data held in memory into file bytes, each writer filling its own PwBytes and
// handing back the finished vector. An archive is a 21-byte header, then for each entry a row
// holding the scrambled name and the size, with that entry's data straight behind it, so entries
// can only be found by walking from the first. The two motion formats share one routine whose flag
// picks the name width and the extra key fields. Weights and matrices are plain dumps behind their
// counts.
std::vector<uint8_t> CwWriteArchive(const std::vector<CwEntry>& entries, uint8_t version, uint32_t seed,
                                    const std::string& text) {
  PwBytes out;
  out.U8(version);
  out.U8(0);
  out.U32(seed);
  char header[15] = {};
  memcpy(header, text.data(), text.size() < 15 ? text.size() : 15);
  out.Raw(header, 15);
  // A row is this field plus one length byte and four size bytes: 121 + 5 = 126, or 14 + 5 = 19.
  const size_t field = version == 4 ? 121 : 14;
  for (const CwEntry& e : entries) {
    std::vector<uint8_t> name(field, 0);
    R0CHR_NameScrambler g{seed, seed};
    const size_t n = e.name.size() < field ? e.name.size() : field;
    // The sum wraps at 256. Only the n name bytes are scrambled; the padding stays zero, and the
    // length byte tells a reader where to stop.
    for (size_t i = 0; i < n; ++i) name[i] = uint8_t(uint8_t(e.name[i]) + R0CHR_ScramblerNext(&g));
    out.U8(uint8_t(n));
    out.Raw(name.data(), field);
    const uint32_t size = uint32_t(e.data.size());
    // Low half first: a size of 0x12345 is stored as 0x2345, then 0x0001.
    out.U16(uint16_t(size & 0xFFFF));
    out.U16(uint16_t(size >> 16));
    out.Raw(e.data.data(), e.data.size());
  }
  return out.data;
}

static void WriteName(PwBytes& out, const std::string& name, size_t size) {
  std::vector<char> field(size, 0);
  // Copying at most size - 1 bytes keeps a terminating zero: a 25-byte field holds 24 characters.
  memcpy(field.data(), name.data(), name.size() < size - 1 ? name.size() : size - 1);
  out.Raw(field.data(), size);
}

static std::vector<uint8_t> WriteMotions(const std::vector<CwMotion>& motions, bool anm) {
  PwBytes out;
  out.Raw(anm ? "ANM" : "ANB", 3);
  out.U32(uint32_t(motions.size()));
  for (const CwMotion& m : motions) {
    WriteName(out, m.name, anm ? 25 : 64);
    out.U32(uint32_t(m.tracks.size()));
    out.S32(m.lastKeyTime);
    for (const CwTrack& t : m.tracks) {
      out.U32(uint32_t(t.rotations.size()));
      for (const CwRotationKey& k : t.rotations) {
        out.S32(k.time);
        if (anm) {
          out.U16(k.flags);
          // With the flags, these zeros make an ANM rotation key 42 bytes long against 20 in ANB.
          for (int i = 0; i < 5; ++i) out.U32(0);
        }
        for (float f : k.q) out.F32(f);
      }
      for (const auto* keys : {&t.positions, &t.scales}) {
        out.U32(uint32_t(keys->size()));
        for (const CwVectorKey& k : *keys) {
          out.S32(k.time);
          if (anm) {
            out.U16(k.flags);
            for (int i = 0; i < 5; ++i) out.U32(0);
          }
          for (float f : k.v) out.F32(f);
        }
      }
      if (!anm) out.U32(t.linearFlags);
    }
  }
  return out.data;
}

std::vector<uint8_t> CwWriteANM(const std::vector<CwMotion>& motions) { return WriteMotions(motions, true); }
std::vector<uint8_t> CwWriteANB(const std::vector<CwMotion>& motions) { return WriteMotions(motions, false); }

std::vector<uint8_t> CwWriteWeights(const CwWeights& weights) {
  PwBytes out;
  out.U32(uint32_t(weights.size()));
  for (const auto& segment : weights) {
    out.U32(uint32_t(segment.size()));
    for (const auto& vertex : segment) {
      out.U32(uint32_t(vertex.size()));
      for (const CwInfluence& i : vertex) out.U32(i.bone), out.F32(i.x), out.F32(i.y), out.F32(i.z), out.F32(i.weight);
    }
  }
  return out.data;
}

std::vector<uint8_t> CwWriteMatrices(const std::vector<std::vector<float>>& matrices, bool negativeCount) {
  PwBytes out;
  const int32_t count = int32_t(matrices.size());
  // Three matrices are stored as 3 or -3; the matrices themselves are written the same way.
  out.S32(negativeCount ? -count : count);
  for (const auto& m : matrices)
    for (int i = 0; i < 16; ++i) out.F32(i < int(m.size()) ? m[i] : 0.0f);
  return out.data;
}

CwMotion CwWalkMotion() {
  CwMotion walk;
  walk.name = "walk";
  walk.lastKeyTime = 30;
  walk.tracks.resize(3);
  walk.tracks[1].rotations.resize(4);
  walk.tracks[1].positions.resize(2);
  walk.tracks[1].scales.resize(1);
  walk.tracks[1].linearFlags = 0x5;
  return walk;
}
