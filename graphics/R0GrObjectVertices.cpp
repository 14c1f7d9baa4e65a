// The vertex walk of draw objects and what runs on it: counts, vertex
// records, texture coordinates and their scrolling, triangles, faces and
// the callback walk over the model's own vertex records.
#include "ClTriangle.h"
#include "MpGeometryUtil.h"
#include "R0GrObjectGeometry.h"
#include "R0CHR_Instance.h"
#include "R0GrObjectInternal.h"

#include <algorithm>
#include <cstring>

// Level 0 is the base model and level n takes entry n - 1, clamped at the last: with levelCount 3,
// level 5 gives min(5, 3) - 1 = entry 2. A negative level means the model in use now, which is the
// entity's when there is one. An object without levels gives that same answer for any level.
PR_Object* R0GrObjectLevelModel(const R0GrObject* object, int level) {
  const bool levels = object->levelCount > 0 && object->levelModels;
  if (level < 0 || !levels) return object->entity ? object->entity->model : object->model;
  if (level == 0) return object->model;
  return object->levelModels[std::min(level, int(object->levelCount)) - 1];
}

// Follows the same level rule as the models, except that a negative level gives character while
// level 0 gives mainCharacter. The result can be null, so callers have to test it.
R0CHR_Instance* R0GrObjectLevelCharacter(const R0GrObject* object, int level) {
  const bool levels = object->levelCount > 0 && object->levelCharacters;
  if (level < 0 || !levels) return object->character;
  if (level == 0) return object->mainCharacter;
  return object->levelCharacters[std::min(level, int(object->levelCount)) - 1];
}

// A single model fills one entry; only when the level has none are the character's parts collected
// in layer order. Layers without a part or a model are skipped, so positions in the list are not
// layer numbers. Zero means the object has neither. The single-model path does not look at most,
// so the array needs room for at least one entry.
int R0GrObjectContentModels(const R0GrObject* object, int level, PR_Object** models, int most) {
  if (PR_Object* model = R0GrObjectLevelModel(object, level)) return models[0] = model, 1;
  const R0CHR_Instance* in = R0GrObjectLevelCharacter(object, level);
  int n = 0;
  for (int j = 0; in && in->parts && j < in->type->layerCount && n < most; ++j)
    if (in->parts[j] && in->parts[j]->model) models[n++] = in->parts[j]->model;
  return n;
}

enum { MOST_PARTS = 256 };  // part models looked at; types have far fewer layers

// Own vertex records exist when the first segment has a name.
static bool HasOwnRecords(const PR_Object* model) {
  return model->segments && model->segmentCount > 0 && model->segments[0].name;
}

// A character's segments are numbered across its part models in layer order.
// A segment's own records are one run; a null operation only counts.
static int WalkRuns(R0GrObject* object, int segment, int materialRow, R0D3DRunCallback operation, void* data,
                    int preferOwn, int level) {
  // The list lives on the stack, and parts past its size are left out of the walk.
  PR_Object* models[MOST_PARTS];
  const int count = object ? R0GrObjectContentModels(object, level, models, MOST_PARTS) : 0;
  if (!count) return 0;
  // The first model settles both questions for the whole list. A later model without buffers falls
  // back to its own records, but only if the first model has them; otherwise its segments add
  // nothing to the count.
  const bool hardware = models[0]->segmentBuffers != nullptr, own = HasOwnRecords(models[0]);
  int index = 0, number = 0;
  for (int m = 0; m < count; ++m) {
    PR_Object* model = models[m];
    // The number advances for skipped segments too, and across part models: with parts of 3 and 2
    // segments, number 3 is the first segment of the second part.
    for (int s = 0; s < model->segmentCount; ++s, ++number) {
      if (segment >= 0 && number != segment) continue;
      // Buffers win unless the caller prefers own records and they exist. The material row narrows
      // only this branch; own records are taken as whole segments whatever the row is.
      if (hardware && !(preferOwn && own) && model->segmentBuffers) {
        // Indices of later segments and pieces continue the walk's count.
        index += R0D3DForEachRun(&model->segmentBuffers[s], materialRow, operation, data, index);
      } else if (own) {
        PR_Segment& seg = model->segments[s];
        // The address of the first vertex may be taken only when there is one, so an empty segment
        // gives no run.
        if (operation && seg.vertexCount > 0) {
          // Only the position pointer is set, since the other fields of an own record are reached
          // through the record itself. The final 0 marks the run as not from hardware, which is
          // what the run readers and writers branch on.
          const R0D3DVertexRun run = {{&seg.vertices[0].x, nullptr, nullptr, nullptr}, uint32_t(sizeof(PR_Vertex)),
                                      seg.vertexCount, index, 0};
          operation(&run, data);
        }
        // Grows without an operation as well, so a count and a visit with the same arguments agree
        // on the number of vertices.
        index += seg.vertexCount;
      }
    }
  }
  return index;
}

