#pragma once

#include "memapi_global.h"

#include <QAnyStringView>
#include <QString>

// What a block of the console's memory holds, in words a user reads (the progress of a
// synchronisation names the block it moves); null for a block without a title.
ORBIX_MEMAPI_EXPORT QString consoleBlockTitle(QAnyStringView blockName);
