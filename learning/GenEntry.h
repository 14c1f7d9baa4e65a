// The generators' entry points for the content manager. A generated group's
// row names a generator type by the key id of its name (case-sensitive);
// GenFindEntry gives the entry that makes items for it, or null. Every
// entry takes the same arguments and returns the number of items written at
// *rowCounter onwards of (result, container), advancing the counter by one
// per item; a row it cannot use writes nothing and gives 0.
#pragma once
#include "CMActivity.h"
#include "GenMathProblem.h"
#include "R0Memory.h"

#include <cstdint>

class UtData;
class UtDict;

typedef long (*GenEntry)(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                         uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                         long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);

GenEntry GenFindEntry(uint32_t generatorType);

// "Whole Number Equation" and "Equivalents".
long EquivalenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                         uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                         long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);
// "Math Fact Families".
long FactFamiliesGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                          long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);

// "Odd and Even", "Rounding", "ExpandedForm", "PlaceValue".
long OddEvenGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique, uint32_t contentFormat,
                     const CMMCParams* answerCounts, bool usesBaseAttrHelp, long* rowCounter, UtData* result,
                     UtDict* container, R0HeapID heap);
long RoundingGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique, uint32_t contentFormat,
                      const CMMCParams* answerCounts, bool usesBaseAttrHelp, long* rowCounter, UtData* result,
                      UtDict* container, R0HeapID heap);
long ExpandedFormGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                          long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);
long PlaceValueGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                        uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                        long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);
// "Number Sequencing", "Letter Sequencing", "SeqContent From List".
long NumberSequenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                            uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                            long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);
long LetterSequenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                            uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                            long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);
long ListSequenceGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                          uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                          long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);
// "MCContent From List": the content format is not looked at.
long MCContentFromListGenerate(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                               uint32_t contentFormat, const CMMCParams* answerCounts, bool usesBaseAttrHelp,
                               long* rowCounter, UtData* result, UtDict* container, R0HeapID heap);

// The parameters of an equation or fact-family row, over the defaults
// already in out. Without allNames only the operator, the three ranges,
// the steps and Regrouping are read (the fact-family vocabulary).
struct GenEquationParams {
  uint32_t op;
  GenProblemSettings settings;
};
GenEquationParams GenEquationDefaults();
void ReadEquationParams(UtData* params, GenEquationParams* out, bool allNames);
