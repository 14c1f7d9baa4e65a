// The two shader lists and the making of their Direct3D shaders from
// assembly or high-level text through D3DX. A failed shader stays in its
// list with a null Direct3D object; the drawing then goes without it.
#include "PR_Shader.h"

#include "PR_Buffer.h"
#include "PR_Error.h"
#include "PR_Hardware.h"
#include "PR_Memory.h"

#include <cctype>

// Keeps vertex and pixel shader records on two singly linked lists and turns a record's text into
// Direct3D objects. A record is appended zeroed and must have its text, length and source kind
// filled in before an initialize function is called. That function builds the text into byte code,
// makes the device objects from it and releases the byte code again. The free functions take a
// record off its list before giving back what it owns. Both record types share the same templates
// for list handling.
static PR_VertexShader* s_vertexShaders = nullptr;
static PR_PixelShader*  s_pixelShaders = nullptr;

PR_VertexShader* PR_GetVertexShaderList() { return s_vertexShaders; }
PR_PixelShader*  PR_GetPixelShaderList() { return s_pixelShaders; }

// Walks to the null link at the end and hangs the new record there, so the list keeps creation
// order. When the allocation fails the list is unchanged and the result is null.
template <typename T>
static T* Append(T*& list) {
  // The zeroing matters: a null next ends the list, and null object and text pointers let a record
  // be freed before it was ever initialized.
  T* record = static_cast<T*>(PR_MemAllocZeroed(sizeof(T)));
  if (!record) return nullptr;
  T** tail = &list;
  while (*tail) tail = &(*tail)->next;
  *tail = record;
  return record;
}

PR_VertexShader* PR_AllocVertexShader() { return Append(s_vertexShaders); }
PR_PixelShader*  PR_AllocPixelShader() { return Append(s_pixelShaders); }

// Names are kept in 32 characters, so only the first 31 count.
static bool SameName(const char* a, const char* b) {
  // Stops before index 31, the place of the terminating zero in a full 32-character name. Two
  // longer names that differ only from the 32nd character on count as equal.
  for (int i = 0; i < 31; ++i) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    const int ca = std::toupper(static_cast<unsigned char>(a[i]));
    const int cb = std::toupper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
  return true;
}

// Gives the first match in creation order, so an older record hides a later one with the same
// name.
template <typename T>
static T* Find(T* list, const char* name) {
  if (!name) return nullptr;
  for (T* s = list; s; s = s->next)
    if (SameName(s->name, name)) return s;
  return nullptr;
}

PR_VertexShader* PR_FindVertexShader(const char* name) { return Find(s_vertexShaders, name); }
PR_PixelShader*  PR_FindPixelShader(const char* name) { return Find(s_pixelShaders, name); }

// Takes the pointer by reference and clears it, so a second call does nothing and Build can return
// its code pointer after releasing it on failure.
template <typename T>
static void Release(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

static void FreeText(char*& text) {
  if (text) PR_MemFree(text);
  text = nullptr;
}

// D3DX may fail without giving an error buffer; the message box then gets an empty text, not a
// null pointer.
static const char* BufferText(ID3DXBuffer* buffer) {
  return buffer ? static_cast<const char*>(buffer->GetBufferPointer()) : "";
}

static const char* VertexProfile(int kind) {
  return kind == 1 ? "vs_2_0" : kind == 3 ? "vs_2_sw" : "vs_1_1";
}

// Kind indexes the table, so 4 gives "ps_2_0"; 5 and anything outside 0 to 6 give "ps_1_1".
static const char* PixelProfile(int kind) {
  static const char* const profiles[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_1_1", "ps_2_sw"};
  return kind >= 0 && kind < 7 ? profiles[kind] : "ps_1_1";
}

// Assembles the code (high-level: compiles it with entry "main" and the
// profile, keeping the constant table); a failure shows the tool's text
// in a box with the caption and gives null.
static ID3DXBuffer* Build(const char* text, int length, const char* profile, ID3DXConstantTable** table,
                          const char* caption) {
  // A record without text gives null with no message box.
  if (!text || length < 1) return nullptr;
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  // A null profile selects the assembler. The length counts the terminating zero, which the
  // assembler must not see as source: a 100-byte text is passed to it as 99 characters.
  HRESULT hr = profile ? D3DXCompileShader(text, UINT(length), nullptr, nullptr, "main", profile, 0, &code, &errors, table)
                       : D3DXAssembleShader(text, UINT(length - 1), nullptr, nullptr, 0, &code, &errors);
  if (FAILED(hr) || !code) {
    PR_MessageBox(2, BufferText(errors), caption);
    Release(code);
  }
  // Released on success too, since D3DX can return warnings beside valid code.
  Release(errors);
  return code;
}

// The Direct3D shader and declaration from compiled code.
static void CreateVertexObjects(PR_VertexShader* shader, ID3DXBuffer* code, const D3DVERTEXELEMENT9* elements) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  // With no byte code or no device, neither the shader nor the declaration is created.
  if (!code || !device) return;
  PR_SetVertexProcessing(1, 0);
  HRESULT hr = device->CreateVertexShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader->shader);
  if (FAILED(hr)) {
    shader->shader = nullptr;
    PR_MessageBox(2, "Invalid Shader!", PR_GetErrorString(hr));
  }
  // Runs even if the shader creation failed, so a record can hold a declaration without a shader;
  // each failure shows its own box.
  hr = device->CreateVertexDeclaration(elements, &shader->declaration);
  if (FAILED(hr)) {
    shader->declaration = nullptr;
    PR_MessageBox(2, "Invalid Shader Declaration!", PR_GetErrorString(hr));
  }
}

