#pragma once

#include "ipersiststream.h"

#include <cstdint>

// B196B28D-BAB4-101A-B69C-00AA00341D07
inline constexpr V_GUID_orbix IID_IPropertyPage_orbix{0xB196B28D, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                                                      0xAA,       0x00,   0x34,   0x1D, 0x07};
// B196B28B-BAB4-101A-B69C-00AA00341D07
inline constexpr V_GUID_orbix IID_ISpecifyPropertyPages_orbix{0xB196B28B, 0xBAB4, 0x101A, 0xB6, 0x9C, 0x00,
                                                              0xAA,       0x00,   0x34,   0x1D, 0x07};

using OLECHAR = unsigned short;
using LPOLESTR = OLECHAR *;

// Relative to the host window's content.
struct RECT
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
};

struct SIZE
{
    std::int32_t cx = 0;
    std::int32_t cy = 0;
};

// cb is sizeof(PROPPAGEINFO). The caller frees the three strings with free().
struct PROPPAGEINFO
{
    std::uint32_t cb = 0;
    LPOLESTR pszTitle = nullptr;
    SIZE size;
    LPOLESTR pszDocString = nullptr;
    LPOLESTR pszHelpFile = nullptr;
    std::uint32_t dwHelpContext = 0;
};

// pElems comes from malloc; the caller frees it with free().
struct CAUUID
{
    std::uint32_t cElems = 0;
    V_GUID_orbix *pElems = nullptr;
};

// The host's native window id, pointer-wide.
using HostWindowId = std::uintptr_t;

class IPropertyPageSite;

// How the host shows the editor inside one of its windows.
class IPropertyPage : public IUnknown
{
public:
    virtual HRESULT SetPageSite(IPropertyPageSite *site) = 0;
    virtual HRESULT Activate(HostWindowId parent, const RECT *rect, BOOL modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO *info) = 0;
    virtual HRESULT SetObjects(ULONG count, IUnknown **objects) = 0;
    // 1 or 5 show, 0 hides.
    virtual HRESULT Show(unsigned int command) = 0;
    virtual HRESULT Move(const RECT *rect) = 0;
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(const OLECHAR *helpDirectory) = 0;
    virtual HRESULT TranslateAccelerator(void *message) = 0;

protected:
    ~IPropertyPage() = default;
};

// Names the property pages of an object.
class ISpecifyPropertyPages : public IUnknown
{
public:
    virtual HRESULT GetPages(CAUUID *pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};