// Wraps a per-vertex callback in a visit that the run walk carries as its data. The visit lives on
// this stack frame, which is enough because the walk finishes before the return.
int R0GrObjectWalkVertices(R0GrObject* object, int segment, int materialRow, R0D3DVertexCallback operation,
                           void* data, int preferOwn, int level) {
  R0D3DVertexVisit visit = {operation, data};
  // A count mode travels in the callback argument in place of a function. It becomes a null run
  // operation here, so that nothing is visited and only the total comes back.
  const R0D3DRunCallback walk = R0D3DIsCountMode(operation) ? nullptr : R0D3DVisitRun;
  return WalkRuns(object, segment, materialRow, walk, &visit, preferOwn, level);
}

// A negative slot gives row -1, which stands for no choice of material; a slot that exists gives
// the row of its material handle.
static int SlotRow(R0GrObject* object, int slot) {
  if (slot < 0) return -1;
  const R0MaterialHandle* handle = R0GrObjectGetMaterial(object, slot);
  return handle ? handle->row : -2;  // a slot that does not exist matches nothing
}

int R0GrObjectGetVertexCount(R0GrObject* object, int segment, int slot, int level) {
  return R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), R0D3DVertexCountMode(1), nullptr, 0, level);
}

int R0GrObjectGetUVCount(R0GrObject* object, int segment, int slot, int level) {
  return R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), R0D3DVertexCountMode(2), nullptr, 0, level);
}

// Counts own records where they exist, even if the model has buffers too. This is the count that
// sizes the buffer for R0GrObjectGetMeshPositions; the plain vertex count may differ from it.
int R0GrObjectGetMeshVertexCount(R0GrObject* object, int segment, int slot) {
  return R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), R0D3DVertexCountMode(1), nullptr, 1, -1);
}

// ---------------------------------------------------------------------------
// Vertex records.

struct RecordWalk {
  R0GrVertexData* records;
  uint32_t mask;
};

// Normals are stored as integers with 1024 standing for 1.0, so a stored 512 reads as 0.5. Own
// records give no colour here: a mask that asks for it leaves the output colour as it was.
static void ReadOwnVertex(const PR_Vertex* v, R0GrVertexData* out, uint32_t mask) {
  if (mask & R0_VERTEX_POSITION) out->position[0] = v->x, out->position[1] = v->y, out->position[2] = v->z;
  if (mask & R0_VERTEX_NORMAL)
    for (int k = 0; k < 3; ++k) out->normal[k] = v->normal[k] / 1024.0f;
}

// The cast drops the fraction towards zero, and components have to stay below 32 in size for the
// scaled value to fit 16 bits. Fields outside the mask keep their stored values.
static void WriteOwnVertex(PR_Vertex* v, const R0GrVertexData* in, uint32_t mask) {
  if (mask & R0_VERTEX_POSITION) v->x = in->position[0], v->y = in->position[1], v->z = in->position[2];
  if (mask & R0_VERTEX_NORMAL)
    for (int k = 0; k < 3; ++k) v->normal[k] = int16_t(in->normal[k] * 1024.0f);
}