void PR_InitializeVertexShader(PR_VertexShader* shader, const D3DVERTEXELEMENT9* elements) {
  if (!shader || !elements || shader->sourceKind == PR_SHADER_NONE) return;
  if (shader->sourceKind == PR_SHADER_HLSL) return PR_InitializeHLSLVertexShader(shader, elements);
  ID3DXBuffer* code = Build(shader->code, shader->codeLength, nullptr, nullptr, "Vertex Shader Compiler Error");
  CreateVertexObjects(shader, code, elements);
  Release(code);
}

// Can be called directly, as it doesn't look at sourceKind. The constant table that Build stores
// in the record is later used to set constants by name.
void PR_InitializeHLSLVertexShader(PR_VertexShader* shader, const D3DVERTEXELEMENT9* elements) {
  if (!shader || !elements) return;
  ID3DXBuffer* code = Build(shader->code, shader->codeLength, VertexProfile(shader->kind), &shader->constantTable,
                            "HLSL Vertex Shader Compiler Error");
  CreateVertexObjects(shader, code, elements);
  Release(code);
}

static void CreatePixelObject(PR_PixelShader* shader, ID3DXBuffer* code) {
  IDirect3DDevice9* device = PR_GetHardwareState()->device;
  if (!code || !device) return;
  HRESULT hr = device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), &shader->shader);
  if (FAILED(hr)) {
    shader->shader = nullptr;
    PR_MessageBox(2, "Invalid Shader!", PR_GetErrorString(hr));
  }
}

void PR_InitializePixelShader(PR_PixelShader* shader) {
  if (!shader || shader->sourceKind == PR_SHADER_NONE) return;
  if (shader->sourceKind == PR_SHADER_HLSL) return PR_InitializeHLSLPixelShader(shader);
  ID3DXBuffer* code = Build(shader->code, shader->codeLength, nullptr, nullptr, "Pixel Shader Compiler Error");
  CreatePixelObject(shader, code);
  // The device keeps its own copy of the byte code, so the buffer can go whether or not the
  // creation worked.
  Release(code);
}

void PR_InitializeHLSLPixelShader(PR_PixelShader* shader) {
  if (!shader) return;
  ID3DXBuffer* code = Build(shader->code, shader->codeLength, PixelProfile(shader->kind), &shader->constantTable,
                            "HLSL Pixel Shader Compiler Error");
  CreatePixelObject(shader, code);
  Release(code);
}

// Walks the links, not the records, so removing the head needs no special case. A record that
// isn't on the list leaves it unchanged.
template <typename T>
static void Unlink(T*& list, T* shader) {
  for (T** link = &list; *link; link = &(*link)->next) {
    if (*link == shader) {
      *link = shader->next;
      return;
    }
  }
}

static void FreeConstants(PR_ShaderConstant*& constants, int32_t& count) {
  if (constants) PR_MemFree(constants);
  constants = nullptr;
  count = 0;
}

void PR_FreeVertexShader(PR_VertexShader* shader) {
  if (!shader) return;
  // Must come before the record is freed, because unlinking reads its next pointer. The caller's
  // pointer is dangling after this function.
  Unlink(s_vertexShaders, shader);
  Release(shader->shader);
  Release(shader->declaration);
  Release(shader->constantTable);
  FreeText(shader->code);
  FreeText(shader->fvfText);
  FreeText(shader->declarationText);
  FreeConstants(shader->constants, shader->constantCount);
  PR_MemFree(shader);
}

void PR_FreePixelShader(PR_PixelShader* shader) {
  if (!shader) return;
  Unlink(s_pixelShaders, shader);
  Release(shader->shader);
  Release(shader->constantTable);
  FreeText(shader->code);
  FreeConstants(shader->constants, shader->constantCount);
  PR_MemFree(shader);
}

// Each call unlinks the current head, which moves the list on and ends the loop.
void PR_FreeAllVertexShaders() {
  while (s_vertexShaders) PR_FreeVertexShader(s_vertexShaders);
}

void PR_FreeAllPixelShaders() {
  while (s_pixelShaders) PR_FreePixelShader(s_pixelShaders);
}
