// The shell reaching into a later subsystem: must not build.
#include "entry/addrds.h"