namespace {

// The fields of a buffer run that the mask asks for and its format holds,
// in the run's first vertex; null for the others.
struct RunFields {
  uint8_t* position;
  uint8_t* normal;
  uint8_t* color;
};

}  // namespace

// A field ends up null either because the mask leaves it out or because the format lacks it. The
// copy loops need just one test for both cases.
static RunFields FieldsOf(const R0D3DVertexRun* run, uint32_t mask) {
  auto pick = [mask](void* field, uint32_t group) {
    return (mask & group) && field ? static_cast<uint8_t*>(field) : nullptr;
  };
  return {pick(run->first.position, R0_VERTEX_POSITION), pick(run->first.normal, R0_VERTEX_NORMAL),
          pick(run->first.color, R0_VERTEX_COLOR)};
}

// A run is copied with the choice of fields made once, not per vertex.
static void ReadRun(const R0D3DVertexRun* run, void* data) {
  const auto* w = static_cast<RecordWalk*>(data);
  // The run's index is its place in the whole walk, so several runs fill one caller array end to
  // end without knowing of each other.
  R0GrVertexData* out = w->records + run->index;
  if (!run->fromHardware) {
    // The position pointer is the address of x, so casting it back to PR_Vertex relies on x being
    // the first member of that record.
    const auto* v = reinterpret_cast<const uint8_t*>(run->first.position);
    for (int i = 0; i < run->count; ++i, v += run->stride)
      ReadOwnVertex(reinterpret_cast<const PR_Vertex*>(v), out + i, w->mask);
    return;
  }
  const RunFields f = FieldsOf(run, w->mask);
  for (int i = 0; i < run->count; ++i, ++out) {
    const uint32_t at = uint32_t(i) * run->stride;
    // Twelve bytes are the three floats of a vector. Copying by bytes makes no demand on the
    // alignment of the buffer's fields.
    if (f.position) memcpy(out->position, f.position + at, 12);
    if (f.normal) memcpy(out->normal, f.normal + at, 12);
    if (f.color) {
      uint32_t c;
      memcpy(&c, f.color + at, 4);
      // The packed colour has alpha in the top byte, then red, green and blue, while the record
      // keeps alpha last. 0x80FF0000 reads as alpha 128 / 256 = 0.5 and red 255 / 256, just under
      // 1.
      out->color[3] = float(c >> 24) / 256.0f;
      out->color[0] = float((c >> 16) & 0xFF) / 256.0f;
      out->color[1] = float((c >> 8) & 0xFF) / 256.0f;
      out->color[2] = float(c & 0xFF) / 256.0f;
    }
  }
}

static void WriteRun(const R0D3DVertexRun* run, void* data) {
  const auto* w = static_cast<RecordWalk*>(data);
  const R0GrVertexData* in = w->records + run->index;
  if (!run->fromHardware) {
    auto* v = reinterpret_cast<uint8_t*>(run->first.position);
    for (int i = 0; i < run->count; ++i, v += run->stride)
      WriteOwnVertex(reinterpret_cast<PR_Vertex*>(v), in + i, w->mask);
    return;
  }
  // Expects components from 0 to 1: 1.0 gives 255 and 0.5 gives 127. The mask keeps the low byte
  // and does not clamp, so 2.0 would become 510 and wrap to 254.
  auto byte = [](float v) { return uint32_t(v * 255.0f) & 0xFF; };
  const RunFields f = FieldsOf(run, w->mask);
  for (int i = 0; i < run->count; ++i, ++in) {
    const uint32_t at = uint32_t(i) * run->stride;
    if (f.position) memcpy(f.position + at, in->position, 12);
    if (f.normal) memcpy(f.normal + at, in->normal, 12);
    if (f.color) {
      const uint32_t c =
          byte(in->color[3]) << 24 | byte(in->color[0]) << 16 | byte(in->color[1]) << 8 | byte(in->color[2]);
      memcpy(f.color + at, &c, 4);
    }
  }
}

