#pragma once

// Chief header of the application server: the Qt application inside the host's loop,
// and the marshalling of calls onto the GUI thread.
#include "cappserver_orbix.h"
#include "cmarshallreceiver_orbix.h"
#include "tmarshallevent_orbix.h"
