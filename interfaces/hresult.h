#pragma once

#include <cstdint>

// Results of every COM-style operation: 0 is success, a negative value failure.
// 32 bits on every platform, so that 0x80000001 and friends stay negative.
using HRESULT = std::int32_t;
using ULONG = unsigned long;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80000001u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x80000002u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80000003u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80000004u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80000005u);
inline constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80000006u);
inline constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80000007u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80000008u);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80000009u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
