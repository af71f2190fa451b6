// The maintenance file library with what it links: the engine, the reading
// type and the pick-list stores.
#include "maintenance/files.h"
#include "model/picklist.h"
#include "model/reading.h"
#include "platform/dao/dao.h"
