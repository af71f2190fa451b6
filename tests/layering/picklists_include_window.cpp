// The pick-list stores reaching into their editor window: must not build.
#include "entry/picklisteditor.h"