// The i-th vertex of the walk reads into or writes from record i.
static void Exchange(R0GrObject* object, R0GrVertexData* buffer, uint32_t mask, int segment, int slot, int preferOwn,
                     int level, bool write) {
  // The buffer needs a record for each vertex the walk reaches, so size it with the count function
  // that takes the same segment, slot and level. Nothing here checks its length.
  RecordWalk walk = {buffer, mask};
  WalkRuns(object, segment, SlotRow(object, slot), write ? WriteRun : ReadRun, &walk, preferOwn, level);
}

int R0GrObjectGetVertices(R0GrObject* object, R0GrVertexData* buffer, uint32_t mask, int segment, int slot,
                          int level) {
  return Exchange(object, buffer, mask, segment, slot, 0, level, false), 0;
}

int R0GrObjectGetVertexPositions(R0GrObject* object, R0GrVertexData* buffer, int segment, int slot, int level) {
  return R0GrObjectGetVertices(object, buffer, R0_VERTEX_POSITION, segment, slot, level);
}

int R0GrObjectGetMeshPositions(R0GrObject* object, R0GrVertexData* buffer, int segment, int slot) {
  return Exchange(object, buffer, R0_VERTEX_POSITION, segment, slot, 1, -1, false), 0;
}

int R0GrObjectSetVertexFields(R0GrObject* object, const R0GrVertexData* buffer, uint32_t mask, int segment,
                              int slot, int level) {
  // Dropping const is only to share RecordWalk with the reading side; the writing run operation
  // does not change the records.
  return Exchange(object, const_cast<R0GrVertexData*>(buffer), mask, segment, slot, 0, level, true), 0;
}

int R0GrObjectSetVertices(R0GrObject* object, const R0GrVertexData* buffer, int segment, int slot, int level) {
  return R0GrObjectSetVertexFields(object, buffer, R0_VERTEX_POSITION, segment, slot, level);
}

// ---------------------------------------------------------------------------
// Texture coordinates. A model with only its own records holds them per face
// corner, not per vertex: its views carry no coordinates and are passed over.

int R0GrObjectGetUVs(R0GrObject* object, float* pairs, int segment, int slot, int level) {
  // The lambdas in this part capture nothing, so that they convert to plain callback pointers;
  // whatever they need comes through the void pointer. Vertex i owns floats 2i and 2i + 1, and a
  // vertex without coordinates leaves its pair untouched.
  auto read = [](R0D3DVertexView* view, int i, void* d, int) {
    if (view->uv) memcpy(static_cast<float*>(d) + 2 * i, view->uv, 8);
    return 0;
  };
  R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), read, pairs, 0, level);
  return 0;
}

int R0GrObjectSetUVs(R0GrObject* object, const float* pairs, int segment, int slot, int level) {
  auto write = [](R0D3DVertexView* view, int i, void* d, int) {
    if (view->uv) memcpy(view->uv, static_cast<const float*>(d) + 2 * i, 8);
    return 0;
  };
  R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), write, const_cast<float*>(pairs), 0, level);
  return 0;
}

// Smallest u, v, then largest u, v of the last scroll.
static float s_scrollRange[4];

void R0GrObjectGetScrollRange(float range[4]) { memcpy(range, s_scrollRange, sizeof s_scrollRange); }

// The correction that brings coordinates back towards the origin: applied
// by the next scroll, so they stay within about 512 of it.
static float Correction(float smallest, float largest) {
  if (smallest < -512.0f) return 512.0f;
  return largest > 512.0f ? -512.0f : 0.0f;
}

