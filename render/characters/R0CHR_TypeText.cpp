// The keyword texts of character types: the type text (layers, files,
// boxes, scale) and the motion keyword text (motions and their events).
// Each line's first word picks the keyword; arguments are read with
// width-limited formats, and one that cannot be read leaves its field as it
// was. Every line is interpreted, the last one too.
#include "R0CHR_CharacterType.h"

#include "PR_Error.h"
#include "PR_Memory.h"
#include "R0MemFile.h"

#include <cstdio>
#include <cstring>

// Reads keyword text line by line into a character type or a motion block. ForEachLine hands the
// upper-cased first word and the untouched line to InterpretType or InterpretMotion, which match
// the word and scan the arguments into fields. Lines that select a layer, box, motion or event
// move a cursor in TypeParse or MotionParse, and later lines write through it, so the order of
// lines matters. The cursors last for one parse; the arrays made on the way belong to the type or
// the block.
enum { kLineRoom = 80 };  // 79 characters and the terminator

template <typename Interpret> static void ForEachLine(const char* fileName, Interpret interpret) {
  R0MemFile* file = R0MemFileOpen(fileName);
  if (!file) return;
  char line[kLineRoom];
  while (R0MemFileTell(file) < R0MemFileGetSize(file)) {
    R0MemFileGetLine(line, kLineRoom, file);
    char word[kLineRoom] = {};
    // A blank line has no first word and is skipped.
    if (sscanf(line, "%79s", word) != 1) continue;
    // Only the keyword is upper-cased. Argument words such as ANM or SOUND are compared as written
    // and must be in capitals.
    R0CStrCopyUpper(word, word, kLineRoom - 1);
    interpret(word, line);
  }
  R0MemFileClose(file);
}

// Type text --------------------------------------------------------------

struct TypeParse {
  R0CHR_CharacterType* type;
  // Cursors keep the number the text gave and are range-checked at each use. After MESH_LAYER 5 in
  // a type with 3 layers, Layer() is null and layer keywords are skipped until a valid MESH_LAYER
  // comes.
  int layer = 0;
  int boxLayer = 0, boxSegment = 0;

  R0CHR_Layer* Layer() const {
    return layer >= 0 && layer < type->layerCount && type->layers ? &type->layers[layer] : nullptr;
  }
  R0CHR_SegmentBox* Box() const {
    if (!type->layers || boxLayer < 0 || boxLayer >= type->layerCount) return nullptr;
    if (boxSegment < 0 || boxSegment >= R0CHR_BOXES) return nullptr;
    return &type->layers[boxLayer].boxes[boxSegment];
  }
};

static void SetLayerCount(R0CHR_CharacterType* type, int count) {
  if (count < 0 || count > R0CHR_MAX_LAYERS) return;
  // Made before the old array is freed, so a failed allocation leaves the type as it was. Count 0
  // drops the layers.
  R0CHR_Layer* layers = count ? static_cast<R0CHR_Layer*>(PR_MemAllocZeroed(uint32_t(count) * sizeof(R0CHR_Layer))) : nullptr;
  if (count && !layers) return;
  PR_MemFree(type->layers);  // a second count replaces the first; nothing hangs from it yet
  type->layers = layers;
  type->layerCount = count;
}

// The name ends at the first blank. The field needs 64 bytes, terminator included.
static void ReadFileName(const char* line, char* field) { sscanf(line, "%*s %63s", field); }

