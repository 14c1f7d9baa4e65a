// Sweep rows of the 3D library's readers: image files (TGA, BMP, PNG, JPEG),
// PRO model files (alone, and through the model cache that shares them by
// name), and character archives with the type and motion texts,
// meshes, skeletons, motions, weights and matrices they hold. The library
// runs on the engine's heaps, as the engine installs it, without a device.
#include "SweepDriver.h"

#include "ChrWriter.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Image.h"
#include "PR_Memory.h"
#include "PR_ModelCache.h"
#include "PR_Object.h"
#include "PR_ReadPRO.h"
#include "ProDescription.h"
#include "ProWriter.h"
#include "R0CHR_Archive.h"
#include "R0CHR_CharacterType.h"
#include "R0Material.h"
#include "R0MemFile.h"
#include "R0Memory.h"
#include "SqImageFixtures.h"

namespace {

// Static storage, because g_R0MaterialTable goes on pointing at these after InstallLibrary
// returns. Their name keys run from 0x1000 to 0x1007.
R0Material g_materials[8];

// Called once, before any row is added. The memory functions go in first and the heap is chosen
// before the character types and the model cache are set up, so that nothing is allocated ahead of
// the heaps it belongs to.
void InstallLibrary() {
  PR_SetMemoryFunctions(R0MemoryAlloc, R0MemoryFree);
  PR_SetContextCallbacks(R0MemoryGetHeapIDCallback, R0MemorySetHeapIDCallback);
  // The handlers drop what they are given: malformed inputs are the normal case in a sweep, and
  // the outcome is judged by what the readers return.
  PR_SetErrorHandler([](int) {});
  PR_SetFatalHandler([](const char*, const char*) {});
  PR_SetMessageBoxHook([](int, const char*, const char*) { return 0; });
  for (int i = 0; i < 8; ++i) g_materials[i].nameKey = 0x1000u + uint32_t(i);
  g_R0MaterialTable = g_materials;
  g_R0MaterialCount = 8;
  R0MemFileResetHandlerTable();
  R0CHR_RegisterArchiveHandler();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  R0CHR_InitializeCharacterTypes(16);
  PR_InitializeModelCache(4);
}

// Rows are packed without padding, and x counts bytes, not pixels. Values wrap at 256: byte 3 of
// row 2 is 48 + 80 = 128, byte 23 of row 0 is 368 - 256 = 112.
Bytes Gradient(int width, int height, int channels) {
  Bytes rows;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * channels; ++x) rows.push_back(uint8_t(x * 16 + y * 40));
  return rows;
}

void TgaSeeds(std::vector<SweepBytes>* out) {
  for (int depth : {24, 32}) {
    Bytes raw = TgaHeader(2, 5, 3, depth, depth == 32 ? 0x28 : 0);
    Bytes pixels = Gradient(5, 3, depth / 8);
    raw.insert(raw.end(), pixels.begin(), pixels.end());
    out->push_back(raw);
  }
  // Run-length: a run of four, then a literal of two, per row.
  Bytes rle = TgaHeader(10, 6, 2, 24, 0);
  // 0x83 has the top bit set for a run and 3 in the low bits, one less than its count; 0x01
  // announces 1 + 1 literal pixels, six bytes. 4 + 2 fills the width of 6, so no packet crosses a
  // row.
  for (int row = 0; row < 2; ++row) Append(rle, {0x83, 1, 2, 3, 0x01, 9, 8, 7, 6, 5, 4});
  out->push_back(rle);
}

void BmpSeeds(std::vector<SweepBytes>* out) {
  for (int bits : {24, 32}) {
    Bytes bmp = BmpHeader(5, 3, bits);
    // BMP rows are padded to a multiple of four bytes: 15 bytes become 16 at 24 bits, while 20
    // stay 20 at 32 bits.
    int stride = (5 * bits / 8 + 3) & ~3;
    for (int i = 0; i < stride * 3; ++i) bmp.push_back(uint8_t(i * 7));
    out->push_back(bmp);
  }
}

