#pragma once
// A subsystem including the application.
#include "app/settings.h"
