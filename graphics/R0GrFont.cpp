// GDI fonts and font resources.
#include "R0GrFont.h"

#include "GrResourceBlobs.h"
#include "R0Memory.h"
#include "R0MultiByte.h"
#include "R0String.h"
#include "RsBlob.h"

// Makes GDI fonts and wraps each handle in a small heap record that owns it. A font resource is
// first prepared in place, then its face name and character set go through the same creation call
// as the plain fonts. The default font is a borrowed pointer: setting it takes no ownership, and
// destroying that font clears it.
static R0GrFont* s_defaultFont = nullptr;

R0GrFont* R0GrCreateFont(const R0String* face, int width, int height, uint32_t style, uint8_t charset) {
  // The style bits combine freely: style 5 is 1 + 4, so bold and underlined but not italic.
  const int weight = (style & 1) ? FW_BOLD : FW_NORMAL;
  const DWORD italic = (style & 2) ? TRUE : FALSE, underline = (style & 4) ? TRUE : FALSE;
  HFONT handle = nullptr;
  // A null face takes the ANSI way with a null name, and GDI then picks a font by the other
  // attributes. An encoding that is neither ANSI nor UTF-16 makes no handle, so the result is
  // null.
  if (!face || face->encoding == R0_STRING_ANSI) {
    const char* name = face && face->data ? reinterpret_cast<const char*>(face->data) : nullptr;
    handle = CreateFontA(height, width, 0, 0, weight, italic, underline, FALSE, charset, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, name);
  } else if (face->encoding == R0_STRING_UTF16) {
    auto create = g_R0Wide.bound && g_R0Wide.CreateFontW ? g_R0Wide.CreateFontW : ::CreateFontW;
    handle = create(height, width, 0, 0, weight, italic, underline, FALSE, charset, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, reinterpret_cast<const wchar_t*>(face->data));
  }
  if (!handle) return nullptr;
  auto* font = static_cast<R0GrFont*>(R0MemoryAlloc(sizeof(R0GrFont)));
  if (!font) {
    // Only the record would have kept the handle, so without one the GDI object must go here or it
    // leaks.
    DeleteObject(handle);
    return nullptr;
  }
  font->font = handle;
  return font;
}

R0GrFont* R0GrCreateFontPlain(int width, int height, uint32_t style) {
  return R0GrCreateFont(nullptr, width, height, style, ANSI_CHARSET);
}

void R0GrDestroyFont(R0GrFont* font) {
  if (!font) return;
  if (font == s_defaultFont) s_defaultFont = nullptr;  // never selected after it is gone
  DeleteObject(font->font);
  R0MemoryFree(font);
}

void R0GrSetDefaultFont(R0GrFont* font) { s_defaultFont = font; }
R0GrFont* R0GrGetDefaultFont() { return s_defaultFont; }
int R0GrFontNoOp() { return 0; }

// The face name always ends up on its own inline buffer, its length held
// to that buffer and terminated: the stored record comes from a file.
int R0GrFontResourcePrepare(void* blob, uint32_t length) {
  auto* header = static_cast<RsBlobHeader*>(blob);
  // A prepared blob is left alone and gives 1. The creation call below tests for a negative result
  // only, so 0 and 1 both let it go on.
  if (header->prepared) return 1;
  if (length < sizeof(RsBlobHeader) + R0_FONT_RESOURCE_BYTES || header->size < R0_FONT_RESOURCE_BYTES)
    return RS_BLOB_BAD;
  auto* face = static_cast<R0String*>(RsResourceGetData(blob));
  R0StringFixInline(face);
  // The room is what the name field leaves behind the string record: 256 bytes, so an ANSI name
  // keeps at most 255 bytes and a UTF-16 name at most 254.
  const uint32_t room = R0_FONT_RESOURCE_NAME_BYTES - sizeof(R0String);
  const uint32_t terminator = face->encoding == R0_STRING_UTF16 ? 2 : 1;
  if (face->length > room - terminator) face->length = room - terminator;
  // The length counts bytes, so an odd one would split a UTF-16 unit: 7 becomes 6, and the
  // terminator then fills bytes 6 and 7.
  if (face->encoding == R0_STRING_UTF16) face->length &= ~1u;
  for (uint32_t i = 0; i < terminator; ++i) face->data[face->length + i] = 0;
  face->capacity = room;
  header->prepared = 1;
  return 0;
}

R0GrFont* R0GrCreateFontFromResource(void* blob, uint32_t width, uint32_t height, uint32_t style) {
  if (!blob) return nullptr;
  const auto* header = static_cast<const RsBlobHeader*>(blob);
  if (R0GrFontResourcePrepare(blob, uint32_t(sizeof(RsBlobHeader)) + header->size) < 0) return nullptr;
  const auto* data = static_cast<const uint8_t*>(RsResourceGetData(blob));
  // The character set is the single byte right behind the 280-byte name field.
  return R0GrCreateFont(reinterpret_cast<const R0String*>(data), int(width), int(height), style,
                        data[R0_FONT_RESOURCE_NAME_BYTES]);
}
