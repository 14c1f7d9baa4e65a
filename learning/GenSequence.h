// Sequence generators: a run of numbers, letters or list items with some
// positions shown as blanks. The generator makes the run; the driver
// SequenceGenerator writes one "tsSeqContent" item per request with its
// blank positions. A new run never starts where the previous one did (one
// previous start shared by all three, for the program's run).
#pragma once
#include "CMActivity.h"
#include "R0Memory.h"
#include "UtStrFixed.h"

#include <cstdint>
#include <map>
#include <vector>

class UtData;
class UtDict;

class SeqGenerator {
public:
  virtual ~SeqGenerator() {}
  virtual void Reset();
  // Stores one parameter of the subclass's own.
  virtual void SetParam(uint32_t key, const CMParam& param) = 0;
  virtual bool Check();
  // Writes the run into items and returns its length; 0 when no run fits.
  virtual long Generate(UtData* items) = 0;

  // The common names are kept here, the others go to SetParam.
  void ReadParams(UtData* params);
  long DrawLength() const;
  // The blank positions (1-based) of a run of the given length.
  std::vector<long> BlankPositions(long length) const;
  long GetGhostBlanks() const { return m_ghostBlanks; }

protected:
  void ReadParam(uint32_t key, const CMParam& param);
  uint32_t m_blanksAt = 0;
  long m_ghostBlanks = 0;
  long m_lengthBegin = 0, m_lengthEnd = 0;
  long m_blanksBegin = 0, m_blanksEnd = 0;
};

class SeqNumberGenerator : public SeqGenerator {
public:
  void Reset() override;
  void SetParam(uint32_t key, const CMParam& param) override;
  bool Check() override;
  long Generate(UtData* items) override;

private:
  long m_begin = 0, m_end = 0, m_step = 0, m_startMultiple = 0;
};

class SeqLetterGenerator : public SeqGenerator {
public:
  void Reset() override;
  void SetParam(uint32_t key, const CMParam& param) override;
  bool Check() override;
  long Generate(UtData* items) override;

private:
  UtStrFixed<256> m_begin, m_end;
};

class SeqGeneratorFromList : public SeqGenerator {
public:
  void Reset() override;
  void SetParam(uint32_t key, const CMParam& param) override;
  bool Check() override;
  long Generate(UtData* items) override;

private:
  long m_itemBegin = 0, m_itemEnd = 0;
  uint32_t m_listId = 0;
  std::map<long, uint32_t> m_items;  // 0-based position to content item id
};

long SequenceGenerator(UtData* content, UtDict* genRecord, long row, long count, bool unique, uint32_t contentFormat,
                       UtData* result, UtDict* container, R0HeapID heap, SeqGenerator* generator, long* rowCounter);

// Puts the shared previous start back (tests).
void SeqGeneratorResetPrevious();
