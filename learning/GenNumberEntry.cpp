// The number-sense entries and their parameter reader.
#include "GenEntry.h"
#include "GenNumberSense.h"
#include "TallyAtoms.h"
#include "UtData.h"

// Callback for GenWalkParams, handed one key and its value at a time; user points to the
// GenNumberParams to fill. A key not tested here leaves the struct as it was.
static void ReadNumberParam(uint32_t key, const CMParam& param, void* user) {
  GenNumberParams* out = static_cast<GenNumberParams*>(user);
  // Numbers are read strictly: any other kind of value reads as 0.
  if (key == ATOM_NumRangeBegin) out->begin = GenParamNumber(param);
  else if (key == ATOM_NumRangeEnd) out->end = GenParamNumber(param);
  else if (key == ATOM_RoundTo) out->roundTo = GenParamNumber(param);
  else if (key == ATOM_Place) out->place = GenParamNumber(param);
  else if (key == ATOM_Base) out->base = GenParamKey(param);
}

// A field whose key does not turn up keeps what the caller put there, so the caller must set the
// starting values first.
void ReadNumberParams(UtData* params, GenNumberParams* out) {
  if (out) GenWalkParams(params, ReadNumberParam, out);
}

// The shape every number-sense entry shares; parameter picks what the
// generator's setup takes besides the range.
template <typename Generator>
static long RunNumberEntry(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                           uint32_t contentFormat, const CMMCParams* answerCounts, long* rowCounter, UtData* result,
                           UtDict* container, R0HeapID heap, long GenNumberParams::*numberParam,
                           uint32_t GenNumberParams::*keyParam) {
  // Declared before the generator, so the scope ends only after the generator has been deleted.
  GenHeapScope scope(heap);
  UtData* params = content ? content->GetDataRef(genRecord, ATOM_tsGenParams, row) : nullptr;
  if (!params) return 0;
  // Zeros stand for missing keys. With neither end of the range given, begin equals end and Setup
  // refuses it; a missing RoundTo or Place is refused too, 0 being neither a usable unit nor a
  // power of ten.
  GenNumberParams p{0, 0, 0, 0, 0};
  ReadNumberParams(params, &p);
  if (contentFormat != ATOM_MCContent) return 0;
  Generator* generator = new Generator();
  if (!generator) return 0;
  // Each entry passes one member pointer and null for the other, so one field is read. A key is
  // widened to long to fit Setup's third argument, and the generators that take a key cast it back
  // to uint32_t.
  long parameter = numberParam ? p.*numberParam : long(p.*keyParam);
  long written = 0;
  // A refused Setup leaves written at 0 and still reaches the delete below.
  if (generator->Setup(p.begin, p.end, parameter)) {
    written = WriteMCContent(content, genRecord, row, count, unique, GenAnswerCounts(answerCounts), generator,
                             rowCounter, result, container);
  }
  delete generator;
  return written;
}

// The Base key picks the parity asked: Odd, Mixed for a fresh choice per item, and even for any
// other key.
long OddEvenGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique, uint32_t contentFormat,
                     const CMMCParams* answerCounts, bool, long* rowCounter, UtData* result, UtDict* container,
                     R0HeapID heap) {
  return RunNumberEntry<GenOddEvenMC>(content, genRecord, row, count, unique, contentFormat, answerCounts, rowCounter,
                                      result, container, heap, nullptr, &GenNumberParams::base);
}

// RoundTo must be a positive multiple of 10, otherwise Setup refuses it and the entry returns 0.
long RoundingGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique, uint32_t contentFormat,
                      const CMMCParams* answerCounts, bool, long* rowCounter, UtData* result, UtDict* container,
                      R0HeapID heap) {
  return RunNumberEntry<GenRoundingMC>(content, genRecord, row, count, unique, contentFormat, answerCounts,
                                       rowCounter, result, container, heap, &GenNumberParams::roundTo, nullptr);
}

long ExpandedFormGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams* answerCounts, bool, long* rowCounter,
                          UtData* result, UtDict* container, R0HeapID heap) {
  // Base here names the form of the question; the answers take the other form.
  return RunNumberEntry<GenExpFormMC>(content, genRecord, row, count, unique, contentFormat, answerCounts, rowCounter,
                                      result, container, heap, nullptr, &GenNumberParams::base);
}

// Place is the value of the place, not its position: 100 asks about the third digit from the
// right, and it must lie below the range end.
long PlaceValueGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                        uint32_t contentFormat, const CMMCParams* answerCounts, bool, long* rowCounter,
                        UtData* result, UtDict* container, R0HeapID heap) {
  return RunNumberEntry<GenPlaceValueMC>(content, genRecord, row, count, unique, contentFormat, answerCounts,
                                         rowCounter, result, container, heap, &GenNumberParams::place, nullptr);
}
