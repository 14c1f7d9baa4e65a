// The processor record of Cardscope: maker, family and model, brand string
// and clock speed, built once from the identification instruction (CPUID)
// and the time-stamp counter. Texts are 8-bit, Windows code page 1252.
#pragma once
#include <cstdint>

// Maker indices of the record.
enum {
  CS_MAKER_AMD = 0,
  CS_MAKER_INTEL = 1,
  CS_MAKER_NSC = 2,
  CS_MAKER_UMC = 3,
  CS_MAKER_CYRIX = 4,
  CS_MAKER_NEXGEN = 5,
  CS_MAKER_IDT = 6,
  CS_MAKER_RISE = 7,
  CS_MAKER_TRANSMETA = 8,
  CS_MAKER_UNKNOWN = 9,
};

// Where the record's figures come from: the processor itself, or recorded
// register values when the tables are checked apart from the machine.
class CSCPUSource {
public:
  // EAX, EBX, ECX, EDX of one CPUID leaf (sub-leaf 0); false when the
  // instruction faults.
  virtual bool Cpuid(uint32_t leaf, uint32_t regs[4]) const = 0;
  // The clock in MHz by the time-stamp counter, or -1 when reading it faults.
  virtual int32_t MeasureClock() const = 0;

protected:
  ~CSCPUSource() = default;
};

// The processor this code runs on.
const CSCPUSource& CSMachineSource();

class CSCPUInfo {
public:
  explicit CSCPUInfo(const CSCPUSource& source = CSMachineSource());
  CSCPUInfo(const CSCPUInfo&) = delete;
  CSCPUInfo& operator=(const CSCPUInfo&) = delete;

  // "Advanced Micro Devices" ... "Unknown Manufacturer".
  const char* GetMakerName() const;
  // Puts the brand string into name; false (name untouched) when the
  // processor offers none.
  bool ReadBrandString();
  // Puts the model table's name into name; false for an "unknown" name.
  // A processor newer than the tables is named by its brand string.
  bool LookUpModelName();

  int32_t maker = 0;
  bool hasTimeStampCounter = false;
  const int32_t* clock = nullptr;  // MHz; null without a time-stamp counter
  int32_t type = 0;
  int32_t family = 0;
  int32_t model = 0;
  int32_t stepping = 0;
  int32_t extFamily = 0;
  int32_t extModel = 0;
  bool amdMultiProcessor = false;
  char name[55] = {};
  char vendor[13] = {};

private:
  bool HasExtendedLeaf(uint32_t leaf) const;
  bool NewerThanTables() const;

  const CSCPUSource* m_source;
  int32_t m_clock = 0;
};
