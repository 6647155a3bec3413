// The settings file lives in settings/; this name stays for the window's
// sources that still include it from here.
#pragma once

#include "settings/Settings.h"
