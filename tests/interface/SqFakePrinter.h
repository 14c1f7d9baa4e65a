// A fake printer behind the printer port: installed printers with their
// resolution lists, a default one, device capabilities, and a record of the
// device modes, documents and every stretched row.
#pragma once
#include "R0Print.h"
#include "R0PrinterPort.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

// Answers the printer port's calls from one shared SqFakePrinter object, so printing code can run
// without a real printer. A test creates SqFakePrinterScope, which resets that object and installs
// the function table, then changes the settings through the scope before running the code under
// test. The static functions read the settings, count the calls and keep the document name, the
// mode passed in and the stretches for later checks. Since the state is a single static object, a
// second scope wipes the record of the first.
struct SqStretch {
  int x, y, width, height, sourceX, columns, bitCount;
  std::vector<uint8_t> firstPixel;  // 3 or 4 bytes at the first column sent
};

struct SqFakePrinter {
  // Settings
  std::vector<std::string> names = {"Fake Printer"};
  std::map<std::string, std::vector<std::pair<LONG, LONG>>> resolutions;  // missing: none (count 0)
  std::map<std::string, int> resolutionCount;  // overrides the list's size
  std::string defaultName = "Fake Printer";   // empty: none
  std::map<int, int> caps = {{HORZRES, 4800},  {VERTRES, 6600},         {LOGPIXELSX, 600},
                             {LOGPIXELSY, 600}, {TECHNOLOGY, DT_RASPRINTER}, {RASTERCAPS, RC_BITBLT | RC_STRETCHDIB}};
  int refuseAbove = 1 << 30;  // the printer refuses stretches of more columns

  // Record
  DEVMODEA modeIn = {};
  // Calls that open something and calls that close it are counted apart, so a test can compare
  // each pair to find a handle, context, page or document left open.
  int opened = 0, closed = 0, dcs = 0, dcsDeleted = 0, docs = 0, docsEnded = 0, pages = 0, pagesEnded = 0;
  std::string document;
  std::vector<SqStretch> stretches;
  std::vector<uint8_t> enumBuffer;

  static SqFakePrinter& Get() {
    static SqFakePrinter printer;
    return printer;
  }
  // A made-up value that is only non-null; GDI itself must not be given it.
  static HDC FakeDC() { return reinterpret_cast<HDC>(0x5150); }

