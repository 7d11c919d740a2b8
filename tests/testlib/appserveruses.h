#pragma once

#include <appserver.h>

namespace TestLib {

// How many users the application server has, besides this question.
inline int appServerUses()
{
    CAppServer_orbix *server = CAppServer_orbix::Instance();
    const long uses = server->usageCount() - 1;
    server->release();
    return int(uses);
}

} // namespace TestLib