void PngSeeds(std::vector<SweepBytes>* out) {
  out->push_back(WritePng({6, 4, PNG_COLOR_TYPE_RGB_ALPHA, 8, Gradient(6, 4, 4)}));
  out->push_back(WritePng({7, 3, PNG_COLOR_TYPE_RGB, 8, Gradient(7, 3, 3), {}, {}, true}));
  // All 16 pixels are index 1, the second of two palette entries. The alpha list has one value, so
  // the entry in use lies beyond its end.
  PngSpec palette{4, 4, PNG_COLOR_TYPE_PALETTE, 8, Bytes(16, 1)};
  palette.palette = {255, 0, 0, 0, 255, 0};
  palette.alpha = {128};
  out->push_back(WritePng(palette));
}

// 8 x 8 fills one JPEG block exactly; 17 x 5 is a multiple of 8 in neither direction, so the
// reader must crop partly used blocks.
void JpegSeeds(std::vector<SweepBytes>* out) {
  out->push_back(WriteJpeg(8, 8, 3, {200, 100, 50}));
  out->push_back(WriteJpeg(17, 5, 1, {90}));
}

// Returns pixels the caller frees with PR_MemFree, or null when the file is refused.
typedef uint8_t* (*ImageReader)(R0MemFile* file, int* width, int* height);

// The common body of the four image rows. The file is closed before the pixels are read, so a
// reader may not return memory that belongs to the file.
SweepResult RunImage(uint8_t* data, uint32_t size, ImageReader read) {
  R0MemFile* file = R0MemFileOpenMemory(data, int32_t(size));
  if (!file) return SweepFailed("no memory file");
  int width = 0, height = 0;
  uint8_t* pixels = read(file, &width, &height);
  R0MemFileClose(file);
  if (!pixels) return SweepRefused();
  // What the texture loader does next: every pixel is read.
  uint32_t sum = 0;
  // Four bytes a pixel whatever the file's depth. A buffer shorter than the reported width and
  // height would be overrun here, which is the mismatch this loop is meant to bring out.
  for (int i = 0; i < width * height * 4; ++i) sum += pixels[i];
  PR_MemFree(pixels);
  // The result depends on the sum so that the compiler cannot drop the loop above as dead code.
  return sum == 0xFFFFFFFFu ? SweepFailed("") : SweepAccepted();
}

SweepResult RunTga(uint8_t* data, uint32_t size) { return RunImage(data, size, PR_ReadTGA); }
SweepResult RunBmp(uint8_t* data, uint32_t size) { return RunImage(data, size, PR_ReadBMP32); }
SweepResult RunPng(uint8_t* data, uint32_t size) { return RunImage(data, size, PR_ReadPNG); }
SweepResult RunJpeg(uint8_t* data, uint32_t size) { return RunImage(data, size, PR_ReadJPEG); }


void ProSeeds(std::vector<SweepBytes>* out) {
  out->push_back(PwWriteModel(PwTriangleModel("tri")));
  PwModel buffered = PwTriangleModel("buffered");
  // The buffers are added before the segment is copied, so both segments carry them. Pushing a
  // vector's own element is allowed even when the push reallocates.
  PwAddLayout2Buffers(&buffered.segments[0]);
  buffered.segments.push_back(buffered.segments[0]);
  buffered.segments[1].name = "second";
  out->push_back(PwWriteModel(buffered));
}

// Loads straight from memory, without the cache, so the model is freed directly instead of being
// released by reference.
SweepResult RunPro(uint8_t* data, uint32_t size) {
  R0MemFile* file = R0MemFileOpenMemory(data, int32_t(size));
  PR_Object* model = LoadPRO(file);
  R0MemFileClose(file);
  if (!model) return SweepRefused();
  PR_FreeObject(model);
  return SweepAccepted();
}

// A model file through the cache: read once, shared by its name on the
// second load, freed with its last reference.
SweepResult RunCachedModel(uint8_t* data, uint32_t size) {
  // The cached loader takes a path, hence the scratch file. Each input uses this same name, so a
  // model left in the cache could answer the next load in place of the new bytes.
  std::string path = SweepWriteScratch("sweep.pro", data, size);
  PR_Object* model = PR_LoadPROFile(path.c_str());
  if (!model) return SweepRefused();
  PR_Object* again = PR_LoadPROFile(path.c_str());
  if (again != model) return SweepFailed("a second load of one name gave another model");
  int slot = PR_GetModelCacheIndex(model);
  // Two loads make two references: the model must have a slot, and neither reference may yet be
  // the last.
  if (slot < 0 || PR_IsLastModelReference(slot)) return SweepFailed("the cache does not count the second load");
  // A release returns the references left, 1 and then 0. The || keeps the two calls in that order.
  if (PR_ReleasePRO(again) != 1 || PR_ReleasePRO(model) != 0) return SweepFailed("the last release did not free the model");
  return SweepAccepted();
}

