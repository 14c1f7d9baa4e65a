// Deformation of skinned character meshes on the processor: positions from
// the weighted bones, face and vertex normals in 1/1024 units, the refresh
// of the mesh's hardware buffers, and the vertex buffers of morph frames.
#pragma once
#include "PR_Entity.h"
#include "R0CHR_Instance.h"
#include "R0CHR_WeightData.h"

void CHR_DeformMesh(PR_Object* mesh, PR_Entity* bones, const R0CHR_WeightData* weights, int omitNormals);
void CHR_InitializeFaceNormals(PR_Object* model);
// The integer average of each vertex's face normals, not renormalised.
void CHR_InitializeVertexNormals(PR_Object* model);
void CHR_ConvertMRPToD3D(R0CHR_MorphData* morph, int typeIndex, int layerIndex);
