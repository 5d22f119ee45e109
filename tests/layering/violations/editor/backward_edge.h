#pragma once
// Editor including palette: the edge points the other way.
#include "palette/palette_ops.h"