// Adds the step to the stored coordinates and measures their new range on the way. Example: u =
// 510 scrolled by 5 becomes 515, so -512 is kept in the handle; the next scroll by 5 moves it by
// -507 to 8. With a wrapping texture the shift by a whole number is not seen.
int R0GrObjectScrollUV(R0GrObject* object, float du, float dv, int segment, int slot) {
  // With no slot given, all materials scroll but the correction is kept in the handle of slot 0.
  R0MaterialHandle* handle = R0GrObjectGetMaterial(object, slot < 0 ? 0 : slot);
  struct Scroll {
    float step[2];
  } scroll = {{du, dv}};
  // The correction left by the previous scroll is added once, together with this step; it is
  // replaced after the walk, so it is not applied twice.
  if (handle) scroll.step[0] += handle->scroll[0], scroll.step[1] += handle->scroll[1];
  // The range starts inside out, at the limits themselves. If no vertex has coordinates it stays
  // 512 to -512, which yields a correction of 0.
  s_scrollRange[0] = s_scrollRange[1] = 512.0f;
  s_scrollRange[2] = s_scrollRange[3] = -512.0f;
  auto add = [](R0D3DVertexView* view, int, void* d, int) {
    if (!view->uv) return 0;
    const float* step = static_cast<Scroll*>(d)->step;
    for (int k = 0; k < 2; ++k) {
      view->uv[k] += step[k];
      s_scrollRange[k] = std::min(s_scrollRange[k], view->uv[k]);
      s_scrollRange[k + 2] = std::max(s_scrollRange[k + 2], view->uv[k]);
    }
    return 0;
  };
  R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), add, &scroll, 0, -1);
  if (handle) {
    // Must come after the walk, since it is worked out from the range the walk has just measured.
    // u and v are corrected independently.
    handle->scroll[0] = Correction(s_scrollRange[0], s_scrollRange[2]);
    handle->scroll[1] = Correction(s_scrollRange[1], s_scrollRange[3]);
  }
  return 0;
}

int R0GrObjectTransformUV(R0GrObject* object, const MpMatrix43* matrix, int segment, int slot) {
  auto transform = [](R0D3DVertexView* view, int, void* d, int) {
    if (!view->uv) return 0;
    // The coordinates are taken as a point in the z = 0 plane, and the z of the result is dropped.
    // The scroll range and the pending correction are not touched.
    const MpVector3D point = {view->uv[0], view->uv[1], 0.0f};
    MpVector3D out;
    MpMatrix43TransformPoint(static_cast<const MpMatrix43*>(d), &point, &out);
    view->uv[0] = out.x, view->uv[1] = out.y;
    return 0;
  };
  R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), transform, const_cast<MpMatrix43*>(matrix), 0, -1);
  return 0;
}

int R0GrObjectRotateUV(R0GrObject* object, float angle, const float centre[2], int segment, int slot) {
  struct Turn {
    MpVector2D centre;
    float angle;
  } turn = {{centre[0], centre[1]}, angle};
  auto rotate = [](R0D3DVertexView* view, int, void* d, int) {
    if (!view->uv) return 0;
    const auto* t = static_cast<const Turn*>(d);
    const MpVector2D point = {view->uv[0], view->uv[1]};
    MpVector2D out;
    MpRotatePoint2D(&point, &t->centre, t->angle, &out);
    view->uv[0] = out.x, view->uv[1] = out.y;
    return 0;
  };
  R0GrObjectWalkVertices(object, segment, SlotRow(object, slot), rotate, &turn, 0, -1);
  return 0;
}

// ---------------------------------------------------------------------------
// Segments, triangles and faces.

int R0GrObjectGetSegmentCount(const R0GrObject* object) {
  PR_Object* models[MOST_PARTS];
  const int count = R0GrObjectContentModels(object, -1, models, MOST_PARTS);
  int total = 0;
  // The sum over all parts is the number of segments that the vertex walk numbers, so valid
  // numbers there run from 0 to this total less one.
  for (int m = 0; m < count; ++m) total += models[m]->segmentCount;
  return total;
}

int R0GrObjectGetMaxSegmentCount(const R0GrObject* object) {
  PR_Object* models[MOST_PARTS];
  const int count = R0GrObjectContentModels(object, -1, models, MOST_PARTS);
  int most = 0;
  // The largest single part bounds the segment numbers for the triangle functions, which apply one
  // number to every part: parts of 3 and 2 segments give 3 here, but 5 as the total.
  for (int m = 0; m < count; ++m) most = std::max(most, models[m]->segmentCount);
  return most;
}