  static BOOL WINAPI EnumPrinters(DWORD, LPSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                                  LPDWORD returned) {
    SqFakePrinter& p = Get();
    *returned = 0;
    // A level other than 1 also succeeds with nothing listed, the same answer as for no printers.
    if (level != 1 || p.names.empty()) return *needed = 0, TRUE;
    DWORD bytes = DWORD(p.names.size() * sizeof(PRINTER_INFO_1A));
    // Each name needs its structure plus its text and terminator, so "Fake Printer" adds 12 + 1 =
    // 13 bytes to the structure's size.
    for (const std::string& name : p.names) bytes += DWORD(name.size() + 1);
    *needed = bytes;
    if (!buffer || size < bytes) return SetLastError(ERROR_INSUFFICIENT_BUFFER), FALSE;
    PRINTER_INFO_1A* info = reinterpret_cast<PRINTER_INFO_1A*>(buffer);
    // The texts are packed behind the array in the caller's buffer, so the pName pointers last
    // only as long as that buffer.
    char* text = reinterpret_cast<char*>(info + p.names.size());
    for (size_t i = 0; i < p.names.size(); ++i) {
      info[i] = {};
      strcpy(text, p.names[i].c_str());
      // An empty name is reported as a null pName, though its terminator still takes a byte of the
      // buffer.
      info[i].pName = p.names[i].empty() ? nullptr : text;
      text += p.names[i].size() + 1;
    }
    *returned = DWORD(p.names.size());
    return TRUE;
  }
  static BOOL WINAPI GetDefaultPrinter(LPSTR buffer, LPDWORD size) {
    const std::string& name = Get().defaultName;
    if (name.empty()) return SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
    // The size includes the terminator: for "Fake Printer" a buffer of 12 fails and 13 is asked
    // for.
    if (!buffer || *size < name.size() + 1) return *size = DWORD(name.size() + 1), FALSE;
    strcpy(buffer, name.c_str());
    return TRUE;
  }
  static BOOL WINAPI OpenPrinter(LPSTR, LPHANDLE handle, LPPRINTER_DEFAULTSA) {
    ++Get().opened;
    *handle = reinterpret_cast<HANDLE>(0x7070);
    return TRUE;
  }
  static BOOL WINAPI ClosePrinter(HANDLE) { return ++Get().closed, TRUE; }
  static LONG WINAPI DocumentProperties(HWND, HANDLE, LPSTR, PDEVMODEA out, PDEVMODEA in, DWORD mode) {
    if (mode == 0) return sizeof(DEVMODEA);
    if ((mode & DM_OUT_BUFFER) && out) {
      memset(out, 0, sizeof *out);
      out->dmSize = sizeof *out;
      out->dmFields = DM_COPIES | DM_PAPERSIZE;
      out->dmCopies = 1;
    }
    // The mode passed in is only recorded; it is not merged into the defaults written to out.
    if ((mode & DM_IN_BUFFER) && in) Get().modeIn = *in;
    return IDOK;
  }
  static int WINAPI DeviceCapabilities(LPCSTR name, LPCSTR, WORD what, LPSTR output, const DEVMODEA*) {
    SqFakePrinter& p = Get();
    if (what != DC_ENUMRESOLUTIONS) return -1;
    // Indexing the map adds an empty list for an unknown name, which gives the count 0.
    const auto& list = p.resolutions[name];
    auto forced = p.resolutionCount.find(name);
    // A forced count returns before the copy, so output stays untouched even if a list is set.
    if (forced != p.resolutionCount.end()) return forced->second;
    // A pair of LONGs is laid out like the two values DC_ENUMRESOLUTIONS writes per resolution, so
    // {600, 600} is copied as it stands.
    if (output) memcpy(output, list.data(), list.size() * sizeof(LONG) * 2);
    return int(list.size());
  }
  static HDC WINAPI CreateDC(LPCSTR, LPCSTR, LPCSTR, const DEVMODEA*) { return ++Get().dcs, FakeDC(); }
  static BOOL WINAPI DeleteDC(HDC) { return ++Get().dcsDeleted, TRUE; }
  static int WINAPI GetDeviceCaps(HDC, int index) { return Get().caps[index]; }
  static int WINAPI StartDoc(HDC, const DOCINFOA* info) {
    Get().document = info->lpszDocName ? info->lpszDocName : "(none)";
    return ++Get().docs;
  }
  static int WINAPI StartPage(HDC) { return ++Get().pages; }
  static int WINAPI EndPage(HDC) { return ++Get().pagesEnded; }
  static int WINAPI EndDoc(HDC) { return ++Get().docsEnded; }
  static int WINAPI StretchDIBits(HDC, int x, int y, int width, int height, int sourceX, int, int columns, int,
                                  const VOID* bits, const BITMAPINFO* info, UINT, DWORD) {
    SqFakePrinter& p = Get();
    // A refused stretch returns 0 and leaves no record, so stretches holds accepted ones only.
    if (columns > p.refuseAbove) return 0;
    const int bytes = info->bmiHeader.biBitCount / 8;
    // The pixel is taken from the first row in memory: at 24 bits and sourceX 10 it starts at byte
    // 30.
    const uint8_t* first = static_cast<const uint8_t*>(bits) + sourceX * bytes;
    p.stretches.push_back({x, y, width, height, sourceX, columns, info->bmiHeader.biBitCount,
                           std::vector<uint8_t>(first, first + bytes)});
    return 1;
  }
  static bool IsWindowsNT() { return true; }

  static const R0PrinterPort* Port() {
    static const R0PrinterPort port = {EnumPrinters, GetDefaultPrinter,  OpenPrinter, ClosePrinter,
                                       DocumentProperties, DeviceCapabilities, CreateDC, DeleteDC,
                                       GetDeviceCaps, StartDoc, StartPage, EndPage, EndDoc, StretchDIBits,
                                       IsWindowsNT};
    return &port;
  }
};

// A fresh fake printer in place, and the printer table read from it.
class SqFakePrinterScope {
public:
  SqFakePrinterScope() {
    SqFakePrinter::Get() = SqFakePrinter();
    SqFakePrinter::Get().resolutions["Fake Printer"] = {{600, 600}};
    R0PrinterSetPort(SqFakePrinter::Port());
    R0PrintShutdown();
  }
  ~SqFakePrinterScope() {
    // Shutdown comes before the port is taken away, so any printer call it makes still reaches the
    // fake.
    R0PrintShutdown();
    R0PrinterSetPort(nullptr);
  }
  SqFakePrinter& operator*() { return SqFakePrinter::Get(); }
  SqFakePrinter* operator->() { return &SqFakePrinter::Get(); }
};