static void InterpretType(TypeParse& p, const char* word, const char* line) {
  R0CHR_CharacterType* type = p.type;
  // Looked up afresh for each line, since NUM_LAYERS may replace the array.
  R0CHR_Layer* layer = p.Layer();
  int n;
  if (!strcmp(word, "MAX_HEALTH")) sscanf(line, "%*s %f", &type->modelParams[1]);
  else if (!strcmp(word, "OMIT_NORMALS")) type->flags |= R0CHR_OMIT_NORMALS;
  else if (!strcmp(word, "HARDWARE_SKINNING")) type->flags |= R0CHR_HARDWARE_SKINNING;
  else if (!strcmp(word, "SHARE_ANIMATIONS")) {
    type->flags |= R0CHR_SHARE_ANIMATIONS;
    sscanf(line, "%*s %130s", type->sharedSource);
  } else if (!strcmp(word, "SCALE")) sscanf(line, "%*s %f %f %f", &type->scale[0], &type->scale[1], &type->scale[2]);
  else if (!strcmp(word, "ROTATION"))
    sscanf(line, "%*s %f %f %f", &type->rotation[0], &type->rotation[1], &type->rotation[2]);
  else if (!strcmp(word, "NUM_LAYERS")) {
    // %i takes the base from the prefix, here and in the other integer arguments: 010 is read as
    // 8, 0x10 as 16.
    if (sscanf(line, "%*s %i", &n) == 1) SetLayerCount(type, n);
  } else if (!strcmp(word, "BBOXLAYER")) sscanf(line, "%*s %i", &p.boxLayer);
  else if (!strcmp(word, "BBOXSEG")) {
    // Selecting a segment already marks its box as used, even if no BBOXMIN or BBOXMAX follows.
    // BBOXLAYER has to come first, or the mark lands on the layer selected before.
    if (sscanf(line, "%*s %i", &p.boxSegment) == 1)
      if (R0CHR_SegmentBox* box = p.Box()) box->used = 1;
  } else if (!strcmp(word, "BBOXMIN")) {
    if (R0CHR_SegmentBox* box = p.Box()) sscanf(line, "%*s %f %f %f", &box->minX, &box->minY, &box->minZ);
  } else if (!strcmp(word, "BBOXMAX")) {
    if (R0CHR_SegmentBox* box = p.Box()) sscanf(line, "%*s %f %f %f", &box->maxX, &box->maxY, &box->maxZ);
  } else if (!strcmp(word, "MESH_LAYER")) sscanf(line, "%*s %i", &p.layer);
  else if (!layer) return;  // the keywords below work on the current layer
  else if (!strcmp(word, "LAYER_ACTIVE")) sscanf(line, "%*s %i", &layer->active);
  else if (!strcmp(word, "ANIMATION_TYPE")) {
    // The position in this table is the value stored, ANM 0 to ANB 3. An unknown word leaves the
    // kind unchanged.
    static const char* const kKinds[] = {"ANM", "ANS", "MRP", "ANB"};
    char kind[kLineRoom] = {};
    sscanf(line, "%*s %79s", kind);
    for (int k = 0; k < 4; ++k)
      if (!strcmp(kind, kKinds[k])) layer->animationKind = k;
  } else if (!strcmp(word, "MESH_LOCATION_OFFSET"))
    sscanf(line, "%*s %f %f %f", &layer->meshOffset[0], &layer->meshOffset[1], &layer->meshOffset[2]);
  else if (!strcmp(word, "MORPH_FILE")) ReadFileName(line, layer->morphFile);
  else if (!strcmp(word, "MESH_FILE")) ReadFileName(line, layer->meshFile);
  else if (!strcmp(word, "BONES_FILE")) ReadFileName(line, layer->bonesFile);
  else if (!strcmp(word, "ANIM_FILE")) ReadFileName(line, layer->animFile);
  else if (!strcmp(word, "WEIGHT_FILE")) ReadFileName(line, layer->weightFile);
  else if (!strcmp(word, "PART_FILE")) ReadFileName(line, layer->partFile);
  else if (!strcmp(word, "MOT_FILE")) ReadFileName(line, layer->motFile);
  // ATTACH_BONE and every other word: nothing.
}

void R0CHR_ParseTypeFile(R0CHR_CharacterType* type, const char* fileName) {
  // The type is not cleared first, so fields the text does not name keep their values.
  TypeParse p{type};
  ForEachLine(fileName, [&p](const char* word, const char* line) { InterpretType(p, word, line); });
}

// Motion keyword text ----------------------------------------------------

struct MotionParse {
  R0CHR_MotionBlock* block;
  int motion = 0;
  // MOTION does not reset this number, so a motion's event lines should start with their own
  // EVENT_NUMBER.
  int event = 0;

  R0CHR_MotionInfo* Motion() const {
    // Checked against the fixed array and not against NUM_MOTIONS, which sets only the block's
    // count.
    return motion >= 0 && motion < R0CHR_MAX_MOTIONS ? &block->motions[motion] : nullptr;
  }
  R0CHR_MotionEvent* Event() const {
    R0CHR_MotionInfo* m = Motion();
    return m && m->events && event >= 0 && event < m->eventCount ? &m->events[event] : nullptr;
  }
};

