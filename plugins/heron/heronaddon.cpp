/*
 * Instantiates the add-on factory macro for the equalizer's editor class, Heron_AddOn.
 */
#include "heronaddon.h"

ORBIX_ADDON_FACTORY(Heron_AddOn)
