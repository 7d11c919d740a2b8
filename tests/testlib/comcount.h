#pragma once

#include <iunknown.h>

namespace TestLib {

// The count of a counted object, read the only way the interface allows.
inline long countOf(IUnknown *object)
{
    object->AddRef();
    return static_cast<long>(object->Release());
}

} // namespace TestLib
