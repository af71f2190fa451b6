// The shell reaching into a later subsystem: must not build.
#include "maintenance/files.h"
