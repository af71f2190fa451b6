// The readings model reaching into a window: must not build.
#include "shell/displayrecord.h"
