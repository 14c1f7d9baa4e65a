// What the draw objects call of the mesh queries and the bounds debug
// drawing; the draw objects include this name.
#pragma once
#include "ClDrawObjectBounds.h"
#include "ClDrawObjectQuery.h"
