// The model with what it links: the engine and the reading type.
#include "model/creation.h"
#include "model/picklist.h"
#include "model/reading.h"
#include "platform/dao/dao.h"
