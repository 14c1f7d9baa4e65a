// Vertex and pixel shaders of the 3D library: two named lists that model
// files fill, the shaders made from assembly or high-level text by D3DX,
// their constant slots filled from the library's state, and the vertex
// layouts (built-in declarations, declaration texts, FVF texts).
#pragma once
#include <d3d9.h>
#include <d3dx9shader.h>

#include <cstddef>
#include <cstdint>

enum : int32_t {
  PR_SHADER_ASSEMBLY = 0,
  PR_SHADER_NONE = 1,  // the shader is not created
  PR_SHADER_HLSL = 2,
};

// A constant slot; a model file's 24-byte record fills it up to the
// values, a 56-byte record also fills the name.
struct PR_ShaderConstant {
  int32_t  reg;  // first constant register
  int32_t  source;
  uint32_t values[4];  // literal data
  char     name[32];   // the constant's name in a high-level shader
};
static_assert(sizeof(PR_ShaderConstant) == 56 && offsetof(PR_ShaderConstant, name) == 24);

struct PR_VertexShader {
  char                         name[32];
  char*                        code;
  int32_t                      codeLength;  // bytes, with the terminating zero
  uint32_t                     declarationCode;  // low 4 bits: texture-coordinate sets of the built-in declaration
  char*                        fvfText;  // the second text: an FVF text for the conversion, or empty
  int32_t                      fvfLength;
  char*                        declarationText;
  int32_t                      declarationLength;
  int32_t                      constantCount;
  PR_ShaderConstant*           constants;
  PR_VertexShader*             next;
  IDirect3DVertexShader9*      shader;
  IDirect3DVertexDeclaration9* declaration;
  int32_t                      sourceKind;
  ID3DXConstantTable*          constantTable;
  int32_t                      kind;  // profile: 1 "vs_2_0", 3 "vs_2_sw", else "vs_1_1"
};

struct PR_PixelShader {
  char                    name[32];
  char*                   code;
  int32_t                 codeLength;
  uint32_t                declarationCode;
  int32_t                 constantCount;
  PR_ShaderConstant*      constants;
  PR_PixelShader*         next;
  IDirect3DPixelShader9*  shader;
  int32_t                 sourceKind;
  ID3DXConstantTable*     constantTable;
  int32_t                 kind;  // 0 "ps_1_1", 1 "ps_1_2", 2 "ps_1_3", 3 "ps_1_4", 4 "ps_2_0", 6 "ps_2_sw", else "ps_1_1"
};

// Lists. Records come zeroed from the library's allocation hook, appended
// in creation order; names are compared case-blind over 31 characters.
PR_VertexShader* PR_AllocVertexShader();
PR_PixelShader*  PR_AllocPixelShader();
PR_VertexShader* PR_FindVertexShader(const char* name);
PR_PixelShader*  PR_FindPixelShader(const char* name);
PR_VertexShader* PR_GetVertexShaderList();
PR_PixelShader*  PR_GetPixelShaderList();

// Creation; failures show a box and leave the Direct3D object null.
void PR_InitializeVertexShader(PR_VertexShader* shader, const D3DVERTEXELEMENT9* elements);
void PR_InitializePixelShader(PR_PixelShader* shader);
void PR_InitializeHLSLVertexShader(PR_VertexShader* shader, const D3DVERTEXELEMENT9* elements);
void PR_InitializeHLSLPixelShader(PR_PixelShader* shader);

void PR_FreeVertexShader(PR_VertexShader* shader);
void PR_FreePixelShader(PR_PixelShader* shader);
void PR_FreeAllVertexShaders();
void PR_FreeAllPixelShaders();

// Constants: the staging copy and the uploads, and the slots' sources.
void PR_SetVertexShaderConstant(int reg, const float* data, int count);
void PR_SetPixelShaderConstant(int reg, const float* data, int count);
void PR_InitializeVertexShaderConstant(PR_VertexShader* shader, int n);
void PR_InitializePixelShaderConstant(PR_PixelShader* shader, int n);
void PR_InitializeHLSLVertexShaderConstant(PR_VertexShader* shader, int n);
void PR_InitializeHLSLPixelShaderConstant(PR_PixelShader* shader, int n);
void PR_SetHLSLVertexShaderConstant(PR_VertexShader* shader, const char* name, const float* data, int count);
int  PR_SetHLSLPixelShaderConstant(PR_PixelShader* shader, const char* name, const float* data, int count);
// Every slot of the shader, by its source kind (assembly or high-level).
void PR_UploadVertexShaderConstants(PR_VertexShader* shader);
void PR_UploadPixelShaderConstants(PR_PixelShader* shader);

// Vertex layouts.
enum { PR_MAX_DECL_ELEMENTS = 64 };  // elements a text may give, besides the end element
const D3DVERTEXELEMENT9* PR_GetDefaultVertexDeclaration(uint32_t code);
uint32_t PR_ParseFVF(const char* text, int* vertexSize);
// Writes at most 64 elements and the end element into elements, which holds
// PR_MAX_DECL_ELEMENTS + 1.
int PR_ParseVertexDecl(const char* text, D3DVERTEXELEMENT9* elements);