// The triangles of the chosen segments of one model, the base growing by
// each segment's vertices.
static int ModelTriangles(PR_Object* model, R0GrTriangle* output, int segment, int32_t* base) {
  const bool own = HasOwnRecords(model);
  int n = 0;
  // A negative segment runs over them all, another runs the loop just once, and a number past the
  // end gives no triangles.
  for (int s = segment < 0 ? 0 : segment; s < model->segmentCount && (segment < 0 || s == segment); ++s) {
    const PR_Segment& seg = model->segments[s];
    // Own records come first here even when buffers exist, whereas the vertex walk prefers buffers
    // unless told otherwise.
    if (own || !model->segmentBuffers) {
      // The count grows without an output too, which lets a first call with null size the array
      // for a second. Face indices are local to their segment: if the segments before it hold 4
      // vertices, a face 0, 1, 2 comes out as 4, 5, 6.
      for (int f = 0; f < seg.faceCount; ++f, ++n)
        if (output)
          output[n] = {{seg.faces[f].indices[0] + *base, seg.faces[f].indices[1] + *base,
                        seg.faces[f].indices[2] + *base}, seg.faces[f].material};
      *base += seg.vertexCount;
    } else {
      n += R0D3DGatherTriangles(&model->segmentBuffers[s], output ? output + n : nullptr, base);
    }
  }
  return n;
}

// A character's segment n is segment n of every part model.
int R0GrObjectGetTriangles(R0GrObject* object, R0GrTriangle* output, int segment) {
  PR_Object* models[MOST_PARTS];
  const int count = R0GrObjectContentModels(object, -1, models, MOST_PARTS);
  int n = 0;
  int32_t base = 0;
  // One base runs through all the parts, so the indices point into a single joined vertex list.
  // Segments that are not chosen do not advance it.
  for (int m = 0; m < count; ++m) n += ModelTriangles(models[m], output ? output + n : nullptr, segment, &base);
  return n;
}

int R0GrObjectGetFaceCount(R0GrObject* object, int segment) { return R0GrObjectGetTriangles(object, nullptr, segment); }

int R0GrObjectGetIndexCount(R0GrObject* object, int segment) {
  PR_Object* model = R0GrObjectLevelModel(object, -1);
  if (!model) return 0;
  // A model with buffers answers with its vertex count. Without them the corners of the face
  // records are counted, three to a face, so 10 faces give 30.
  if (model->segmentBuffers) return R0GrObjectGetVertexCount(object, segment, -1, -1);
  int total = 0;
  for (int s = 0; s < model->segmentCount; ++s)
    if (segment < 0 || s == segment) total += 3 * model->segments[s].faceCount;
  return total;
}

void R0D3DUploadVertices(R0GrObject* object) { R0D3DUploadVerticesAll(R0GrObjectLevelModel(object, -1)); }

