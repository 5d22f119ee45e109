#pragma once
// The bottom level reaching up.
#include "workspace/workspace.h"