static void SetEventCount(R0CHR_MotionInfo* motion, int count) {
  if (count < 0 || count > R0CHR_MAX_EVENTS) return;
  // Count 0 hides an earlier array without freeing it: Event() tests against eventCount, and the
  // array goes with the block or with the next count.
  motion->eventCount = count;
  if (count == 0) return;
  R0CHR_MotionEvent* events = static_cast<R0CHR_MotionEvent*>(PR_MemAllocZeroed(uint32_t(count) * sizeof(R0CHR_MotionEvent)));
  PR_MemFree(motion->events);  // a second count replaces the first array
  motion->events = events;
  if (!events) motion->eventCount = 0;
}

static void SelectEvent(MotionParse& p, R0CHR_MotionInfo* motion, const char* line) {
  int n;
  // Without an event array the line is ignored, so NUM_EVENTS must come before EVENT_NUMBER. A
  // number out of range is reported and does not move the cursor.
  if (sscanf(line, "%*s %i", &n) != 1 || !motion->events) return;
  if (n < 0 || n >= motion->eventCount) {
    PR_FatalError("Too many events in character", motion->name);
    return;
  }
  p.event = n;
}

static void InterpretEvent(R0CHR_MotionEvent* e, const char* word, const char* line) {
  char text[kLineRoom] = {};
  if (!strcmp(word, "EVENT_FRAME")) sscanf(line, "%*s %i", &e->frame);
  else if (!strcmp(word, "EVENT_TYPE")) {
    // The kind is the position in this table, SOUND 0 to TRAIL 5. It does not gate the other
    // keywords, which write their fields whatever the kind. EVENT_HITDISTANCE must follow
    // EVENT_TYPE COLLISION, which sets the distance to 0.
    static const char* const kKinds[] = {"SOUND", "EMITTER", "COLLISION", "SPEED", "TRAIL_COLOR", "TRAIL"};
    sscanf(line, "%*s %79s", text);
    for (int k = 0; k < 6; ++k)
      if (!strcmp(text, kKinds[k])) e->kind = k;
    // A collision starts at hit distance 0, as a fresh table gives it.
    if (!strcmp(text, "COLLISION")) e->collision.hitDistance = 0.0f;
  } else if (!strcmp(word, "EVENT_HEIGHT")) {
    sscanf(line, "%*s %79s", text);
    if (!strcmp(text, "LOW")) e->collision.height = 1;
    else if (!strcmp(text, "MED")) e->collision.height = 2;
    else if (!strcmp(text, "HIGH")) e->collision.height = 3;
  } else if (!strcmp(word, "EVENT_DAMAGE")) sscanf(line, "%*s %f", &e->collision.damage);
  else if (!strcmp(word, "EVENT_HITDISTANCE")) sscanf(line, "%*s %f", &e->collision.hitDistance);
  else if (!strcmp(word, "EVENT_SPEED")) sscanf(line, "%*s %f %f %f", &e->speed[0], &e->speed[1], &e->speed[2]);
  else if (!strcmp(word, "EVENT_COLOR")) {
    // The first number goes to the low byte: 255 128 0 gives 255 + 32768 + 0 = 33023, or 0x80FF.
    // With fewer than three numbers the colour stays as it was.
    int c[3];
    if (sscanf(line, "%*s %i %i %i", &c[0], &c[1], &c[2]) == 3) e->trailColor = uint32_t(c[0] + c[1] * 256 + c[2] * 65536);
  } else if (!strcmp(word, "EVENT_TRAIL"))
    sscanf(line, "%*s %i %i %i %i %i", &e->trail[0], &e->trail[1], &e->trail[2], &e->trail[3], &e->trail[4]);
  else if (!strcmp(word, "SOUND_NAME")) {
    if (sscanf(line, "%*s %63s", e->sound.name) == 1) R0CStrCopyUpper(e->sound.name, e->sound.name, 63);
  } else if (!strcmp(word, "SOUND_DISTANCE")) sscanf(line, "%*s %f %f", &e->sound.distance[0], &e->sound.distance[1]);
  else if (!strcmp(word, "EMITTER_NUMBER")) {
    // EMITTER_OPPOSITE must come after this line, which clears its mark.
    if (sscanf(line, "%*s %i", &e->emitter.number) == 1) e->emitter.opposite = 0;
  } else if (!strcmp(word, "EMITTER_OPPOSITE")) e->emitter.opposite = 1;
  else if (!strcmp(word, "EMITTER_LOCATION"))
    sscanf(line, "%*s %f %f %f", &e->emitter.location[0], &e->emitter.location[1], &e->emitter.location[2]);
  else if (!strcmp(word, "EMITTER_VELOCITY"))
    sscanf(line, "%*s %f %f %f", &e->emitter.velocity[0], &e->emitter.velocity[1], &e->emitter.velocity[2]);
  else if (!strcmp(word, "EMITTER_BONE")) {
    // The rest of the line after the keyword and one separator, spaces kept.
    const size_t skip = strlen("EMITTER_BONE") + 1;
    // The cut is at character 13, so the keyword must start the line. EMITTER_BONE Left Hand gives
    // "Left Hand", where a %s scan would stop at "Left".
    const char* rest = strlen(line) > skip ? line + skip : "";
    strncpy(e->emitter.bone, rest, sizeof e->emitter.bone - 1);
    e->emitter.bone[sizeof e->emitter.bone - 1] = 0;
  }
}

