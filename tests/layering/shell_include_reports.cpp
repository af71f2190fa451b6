// The shell reaching into a later subsystem: must not build.
#include "reports/report_engine.h"
