#pragma once

#include "guid.h"

#include <cstddef>
#include <cstring>
#include <string_view>

class QString;
class QKeySequence;
class IGenericEditorPluginInterface_orbix;

// What the editor does with an entry (TAddOnEntry::flags). Bits 0x400 and up are unused.
enum TAddOnEntryFlag : unsigned short {
    kEntrySingleInstance = 0x001,  // an open window with the same key is only activated
    kEntrySeparatorBefore = 0x002, // a menu separator before the item
    kEntryModalDialog = 0x008,     // executed, then deleted; never in the workspace or the layout
    kEntryNoBusyBracket = 0x010,   // a command: no busy bracket, no wait cursor
    kEntryReturnDialog = 0x020,    // with kEntryModalDialog: handed to a caller who asks for it
    kEntryOpenWithAll = 0x040,     // opened when a plug-in is asked for entry 0
    kEntryToolWindow = 0x080,      // a tool window that stays on top
    kEntryKeepOnClose = 0x100,     // closing hides the window instead of destroying it
    kEntryExclusive = 0x200,       // closes the windows of the plug-in's other entries first
};

inline constexpr unsigned short kDefaultEntryOrder = 2900;
inline constexpr std::size_t kAddOnTagLength = 8;

// One window or command that a plug-in offers. The plug-in allocates it in getEntry and
// frees it in freeEntry; the editor copies what it needs in between. The record owns
// caption, shortcut and menuPath. The member initialisers are the defaults of a fresh
// record. Shared between separately built libraries: the field order is fixed.
struct TAddOnEntry
{
    V_GUID_orbix classId{};                                // native layout (swapGuidByteOrder)
    IGenericEditorPluginInterface_orbix *server = nullptr; // null: the plug-in object itself
    int pageId = 0;                                        // 0: the entry index & 0x3FFF
    QString *caption = nullptr;
    QKeySequence *shortcut = nullptr;
    QString *menuPath = nullptr;                           // "[/]"-separated; null: no menu item
    unsigned short menuOrder = kDefaultEntryOrder;
    unsigned short itemOrder = kDefaultEntryOrder;
    unsigned short flags = kEntrySingleInstance;
    char tag[10] = {};                                     // 8 characters and a NUL; empty: none
    short reserved = 0;
    int tagValue = 0;
    int windowId = 0;                                      // below 1: the entry index & 0x3FFF
    int menuId = -1;
    int itemId = -1;                                       // -1: Qt chooses
};

#if defined(__x86_64__)
static_assert(offsetof(TAddOnEntry, server) == 16 && offsetof(TAddOnEntry, pageId) == 24
              && offsetof(TAddOnEntry, caption) == 32 && offsetof(TAddOnEntry, shortcut) == 40
              && offsetof(TAddOnEntry, menuPath) == 48 && offsetof(TAddOnEntry, menuOrder) == 56
              && offsetof(TAddOnEntry, itemOrder) == 58 && offsetof(TAddOnEntry, flags) == 60
              && offsetof(TAddOnEntry, tag) == 62 && offsetof(TAddOnEntry, reserved) == 72
              && offsetof(TAddOnEntry, tagValue) == 76 && offsetof(TAddOnEntry, windowId) == 80
              && offsetof(TAddOnEntry, menuId) == 84 && offsetof(TAddOnEntry, itemId) == 88
              && sizeof(TAddOnEntry) == 96,
              "TAddOnEntry is shared between libraries: keep its layout");
#endif

// The tag is written and read with a bound: at most kAddOnTagLength characters, whatever
// the other side put into the array.
inline void setAddOnEntryTag(TAddOnEntry &entry, const char *tag)
{
    std::memset(entry.tag, 0, sizeof entry.tag);
    if (tag)
        std::memcpy(entry.tag, tag, strnlen(tag, kAddOnTagLength));
}

inline std::string_view addOnEntryTag(const TAddOnEntry &entry)
{
    return std::string_view(entry.tag, strnlen(entry.tag, kAddOnTagLength));
}
