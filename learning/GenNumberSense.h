// Number-sense generators on numbers drawn from a range [begin, end): odd
// and even, rounding, expanded form and place value. Each makes a
// multiple-choice item with one kind of answer text, numbered by value when
// there is a single correct answer.
#pragma once
#include "GenMC.h"

#include <map>

struct GenNumberParams {
  long begin, end;  // NumRangeBegin, NumRangeEnd
  uint32_t base;    // Odd, Even, Mixed / Numeric, Expanded, Mixed
  long roundTo;
  long place;
};
void ReadNumberParams(UtData* params, GenNumberParams* out);

// A range whose begin is not below its end is refused by every setup.
class GenNumberMC : public GenMC {
public:
  bool UsesAnswerSequence() override { return true; }
  virtual bool Setup(long begin, long end, long parameter);

protected:
  // begin + rand() % (end - begin): the end itself is never drawn.
  long DrawNumber() const;
  long m_begin = 0, m_end = 0;
};

class GenOddEvenMC : public GenNumberMC {
public:
  bool Setup(long begin, long end, long kind) override;
  bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique, GenTexts* correct,
                uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters, GenSequenceMap* sequence,
                bool flag) override;

private:
  uint32_t m_kind = 0;
};

class GenRoundingMC : public GenNumberMC {
public:
  // The unit must be a positive multiple of 10.
  bool Setup(long begin, long end, long unit) override;
  bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique, GenTexts* correct,
                uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters, GenSequenceMap* sequence,
                bool flag) override;

private:
  long m_unit = 10;
};

class GenExpFormMC : public GenNumberMC {
public:
  bool Setup(long begin, long end, long kind) override;
  bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique, GenTexts* correct,
                uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters, GenSequenceMap* sequence,
                bool flag) override;

private:
  uint32_t m_kind = 0;
  std::map<long, long> m_asked;  // numbers already asked by unique requests
};

class GenPlaceValueMC : public GenNumberMC {
public:
  // The place must be 1, 10, 100 ... below the range's end.
  bool Setup(long begin, long end, long place) override;
  bool Generate(UtString* question, uint32_t correctCapacity, uint32_t minCorrect, bool unique, GenTexts* correct,
                uint32_t minDistracters, uint32_t preferredTotal, GenTexts* distracters, GenSequenceMap* sequence,
                bool flag) override;

private:
  long m_place = 1;
  int m_places = 0;       // place values 1, 10 ... below the end
  int m_asked = 0;        // index of the asked place
  int m_digits[10][10];   // per place a shuffled table of the ten digits
};

// Numbered by ascending value, index 0 the correct answer.
void GenNumberSequence(const std::vector<long>& values, GenSequenceMap* sequence);
