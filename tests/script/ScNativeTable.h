// Tables of game-native calls for the tests. Each table is assembled into
// one program whose public rI makes call I: it pushes the arguments, calls
// the native through the machine and leaves the result for the row's
// expectation. A call is written "Native arg arg ... [>slot]":
//   5, -1, 0x10   a number;  1.5f  the bits of a float
//   @N            the cell in handle slot N (set by a row's >N or by C++)
//   va vb out buf a data label's address; Data() adds labelled data
//   >N            keeps the result in slot N
// The data (slots, vectors, buffers) carries over from one table to the
// next, so C++ can look and set between tables.
#pragma once
#include "AmxTestScript.h"
#include "MpVector3D.h"
#include "ScHandle.h"
#include "ScScript.h"
#include "ScScriptingManager.h"
#include <cstring>
#include <set>
#include <sstream>

constexpr cell kAny = INT32_MIN;  // the row's result is not checked

inline cell FloatBits(float f) {
  cell c;
  memcpy(&c, &f, 4);
  return c;
}

struct NativeRow {
  std::string call;
  cell expected;
};

// Fixed data addresses of the labels every program has.
enum : cell { kSlots = 0, kVa = 64, kVb = 76, kOut = 88, kBuf = 100, kFixedBytes = 164 };

class NativeTable {
public:
  // Labelled data after the fixed labels, in assembler lines.
  explicit NativeTable(std::string data = "") : m_data(std::move(data)) {}

  cell& Slot(int n) { return Cell(kSlots + 4 * n); }
  cell& Cell(cell address) { return *(cell*)&m_bytes.at((size_t)address); }
  MpVector3D& Vec(cell address) { return *(MpVector3D*)&m_bytes.at((size_t)address); }
  void SetThis(cell handle) { m_this = handle; }

  // Runs the rows in order; each failure names its row.
  void Run(const std::vector<NativeRow>& rows) {
    Script s(Source(rows));
    ASSERT_EQ(s.loaded, AMX_ERR_NONE);
    ASSERT_EQ(ScBindNatives(&s.amx), AMX_ERR_NONE);
    cell* data;
    ASSERT_EQ(amx_GetAddr(&s.amx, 0, &data), AMX_ERR_NONE);
    size_t size = (size_t)(s.header().hea - s.header().dat);
    memcpy(data, m_bytes.data(), std::min(size, m_bytes.size()));  // the labelled data starts as written
    m_bytes.resize(size);
    amx_SetUserData(&s.amx, SC_THIS_TAG, (void*)(intptr_t)m_this);
    for (size_t i = 0; i < rows.size(); i++) {
      cell result = 0;
      ASSERT_EQ(s.Run("r" + std::to_string(i), &result), AMX_ERR_NONE) << rows[i].call;
      if (rows[i].expected != kAny) {
        EXPECT_EQ(result, rows[i].expected) << rows[i].call;
      }
    }
    memcpy(m_bytes.data(), data, size);
  }

private:
  std::string Source(const std::vector<NativeRow>& rows) {
    std::set<std::string> natives;
    std::string code;
    for (size_t i = 0; i < rows.size(); i++) {
      std::istringstream in(rows[i].call);
      std::string name, word;
      std::vector<std::string> args;
      int keep = -1;
      in >> name;
      while (in >> word)
        if (word[0] == '>')
          keep = std::stoi(word.substr(1));
        else
          args.push_back(word);
      natives.insert(name);
      code += "r" + std::to_string(i) + ": proc\n";
      for (auto a = args.rbegin(); a != args.rend(); ++a)
        code += Push(*a);
      code += "push.c " + std::to_string(args.size() * 4) + "\nsysreq.c " + name + "\nstack " +
              std::to_string(args.size() * 4 + 4) + "\n";
      if (keep >= 0)
        code += "stor.pri h+" + std::to_string(keep * 4) + "\n";
      code += "retn\n";
    }
    std::string source;
    for (size_t i = 0; i < rows.size(); i++)
      source += ".public r" + std::to_string(i) + "\n";
    for (const std::string& n : natives)
      source += ".native " + n + "\n";
    source += ".data\nh: .zero 16\nva: .zero 3\nvb: .zero 3\nout: .zero 3\nbuf: .zero 16\n" + m_data + "\n.code\n";
    return source + code;
  }

  static std::string Push(const std::string& a) {
    if (a[0] == '@')
      return "load.pri h+" + std::to_string(std::stoi(a.substr(1)) * 4) + "\npush.pri\n";
    if (a.back() == 'f' && a.find('.') != std::string::npos)
      return "push.c " + std::to_string(FloatBits(std::stof(a))) + "\n";
    return "push.c " + a + "\n";
  }

  std::string m_data;
  std::vector<uint8_t> m_bytes = std::vector<uint8_t>(kFixedBytes);
  cell m_this = 0;
};
