// The shell reaching into a later subsystem: must not build.
#include "listings/display.h"
