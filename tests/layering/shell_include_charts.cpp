// The shell reaching into a later subsystem: must not build.
#include "charts/register.h"