// The scratch record holds the vertex as it is before each call, so that
// flags naming fields the callback left alone store what was there.
int R0GrObjectForEachVertex(R0GrObject* object, R0GrVertexCallback callback, int, void* user, int segment) {
  PR_Object* model = object ? R0GrObjectLevelModel(object, -1) : nullptr;
  // Works on a single model with own records; a character without one, or a model that has only
  // buffers, returns 0 without a call.
  if (!model || !callback || !HasOwnRecords(model)) return 0;
  int index = 0;
  // The index given to the callback starts at 0 with the first chosen segment, not with the first
  // segment of the model.
  for (int s = segment < 0 ? 0 : segment; s < model->segmentCount && (segment < 0 || s == segment); ++s) {
    PR_Segment& seg = model->segments[s];
    for (int v = 0; v < seg.vertexCount; ++v, ++index) {
      PR_Vertex& vertex = seg.vertices[v];
      // Dividing by 1024 and multiplying back is exact for 16-bit values, so an untouched normal
      // returns to the same integer.
      R0GrVertexRecord record = {{vertex.x, vertex.y, vertex.z},
                                 {vertex.normal[0] / 1024.0f, vertex.normal[1] / 1024.0f, vertex.normal[2] / 1024.0f},
                                 {0, 0, 0, 0}};
      const int flags = callback(index, &record, user);
      // Zero ends the whole walk and makes the result 0. To go on without changing a vertex, the
      // callback has to return some bit outside the six that are tested below.
      if (flags == 0) return 0;
      const float position[3] = {record.position.x, record.position.y, record.position.z};
      const float normal[3] = {record.normal.x, record.normal.y, record.normal.z};
      float* target[3] = {&vertex.x, &vertex.y, &vertex.z};
      for (int k = 0; k < 3; ++k) {
        // Bits 0 to 2 store x, y and z, and bits 3 to 5 the normal's components. Flags of 5 store
        // x and z, and 8 stores only the normal's x.
        if (flags & (1 << k)) *target[k] = position[k];
        if (flags & (8 << k)) vertex.normal[k] = int16_t(normal[k] * 1024.0f);
      }
    }
  }
  // The edits went into the own records, so a model that also has buffers needs them uploaded.
  // Doing it once after the walk avoids an upload per vertex.
  if (model->segmentBuffers) R0D3DUploadVerticesAll(model);
  return index;
}

static uint32_t s_faceMaterial;

uint32_t R0GrObjectGetCurrentFaceMaterial() { return s_faceMaterial; }

// A character's faces are those of its meshes as the last pose deformed them.
int R0GrObjectForEachFace(R0GrObject* object, const void*, R0GrFaceCallback callback) {
  PR_Object* models[MOST_PARTS];
  const int count = callback ? R0GrObjectContentModels(object, -1, models, MOST_PARTS) : 0;
  for (int m = 0; m < count; ++m) {
    for (int s = 0; s < models[m]->segmentCount; ++s) {
      const PR_Segment& seg = models[m]->segments[s];
      for (int f = 0; f < seg.faceCount; ++f) {
        const PR_Face& face = seg.faces[f];
        // A face with an unset corner has no triangle to build and is passed over without a call.
        if (!face.vertices[0] || !face.vertices[1] || !face.vertices[2]) continue;
        // Set before the callback so that it can ask for the material of its face. After the walk
        // it keeps the value of the last face visited.
        s_faceMaterial = face.material;
        MpVector3D corner[3];
        for (int k = 0; k < 3; ++k) corner[k] = {face.vertices[k]->x, face.vertices[k]->y, face.vertices[k]->z};
        // Triangle and corners are locals of this pass, so a callback that wants to keep them has
        // to copy them. Its result is ignored and cannot end the walk.
        ClTriangle triangle;
        ClTriangleInit(&triangle, &corner[0], &corner[1], &corner[2]);
        callback(object, &triangle, &face);
      }
    }
  }
  return 0;
}

// Model objects: the base model's segments; characters: every part model's.
int R0GrObjectSetNoCull(R0GrObject* object, int on) {
  PR_Object* models[MOST_PARTS];
  const int kind = R0GrObjectGetKind(object);
  int count = 0;
  // Takes the object's own model, not the entity's or that of another level. Any other kind of
  // object leaves the count at 0 and nothing changes.
  if (kind == R0GROBJ_MODEL) models[0] = object->model, count = 1;
  else if (kind == R0GROBJ_CHARACTER) count = R0GrObjectContentModels(object, -1, models, MOST_PARTS);
  for (int m = 0; m < count; ++m)
    for (int s = 0; s < models[m]->segmentCount; ++s) {
      // The flag sits in the model's segments and not in the object, so whatever else uses the
      // same model is affected too. Only this one bit changes.
      uint32_t& flags = models[m]->segments[s].flags;
      flags = on ? flags | PR_SEGMENT_NEVER_CULLED : flags & ~PR_SEGMENT_NEVER_CULLED;
    }
  return 0;
}
