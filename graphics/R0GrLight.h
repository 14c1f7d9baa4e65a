// The engine's 16 lights: rows of a 3D-library light list, numbered from 1
// (0 is no light). A row is free while its type is -1 and carries the heap
// id of the context that made it.
#pragma once
#include "UtVector3D.h"

enum { R0_GR_LIGHT_COUNT = 16 };

int  R0GrLightsInit();
void R0GrLightsShutDown();
// A level's stop: the lights the calling heap made are freed, the rest stay.
void R0GrLightsFreeContext();
// The frame start hands the lights to the library's scene, in camera space.
void R0GrLightsTransform();

int R0GrLightCreate();  // white, off, at the origin; 0 when all 16 are used
int R0GrLightDestroy(int n);
int R0GrLightEnable(int n, int on);
int R0GrLightSetType(int n, int type);  // 1 point, 2 spot, any other directional (0)
int R0GrLightSetCone(int n, float inner, float outer);
int R0GrLightSetFalloff(int n, float value);  // 0.00001 or less becomes 10000
int R0GrLightSetStrength(int n, float value);
int R0GrLightSetPosition(int n, const UtVector3D* point);
int R0GrLightSetDirection(int n, const UtVector3D* vector);
int R0GrLightSetColor(int n, const float colour[3]);
int R0GrLightGetColor(int n, float colour[4]);  // alpha 1

struct PR_LightList;
PR_LightList* R0GrGetLightList();
