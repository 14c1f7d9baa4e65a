// The printer table, read once for the run: names and the resolutions each
// printer offers, and which row is the default printer.
#include "R0Debug.h"
#include "R0Memory.h"
#include "R0Print.h"
#include "R0PrinterPort.h"

#include <cstdio>
#include <cstring>

// Keeps a table of up to 31 installed printers with their names and resolutions, and finds the
// default printer in it. R0PrintInit reads it through R0PrintEnumPrinters, which stores the names
// first and then has R0PrintEnumResolutions query each printer by its stored name.
// R0PrintFindDefault asks the system for the default's name on each call and matches it against
// the table, which must have been read before. Spooler and GDI calls go through s_port, and the
// Windows family decides how resolutions and the default name are obtained.
static bool systemIsWindowsNT() { return (GetVersion() & 0x80000000u) == 0; }

// The entries are matched to R0PrinterPort by position. DeleteDC, StartPage, EndPage and EndDoc
// share one signature, so the compiler would not notice two of them swapped.
static const R0PrinterPort s_systemPort = {
  EnumPrintersA, GetDefaultPrinterA, OpenPrinterA, ClosePrinter, DocumentPropertiesA, DeviceCapabilitiesA, CreateDCA,
  DeleteDC,      GetDeviceCaps,      StartDocA,    StartPage,    EndPage,             EndDoc,              StretchDIBits,
  systemIsWindowsNT,
};
static const R0PrinterPort* s_port = &s_systemPort;

const R0PrinterPort* R0PrinterGetPort() { return s_port; }
// Only the pointer is kept, so a replacement table has to live for as long as it is set.
void R0PrinterSetPort(const R0PrinterPort* port) { s_port = port ? port : &s_systemPort; }

R0PrinterRow g_R0Printers[R0_PRINTER_ROWS];
int32_t g_R0PrinterCount = 0;

// The table outlives every level, so its names live in the global heap.
static void setName(R0PrinterRow& row, const char* name) {
  const R0HeapID heap = R0MemoryGetHeapID();
  R0MemorySetHeapID(R0_HEAP_GLOBAL);
  // A second read reuses the string a row already has.
  if (!row.name) row.name = R0StringCreate();
  if (row.name) R0StringAssignCString(row.name, name, R0_STRING_ANSI);
  R0MemorySetHeapID(heap);
}

static const char* nameOf(int index) {
  return static_cast<const char*>(R0StringGetCString(g_R0Printers[index].name));
}

void R0PrintInit() {
  // A count of 0 means either not read or no printer, so without printers each call asks the
  // system again.
  if (g_R0PrinterCount == 0 && !R0PrintEnumPrinters()) g_R0PrinterCount = 0;
}

void R0PrintShutdown() {
  for (R0PrinterRow& row : g_R0Printers) {
    const R0HeapID heap = R0MemoryGetHeapID();
    // The names were created with the global heap selected, so it is selected again to free them.
    R0MemorySetHeapID(R0_HEAP_GLOBAL);
    R0StringFree(row.name);
    R0MemorySetHeapID(heap);
    row = R0PrinterRow{};
  }
  g_R0PrinterCount = 0;
}

bool R0PrintHasPrinters() { return g_R0PrinterCount != 0; }

bool R0PrintEnumPrinters() {
  const DWORD which = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, returned = 0;
  s_port->enumPrinters(which, nullptr, 1, nullptr, 0, &needed, &returned);
  // Nothing needed counts as success with an empty table, while the failures below return false
  // and leave the count as it was.
  if (needed == 0) {
    R0DebugPrintf("No printers to enumerate\n");
    g_R0PrinterCount = 0;
    return true;
  }
  BYTE* buffer = static_cast<BYTE*>(R0MemoryAlloc(needed));
  if (!buffer) {
    R0DebugPrintf("Out of memory\n");
    return false;
  }
  if (!s_port->enumPrinters(which, nullptr, 1, buffer, needed, &needed, &returned)) {
    R0DebugPrintf("Failed to enumerate printers\n");
    R0MemoryFree(buffer);
    return false;
  }
  const PRINTER_INFO_1A* info = reinterpret_cast<const PRINTER_INFO_1A*>(buffer);
  g_R0PrinterCount = returned < DWORD(R0_PRINTER_ROWS) ? int32_t(returned) : R0_PRINTER_ROWS;
  for (int i = 0; i < g_R0PrinterCount; ++i) {
    char fallback[32];
    snprintf(fallback, sizeof fallback, "Printer%d", i);
    // The names point into the buffer and are copied before it is freed. A fourth printer without
    // a name becomes Printer3.
    setName(g_R0Printers[i], info[i].pName && info[i].pName[0] ? info[i].pName : fallback);
  }
  R0MemoryFree(buffer);
  return R0PrintEnumResolutions();
}

