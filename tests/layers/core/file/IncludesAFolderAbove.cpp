// The layer check must refuse this file: the open file sits below the map,
// and an include from the map would run back up.
#include "core/map/CellClass.h"
