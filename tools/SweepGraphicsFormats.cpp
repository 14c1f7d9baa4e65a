// Sweep rows of the graphics readers: material
// blocks and material library files, draw-object resources (their check and
// preparation), texture blocks (checked, then loaded into the texture
// table on the sweep's device), texture and UV track blobs and track sets,
// and font resources (made into a GDI font).
#include "SweepDriver.h"

#include "DrawObjectWriter.h"
#include "ProWriter.h"
#include "R0AnimTrack.h"
#include "R0D3DRawTexture.h"
#include "R0GrFont.h"
#include "R0GrObject.h"
#include "R0Loc.h"
#include "R0MaterialBlock.h"
#include "R0Memory.h"
#include "R0String.h"
#include "RsBlob.h"

#include <cstring>

namespace {

void Put32(SweepBytes& bytes, size_t at, uint32_t value) { memcpy(&bytes[at], &value, 4); }

std::vector<DwMaterial> SampleMaterials() {
  return {{"RED", 0x5001, {255, 0, 0, 255}, 1}, {"GREEN", 0x5002, {0, 255, 0, 128}, 1}, {"WOOD", 0x5003, {9, 9, 9, 9}, 4}};
}

void MaterialBlockSeeds(std::vector<SweepBytes>* out) {
  out->push_back(DwWriteMaterialBlock(SampleMaterials()));
  out->push_back(DwWriteMaterialBlock({SampleMaterials()[1]}));
}

// What the program reads of a block it holds: every row's colour.
void ReadColours(const void* block) {
  float rgba[4];
  for (int n = 0; R0MaterialBlockGetColor(block, n, rgba) == 0; ++n) {
  }
}

SweepResult RunMaterialBlock(uint8_t* data, uint32_t size) {
  if (size < sizeof(RsBlobHeader) || data[0] != RS_BLOB_MATERIAL_BLOCK || RsResourcePrepare(data, size) != 0)
    return SweepRefused();
  ReadColours(data);
  return SweepAccepted();
}

// A library file: the block's size, then the block.
void MaterialLibrarySeeds(std::vector<SweepBytes>* out) {
  for (const std::vector<DwMaterial>& materials : {SampleMaterials(), std::vector<DwMaterial>{}}) {
    SweepBytes block = DwWriteMaterialBlock(materials);
    SweepBytes file(4, 0);
    Put32(file, 0, uint32_t(block.size()));
    file.insert(file.end(), block.begin(), block.end());
    out->push_back(file);
  }
}

SweepResult RunMaterialLibrary(uint8_t* data, uint32_t size) {
  std::string path = SweepWriteScratch("sweep.mtl", data, size);
  R0String name;
  R0StringViewCString(&name, path.c_str());
  void* block = R0MaterialReadLibrary(R0_LOC_NATIVEPATH_ID, &name);
  if (!block) return SweepRefused();
  ReadColours(block);
  R0MemoryFree(block);
  return SweepAccepted();
}

// Texture records as the writer lays them out from a device's levels: the
// record head, then each level's raw header and rows.
SweepBytes TextureRecord(uint32_t key, uint16_t width, uint16_t height, uint8_t levels) {
  SweepBytes record(sizeof(R0TextureRecord), 0);
  R0TextureRecord head = {};
  head.key = key;
  head.pixelFormat = 21;  // 32-bit with alpha
  head.bytesPerPixel = 4;
  head.levelCount = levels;
  for (uint8_t level = 0; level < levels; ++level) {
    uint16_t w = uint16_t(width >> level ? width >> level : 1), h = uint16_t(height >> level ? height >> level : 1);
    R0RawTextureHeader raw = {w, h, uint16_t(w * 4), 4, uint32_t(w * 4 * h), 21};
    head.levelOffsets[level] = uint32_t(record.size());
    head.levelSizes[level] = uint32_t(sizeof raw + raw.levelSize);
    const uint8_t* rawBytes = reinterpret_cast<const uint8_t*>(&raw);
    record.insert(record.end(), rawBytes, rawBytes + sizeof raw);
    for (uint32_t i = 0; i < raw.levelSize; ++i) record.push_back(uint8_t(i * 13 + level));
  }
  memcpy(record.data(), &head, sizeof head);
  return record;
}

// A block: the first item's offset at 8, each item the next one's offset
// (0 ends) and a record.
SweepBytes TextureBlock(const std::vector<SweepBytes>& records) {
  SweepBytes block(12, 0);
  block[0] = RS_BLOB_TEXTURE_BLOCK;
  size_t link = 8;
  for (const SweepBytes& record : records) {
    Put32(block, link, uint32_t(block.size()));
    link = block.size();
    block.resize(block.size() + 4, 0);
    block.insert(block.end(), record.begin(), record.end());
  }
  Put32(block, 4, uint32_t(block.size() - 8));
  return block;
}

void TextureBlockSeeds(std::vector<SweepBytes>* out) {
  out->push_back(TextureBlock({TextureRecord(0xA1, 4, 2, 2), TextureRecord(0xB2, 2, 2, 1)}));
  out->push_back(TextureBlock({TextureRecord(0xC3, 3, 1, 1)}));
}

// A prepared block then loads into the texture table, as a level loads it.
SweepResult RunTextureBlock(uint8_t* data, uint32_t size) {
  if (size < sizeof(RsBlobHeader) || data[0] != RS_BLOB_TEXTURE_BLOCK || RsResourcePrepare(data, size) != 0)
    return SweepRefused();
  return SweepRunTexturesOnDevice(data);
}

void DrawObjectSeeds(std::vector<SweepBytes>* out) {
  DwModel model;
  model.pro = PwWriteModel(PwTriangleModel("near"));
  model.levels.push_back({100, PwWriteModel(PwTriangleModel("far"))});
  model.blocks.materials = SampleMaterials();
  model.blocks.textureBlock = TextureBlock({TextureRecord(0xA1, 2, 2, 1)});
  out->push_back(DwWriteModel(model));
  DwModel bare;
  bare.pro = PwWriteModel(PwTriangleModel("bare"));
  out->push_back(DwWriteModel(bare));
  DwSprite sprite;
  sprite.texture = 3;
  sprite.textureKey = 0x11223344;
  sprite.params[0] = 5;
  sprite.blocks.materials = {SampleMaterials()[0]};
  out->push_back(DwWriteSprite(sprite));
}

// A prepared draw object's blocks, as the object reads them when it is made.
SweepResult RunDrawObject(uint8_t* data, uint32_t size) {
  if (size < sizeof(R0GrObjectBlobHead) || data[0] != RS_BLOB_DRAW_OBJECT || RsResourcePrepare(data, size) != 0)
    return SweepRefused();
  R0GrObjectBlobHead head;
  memcpy(&head, data, sizeof head);
  if (head.materialBlock) ReadColours(data + head.materialBlock);
  return SweepAccepted();
}

// Tracks of the three kinds, and a set of them.
void* TextureTrack() {
  auto* track = static_cast<R0AnimTextureTrack*>(R0AnimTrackCreate(R0TRACK_TEXTURE));
  R0AnimSetTextureFrameCount(track, 3);
  for (int32_t i = 0; i < 3; ++i) {
    track->frames[i].key = 0xA0u + uint32_t(i);
    track->frames[i].time = uint32_t(i * 10);
  }
  R0AnimSetTextureLength(track, 30);
  R0AnimSetTextureRate(track, 33);
  R0AnimSetTextureLoop(track, true);
  return track;
}

void* ScrollTrack() {
  auto* track = static_cast<R0AnimUVScrollTrack*>(R0AnimTrackCreate(R0TRACK_UV_SCROLL));
  R0AnimSetUVScroll(track, 0.01f, 0.02f, 0, 0.5f, 0.1f, 0.5f, 0.5f, 60);
  return track;
}

void* KeyedTrack() {
  auto* track = static_cast<R0AnimKeyedUVTrack*>(R0AnimTrackCreate(R0TRACK_KEYED_UV));
  R0AnimSetKeyedUVCounts(track, 3, 2, 1);
  for (int32_t i = 0; i < 3; ++i) R0AnimSetKeyedUVOffsetKey(track, i, uint32_t(i * 20), 0.1f * float(i), 0.2f);
  R0AnimSetKeyedUVTurnKey(track, 0, 0, 0);
  R0AnimSetKeyedUVTurnKey(track, 1, 40, 1.5f);
  R0AnimSetKeyedUVThirdKey(track, 0, 5, 1, 2);
  R0AnimSetKeyedUVRate(track, 16);
  R0AnimSetKeyedUVCentre(track, 0.5f, 0.5f);
  R0AnimSetKeyedUVMode(track, 1);
  R0AnimSetKeyedUVLoop(track, true);
  return track;
}

void TrackSeeds(std::vector<SweepBytes>* out) {
  const struct {
    int32_t type;
    void* (*make)();
  } tracks[] = {{R0TRACK_TEXTURE, TextureTrack}, {R0TRACK_UV_SCROLL, ScrollTrack}, {R0TRACK_KEYED_UV, KeyedTrack}};
  for (const auto& t : tracks) {
    void* track = t.make();
    SweepBytes blob(R0AnimTrackWriteBlob(t.type, track, nullptr, 0), 0);
    R0AnimTrackWriteBlob(t.type, track, blob.data(), uint32_t(blob.size()));
    R0AnimTrackFree(t.type, track);
    out->push_back(blob);
  }
}

void TrackSetSeeds(std::vector<SweepBytes>* out) {
  R0AnimTrackSet* set = R0AnimTrackSetCreate();
  R0AnimTrackSetSetCount(set, 3);
  R0AnimTrackSetSetTrack(set, 0, R0TRACK_TEXTURE, TextureTrack(), "RED");
  R0AnimTrackSetSetTrack(set, 1, R0TRACK_KEYED_UV, KeyedTrack(), "GREEN");
  R0AnimTrackSetSetTrack(set, 2, R0TRACK_UV_SCROLL, ScrollTrack(), "RED");
  SweepBytes blob(R0AnimGetTrackSetFlatSize(set), 0);
  R0AnimFlattenTrackSet(set, blob.data(), uint32_t(blob.size()));
  R0AnimTrackSetFree(set);
  out->push_back(blob);
}

// What playing reads of a track: its length and, for keyed tracks, the
// interpolated keys along it.
void PlayTrack(int32_t type, const void* track) {
  uint32_t length = R0AnimTrackGetLength(type, track);
  if (type == R0TRACK_TEXTURE) {
    const auto* texture = static_cast<const R0AnimTextureTrack*>(track);
    uint32_t sum = 0;
    for (int32_t i = 0; i < texture->frameCount; ++i) sum += texture->frames[i].key + texture->frames[i].time;
    (void)sum;
  }
  if (type == R0TRACK_KEYED_UV) {
    const auto* keyed = static_cast<const R0AnimKeyedUVTrack*>(track);
    float uv[2], angle;
    for (float t : {0.0f, 7.5f, float(length), float(length) + 9}) {
      R0AnimInterpolateUV(keyed->offsets, keyed->offsetCount, t, R0AnimGetKeyedUVMode(keyed), uv);
      R0AnimInterpolateAngle(keyed->turns, keyed->turnCount, t, R0AnimGetKeyedUVMode(keyed), &angle);
    }
  }
}

// Track blobs reach their loader from an archive table or a blob file,
// both of which check the header first (a blob stored as prepared would be
// taken for one holding addresses).
SweepResult RunTrack(uint8_t* data, uint32_t size) {
  int32_t type = 0;
  void* track = RsResourceCheck(data, size) == 0 ? R0AnimTrackLoad(data, size, 0, &type) : nullptr;
  if (!track) return SweepRefused();
  PlayTrack(type, track);
  // The owned copy an object takes to keep its own values.
  void* copy = R0AnimTrackCopy(type, track);
  if (copy) PlayTrack(type, copy);
  R0AnimTrackFree(type, copy);
  return SweepAccepted();
}

SweepResult RunTrackSet(uint8_t* data, uint32_t size) {
  R0AnimTrackSet* set = RsResourceCheck(data, size) == 0 ? R0AnimLoadTrackSet(data, size, 0) : nullptr;
  if (!set) return SweepRefused();
  R0AnimTrackSet* copy = R0AnimTrackSetCopy(set);
  for (R0AnimTrackSet* each : {set, copy}) {
    if (!each) continue;
    R0AnimGetTrackSetLength(each);
    for (int32_t i = 0; i < R0AnimGetTrackCount(each); ++i) {
      R0AnimGetTrackLength(each, i);
      R0AnimGetTrackRate(each, i);
      R0AnimIsTrackSetTrackLooping(each, i);
      if (each->rows[i].track) PlayTrack(each->rows[i].type, each->rows[i].track);
    }
  }
  R0AnimTrackSetFree(copy);
  return SweepAccepted();
}

// A font resource as stored: the face name's string record over its 256-byte
// buffer (its address from the writer's run), then the character set.
SweepBytes FontBlob(const char* face, uint32_t encoding, uint8_t charset) {
  SweepBytes blob(8 + R0_FONT_RESOURCE_BYTES, 0);
  RsBlobHeader header = {RS_BLOB_FONT, 0, 0, 0, R0_FONT_RESOURCE_BYTES};
  memcpy(blob.data(), &header, sizeof header);
  uint32_t length = 0;
  uint8_t* text = blob.data() + 8 + sizeof(R0String);
  for (const char* c = face; *c; ++c) {
    text[length++] = uint8_t(*c);
    if (encoding == R0_STRING_UTF16) text[length++] = 0;
  }
  R0String record = {R0_STRING_FIXED256, encoding, 0, length, 256, reinterpret_cast<uint8_t*>(0x1234)};
  memcpy(blob.data() + 8, &record, sizeof record);
  blob[8 + R0_FONT_RESOURCE_NAME_BYTES] = charset;
  return blob;
}

void FontSeeds(std::vector<SweepBytes>* out) {
  out->push_back(FontBlob("Arial", R0_STRING_ANSI, ANSI_CHARSET));
  out->push_back(FontBlob("Tahoma", R0_STRING_UTF16, DEFAULT_CHARSET));
}

SweepResult RunFont(uint8_t* data, uint32_t size) {
  if (size < sizeof(RsBlobHeader) || data[0] != RS_BLOB_FONT || RsResourcePrepare(data, size) != 0)
    return SweepRefused();
  R0GrFont* font = R0GrCreateFontFromResource(data, 0, 16, 1);
  if (!font) return SweepAccepted();  // a face GDI cannot make: the caller goes on with the default font
  R0GrSetDefaultFont(font);
  R0GrDestroyFont(font);
  if (R0GrGetDefaultFont()) return SweepFailed("the default font outlived its font");
  return SweepAccepted();
}

}  // namespace

void SweepAddGraphicsFormats(std::vector<SweepFormat>* rows) {
  rows->push_back({"material-block", MaterialBlockSeeds, RunMaterialBlock, true, false, 0, false, true});
  rows->push_back({"material-library", MaterialLibrarySeeds, RunMaterialLibrary, false, false, 0, true});
  SweepFormat textureBlock = {"texture-block", TextureBlockSeeds, RunTextureBlock, true, false, 0, false, true};
  textureBlock.prepare = SweepStartDevice;
  rows->push_back(textureBlock);
  rows->push_back({"draw-object", DrawObjectSeeds, RunDrawObject, true, false, 0, false, true});
  rows->push_back({"anim-track", TrackSeeds, RunTrack, true, false, 0, false, true});
  rows->push_back({"anim-track-set", TrackSetSeeds, RunTrackSet, true, false, 0, false, true});
  rows->push_back({"font-resource", FontSeeds, RunFont, true, false, 0, false, true});
}
