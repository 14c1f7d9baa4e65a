// Checks of names that become path parts.
#include "TallyNames.h"

#include "UtString.h"

#include <cctype>
#include <cstring>

// Decides whether text can serve as one folder entry, or as a ":"-separated chain of them. Both
// public checks compare strlen with the byte length to catch an embedded terminator, then pass
// each part to IsComponentText, which asks IsDeviceName last. Device names are matched without
// case and up to the first dot, so "con.txt" counts as CON.
static bool IsDeviceName(const char* text) {
  static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
  size_t stem = strcspn(text, ".");
  char upper[9] = {};
  // Eight characters and the terminator fill the buffer; a longer stem cannot equal any listed
  // device.
  if (stem >= sizeof upper) return false;
  for (size_t i = 0; i < stem; ++i) upper[i] = char(toupper(static_cast<unsigned char>(text[i])));
  for (const char* device : devices)
    if (!strcmp(upper, device)) return true;
  return stem == 4 && (!strncmp(upper, "COM", 3) || !strncmp(upper, "LPT", 3)) && upper[3] >= '0' &&
         upper[3] <= '9';
}

static bool IsComponentText(const char* text, size_t length) {
  if (length == 0 || length > 255 || !strcmp(text, ".") || !strcmp(text, "..")) return false;
  if (text[length - 1] == '.' || text[length - 1] == ' ') return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || strchr("\\/:*?\"<>|", c)) return false;
  }
  return !IsDeviceName(text);
}

bool TallyIsPathComponent(const UtString& name) {
  UtString copy(name);
  const char* text = copy.GetCString();
  size_t length = strlen(text);
  return length == copy.GetByteLength() && IsComponentText(text, length);
}

bool TallyIsContainerPath(const UtString& path) {
  UtString copy(path);
  const char* text = copy.GetCString();
  if (strlen(text) != copy.GetByteLength() || !*text) return false;
  for (;;) {
    const char* colon = strchr(text, ':');
    size_t length = colon ? size_t(colon - text) : strlen(text);
    char part[256];
    if (length >= sizeof part) return false;
    memcpy(part, text, length);
    part[length] = 0;
    if (!IsComponentText(part, length)) return false;
    if (!colon) return true;
    // A doubled or trailing colon leaves an empty part, which the next pass refuses.
    text = colon + 1;
  }
}
