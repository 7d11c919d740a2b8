#pragma once

#include <hresult.h>

#include <new>

// No exception leaves an interface operation: whatever a plug-in's own code throws ends
// here as a result code.
namespace NSAddOnFrame {

// Only inside a catch block.
inline HRESULT caughtExceptionResult() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

template <class F>
HRESULT guardedResult(F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        return caughtExceptionResult();
    }
}

// A value-returning operation: null (or zero) and the failure code through result.
template <class R, class F>
R guardedValue(HRESULT *result, F &&f) noexcept
{
    try {
        return f();
    } catch (...) {
        if (result)
            *result = caughtExceptionResult();
        return R{};
    }
}

} // namespace NSAddOnFrame