// The printable size in pixels as the row's only pair.
static void printableSize(R0PrinterRow& row, const char* name) {
  row.resolutionCount = 0;
  HDC dc = s_port->createDC(nullptr, name, nullptr, nullptr);
  if (!dc) return;
  row.resolutionCount = 1;
  row.resolutions[0][0] = s_port->getDeviceCaps(dc, HORZRES);
  row.resolutions[0][1] = s_port->getDeviceCaps(dc, VERTRES);
  s_port->deleteDC(dc);
}

bool R0PrintEnumResolutions() {
  const bool nt = s_port->isWindowsNT();
  for (int i = 0; i < g_R0PrinterCount; ++i) {
    R0PrinterRow& row = g_R0Printers[i];
    const char* name = nameOf(i);
    // Off the NT family the count is set to 32 without asking, which sends the row to
    // printableSize.
    const int count = nt ? s_port->deviceCapabilities(name, nullptr, DC_ENUMRESOLUTIONS, nullptr, nullptr) : 32;
    // The pairs array below has room for 31 entries, so a longer list is not read at all.
    if (count >= 32) {
      printableSize(row, name);
      continue;
    }
    row.resolutionCount = count;
    if (count <= 0) continue;
    LONG pairs[R0_PRINTER_RESOLUTIONS][2] = {};
    // The loop below uses the first query's count; the array starts zeroed, so pairs this call
    // does not fill read as 0.
    if (s_port->deviceCapabilities(name, nullptr, DC_ENUMRESOLUTIONS, reinterpret_cast<LPSTR>(pairs), nullptr) <= 0)
      row.resolutionCount = 0;
    for (int k = 0; k < row.resolutionCount; ++k) {
      row.resolutions[k][0] = pairs[k][0];
      row.resolutions[k][1] = pairs[k][1];
    }
  }
  return true;
}

// The default printer's name into a buffer the caller frees; null when none.
static char* defaultNameNT() {
  DWORD size = 0;
  // Without a buffer this call only reports the size, terminator included; if it stays 0, the
  // function ends with null.
  s_port->getDefaultPrinter(nullptr, &size);
  char* name = size ? static_cast<char*>(R0MemoryAlloc(size)) : nullptr;
  if (size && !name) {
    R0DebugPrintf("Out of memory\n");
    return nullptr;
  }
  if (!name || !s_port->getDefaultPrinter(name, &size)) {
    R0DebugPrintf("No default printer selected\n");
    R0MemoryFree(name);
    return nullptr;
  }
  return name;
}

static char* defaultName95() {
  DWORD needed = 0, returned = 0;
  s_port->enumPrinters(PRINTER_ENUM_DEFAULT, nullptr, 5, nullptr, 0, &needed, &returned);
  if (needed == 0) return nullptr;
  BYTE* buffer = static_cast<BYTE*>(R0MemoryAlloc(needed));
  if (!buffer) {
    R0DebugPrintf("Out of memory\n");
    return nullptr;
  }
  // Stays null on each failing branch, so the buffer is freed in one place. A name that is found
  // lies inside that buffer and has to be copied out first.
  char* name = nullptr;
  const PRINTER_INFO_5A* info = reinterpret_cast<const PRINTER_INFO_5A*>(buffer);
  if (!s_port->enumPrinters(PRINTER_ENUM_DEFAULT, nullptr, 5, buffer, needed, &needed, &returned))
    R0DebugPrintf("Failed to enumerate default printer\n");
  else if (returned == 0 || !info->pPrinterName)
    R0DebugPrintf("No default printer selected\n");
  else if ((name = static_cast<char*>(R0MemoryAlloc(uint32_t(strlen(info->pPrinterName) + 1)))))
    strcpy(name, info->pPrinterName);
  R0MemoryFree(buffer);
  return name;
}

// The match is exact, and the first equal row wins. A default printer added after the table was
// read, or left out past the 31st row, gives -1.
int R0PrintFindDefault() {
  char* name = s_port->isWindowsNT() ? defaultNameNT() : defaultName95();
  if (!name) return -1;
  int found = -1;
  for (int i = 0; i < g_R0PrinterCount && found < 0; ++i)
    if (strcmp(nameOf(i), name) == 0) found = i;
  R0MemoryFree(name);
  return found;
}
