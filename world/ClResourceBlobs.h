// The preparations of the world subsystem's resource blobs, each turning a
// stored blob of length bytes into its run-time form in place, once (1 when
// it was prepared already, else 0; -3010 for a blob that does not hold
// together), and the writers that turn a prepared collision tree or grid map
// back into one flat blob.
#pragma once
#include <cstdint>

int ClCollisionShapePrepare(void* blob, uint32_t length);
int ClAabbTreePrepare(void* blob, uint32_t length);
int R0EmitterDefinitionPrepare(void* blob, uint32_t length);
int MpSplinePrepare(void* blob, uint32_t length);
int ClGridMapPrepare(void* blob, uint32_t length);
int R0AnimPrepare(void* blob, uint32_t length);

// Section bits of a written tree: 0x1 triangle records and lists, 0x2
// vertices. The tree's size, or 0 when the buffer is smaller.
uint32_t ClAabbTreeWrite(const void* tree, void* buffer, uint32_t bufferSize, uint32_t sections);
// The bytes written, 0 when the buffer is smaller than the map's blob.
uint32_t ClGridMapWrite(const void* map, void* buffer, uint32_t bufferSize);
