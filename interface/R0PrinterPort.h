// The spooler and GDI calls printing makes, as one table: the system's
// functions by default, a fake printer in tests.
#pragma once
#include <windows.h>
#include <winspool.h>

struct R0PrinterPort {
  decltype(&EnumPrintersA) enumPrinters;
  decltype(&GetDefaultPrinterA) getDefaultPrinter;
  decltype(&OpenPrinterA) openPrinter;
  decltype(&ClosePrinter) closePrinter;
  decltype(&DocumentPropertiesA) documentProperties;
  decltype(&DeviceCapabilitiesA) deviceCapabilities;
  decltype(&CreateDCA) createDC;
  decltype(&DeleteDC) deleteDC;
  decltype(&GetDeviceCaps) getDeviceCaps;
  decltype(&StartDocA) startDoc;
  decltype(&StartPage) startPage;
  decltype(&EndPage) endPage;
  decltype(&EndDoc) endDoc;
  decltype(&StretchDIBits) stretchDIBits;
  bool (*isWindowsNT)();
};

const R0PrinterPort* R0PrinterGetPort();
void                 R0PrinterSetPort(const R0PrinterPort* port);  // null: the system's
