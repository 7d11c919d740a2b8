/*
 * Provides the add-on's factory; the editor class is defined in its header.
 */
#include "vantorsingleaddon.h"

ORBIX_ADDON_FACTORY(VantorSingle_AddOn)