static void InterpretMotion(MotionParse& p, const char* word, const char* line) {
  int n;
  if (!strcmp(word, "NUM_MOTIONS")) {
    if (sscanf(line, "%*s %i", &n) == 1 && n >= 0 && n <= R0CHR_MAX_MOTIONS) p.block->count = uint32_t(n);
    return;
  }
  if (!strcmp(word, "MOTION")) {
    // Selecting a motion sets its type to 3, so MOTION_TYPE has to come after MOTION, and
    // selecting the motion again resets it.
    if (sscanf(line, "%*s %i", &p.motion) == 1)
      if (R0CHR_MotionInfo* m = p.Motion()) m->type = 3;
    return;
  }
  R0CHR_MotionInfo* m = p.Motion();
  if (!m) return;
  if (!strcmp(word, "MOTION_NAME")) {
    // A name clears the block flag and sets both distances, so BLOCK_FRAME, MIN_DISTANCE and
    // MAX_DISTANCE last only when they come after it.
    if (sscanf(line, "%*s %63s", m->name) == 1) m->blockFlag = 0, m->minDistance = 50.0f, m->maxDistance = 5000.0f;
  } else if (!strcmp(word, "MOTION_FRAMES")) sscanf(line, "%*s %i %i", &m->firstFrame, &m->lastFrame);
  else if (!strcmp(word, "MOTION_TYPE")) sscanf(line, "%*s %i", &m->type);
  else if (!strcmp(word, "REACT_NAME")) sscanf(line, "%*s %63s", m->reactName);
  else if (!strcmp(word, "MOTION_INPUT")) m->input = 0;
  else if (!strcmp(word, "MIN_DISTANCE")) sscanf(line, "%*s %f", &m->minDistance);
  else if (!strcmp(word, "MAX_DISTANCE")) sscanf(line, "%*s %f", &m->maxDistance);
  else if (!strcmp(word, "MOTION_STRENGTH")) sscanf(line, "%*s %f", &m->strength);
  else if (!strcmp(word, "BLOCK_FRAME")) {
    if (sscanf(line, "%*s %i", &m->blockFrame) == 1) m->blockFlag = 1;
  } else if (!strcmp(word, "NUM_EVENTS")) {
    if (sscanf(line, "%*s %i", &n) == 1) SetEventCount(m, n);
  } else if (!strcmp(word, "EVENT_NUMBER")) SelectEvent(p, m, line);
  else if (R0CHR_MotionEvent* e = p.Event()) InterpretEvent(e, word, line);
}

void R0CHR_ParseMotions(R0CHR_MotionBlock* block, const char* fileName) {
  // SetEventCount frees the pointer it finds, so each motion's events must be null or an owned
  // array before parsing starts.
  MotionParse p{block};
  ForEachLine(fileName, [&p](const char* word, const char* line) { InterpretMotion(p, word, line); });
}

void R0CHR_FreeMotionBlock(R0CHR_MotionBlock* block) {
  if (!block) return;
  // Visits every slot and not just the block's count, because events can hang from a motion beyond
  // it.
  for (R0CHR_MotionInfo& motion : block->motions) PR_MemFree(motion.events);
  PR_MemFree(block);
}
