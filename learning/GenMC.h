// Multiple-choice generators: the abstract GenMC that makes one item (a
// question, its correct answers and its distracters), GenMCMath that owns
// an arithmetic problem generator, and the writer that runs a GenMC for a
// number of items and stores them as content items.
#pragma once
#include "CMActivity.h"
#include "GenMathProblem.h"
#include "R0Memory.h"
#include "UtString.h"

#include <cstdint>
#include <map>
#include <vector>

class UtData;
class UtDict;

typedef std::vector<UtString> GenTexts;
// Answer index (0 the correct answer, then the distracters) to its
// 1-based sequence number.
typedef std::map<uint32_t, uint32_t> GenSequenceMap;

class GenMC {
public:
  virtual ~GenMC() {}
  // Distinct problems the generator can make; 0 when it does not count.
  virtual long GetProblemCount() { return 0; }
  // Whether an item with exactly one correct answer carries sequence numbers.
  virtual bool UsesAnswerSequence() { return false; }
  // Makes one item. correct is filled up to correctCapacity; distracters
  // up to preferredTotal less the correct count. The sequence map is
  // filled only when the generator uses sequences and made exactly one
  // correct answer. False when no item could be made.
  virtual bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique,
                        GenTexts* correct, uint32_t minDistracters, uint32_t preferredTotal,
                        GenTexts* distracters, GenSequenceMap* sequence, bool flag) = 0;
};

class GenMCMath : public GenMC {
public:
  explicit GenMCMath(GenMathProblem* problem) : m_problem(problem) {}
  ~GenMCMath() override { delete m_problem; }
  GenMCMath(const GenMCMath&) = delete;
  GenMCMath& operator=(const GenMCMath&) = delete;

  long GetProblemCount() override { return m_problem ? m_problem->GetProblemCount() : 0; }
  bool SetupProblem(const GenProblemSettings& settings) { return m_problem && m_problem->Setup(settings); }
  // Draws a problem (not unique) and gives its operands, result and
  // operator; false when the setup admits no problem.
  bool GetNextProblem(long* a, long* b, long* c, uint32_t* op);
  GenMathProblem* GetProblem() { return m_problem; }

protected:
  GenMathProblem* m_problem;
};

// Walks the parameter rows of a tsGenParams record in order, calling
// visit(key id of the name, parameter) for each row that loads.
void GenWalkParams(UtData* params, void (*visit)(uint32_t key, const CMParam& param, void* user), void* user);
// A parameter's value as a signed number, or as the key id of its text;
// a value of another kind reads as 0.
long GenParamNumber(const CMParam& param);
uint32_t GenParamKey(const CMParam& param);

// The answer counts with their defaults and lower bounds applied; null
// gives the defaults (one correct answer, no distracters).
CMMCParams GenAnswerCounts(const CMMCParams* given);

// Writes up to count items made by generator at *rowCounter onwards of
// (result, container); returns the number written.
long WriteMCContent(UtData* content, UtDict* genRecord, long row, long count, bool unique,
                    const CMMCParams& counts, GenMC* generator, long* rowCounter, UtData* result,
                    UtDict* container);

// Makes the request heap current for a generator entry's lifetime.
class GenHeapScope {
public:
  explicit GenHeapScope(R0HeapID heap) : m_saved(R0MemoryGetHeapID()) { R0MemorySetHeapID(heap); }
  ~GenHeapScope() { R0MemorySetHeapID(m_saved); }
  GenHeapScope(const GenHeapScope&) = delete;
  GenHeapScope& operator=(const GenHeapScope&) = delete;

private:
  R0HeapID m_saved;
};
