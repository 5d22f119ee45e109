// A tool window reaching into the frame.
#include "app/win32/controls.h"