// The bytes leave out the string's terminating zero.
std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The file names inside each hero.SCR must match the entries beside it, or the seed no longer
// reaches the readers of those entries. The first archive goes through ANB motion, weights, motion
// text and matrices; the second is a small one with ANM motion.
void CharacterSeeds(std::vector<SweepBytes>* out) {
  // One influence for each of the triangle's three corners. The third names bone 2, the highest
  // index in the three-bone model stored as b.pro.
  CwWeights weights(1, std::vector<std::vector<CwInfluence>>(3, std::vector<CwInfluence>(1)));
  weights[0][2][0].bone = 2;
  const std::string motions =
      "NUM_MOTIONS 2\nMOTION 0\nMOTION_NAME walk\nMOTION_FRAMES 0 30\nNUM_EVENTS 2\nEVENT_NUMBER 0\n"
      "EVENT_TYPE TRAIL_COLOR\nEVENT_COLOR 1 2 3\nEVENT_NUMBER 1\nEVENT_TYPE EMITTER\nEMITTER_BONE  hand\n"
      "MOTION 1\nMOTION_NAME run\nBLOCK_FRAME 4\n";
  out->push_back(CwWriteArchive({
      {"hero.SCR", Text("NUM_LAYERS 1\nMESH_LAYER 0\nLAYER_ACTIVE 1\nANIMATION_TYPE ANB\nMESH_FILE m.pro\n"
                        "BONES_FILE b.pro\nANIM_FILE a.anb\nWEIGHT_FILE w.wgt\nMOT_FILE hero.mot\nBBOXLAYER 0\n"
                        "BBOXSEG 0\nBBOXMIN -1 -2 -3\nBBOXMAX 1 2 3\nMAX_HEALTH 40\nSCALE 2 2 2")},
      {"hero.mot", Text(motions)},
      {"m.pro", PwWriteModel(PwTriangleModel("m"))},
      {"b.pro", PwWriteModel(PwBonesModel(3))},
      {"a.anb", CwWriteANB({CwWalkMotion()})},
      {"w.wgt", CwWriteWeights(weights)},
      {"matrices.dat", CwWriteMatrices({std::vector<float>(16, 1.0f), std::vector<float>(16, 2.0f)}, true)},
  }));
  // Here ANIMATION_TYPE follows ANIM_FILE, while the first archive has it before, so the seeds
  // cover both orders.
  out->push_back(CwWriteArchive(
      {
          {"hero.SCR", Text("NUM_LAYERS 1\nMESH_FILE m.pro\nBONES_FILE b.pro\nANIM_FILE a.anm\nANIMATION_TYPE ANM\n")},
          {"m.pro", PwWriteModel(PwTriangleModel("m"))},
          {"b.pro", PwWriteModel(PwBonesModel(2))},
          {"a.anm", CwWriteANM({CwWalkMotion()})},
      },
      3));
}

// An accepted type is released at once, so that types do not pile up in the table from one input
// to the next.
SweepResult RunCharacter(uint8_t* data, uint32_t size) {
  int index = R0CHR_LoadCharacterTypeFromMemory("hero.chr", data, int32_t(size));
  if (index < 0) return SweepRefused();
  R0CHR_ReleaseCharacterType(index);
  return SweepAccepted();
}

}  // namespace

// The library is installed here, since every run function below relies on its heaps, handlers and
// tables.
void SweepAddRenderFormats(std::vector<SweepFormat>* rows) {
  InstallLibrary();
  rows->push_back({"tga-image", TgaSeeds, RunTga, false});
  rows->push_back({"bmp-image", BmpSeeds, RunBmp, false});
  rows->push_back({"png-image", PngSeeds, RunPng, false});
  rows->push_back({"jpeg-image", JpegSeeds, RunJpeg, false});
  rows->push_back({"pro-model", ProSeeds, RunPro, false});
  rows->push_back({"model-cache", ProSeeds, RunCachedModel, false, false, 0, true});
  rows->push_back({"character-archive", CharacterSeeds, RunCharacter, false});
}
