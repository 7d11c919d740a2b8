#pragma once

#include <caddonbase_orbix.h>

class SurroundQObject;

// The surround plug-in's class id, in textual byte order; every entry carries it.
// clang-format off
inline constexpr V_GUID_orbix kSurroundClassId{0x86188FFD, 0x1AD8, 0x4BC1,
                                               0x92, 0xB0, 0xB3, 0x9A, 0x68, 0x9E, 0xBF, 0xC7};
// clang-format on

// The surround plug-in: the surround window (entry 1), the channel pairing dialog (2),
// the Sync tool window (3), Offline Edit (4), the re-synchronise dialog (5), Ch Copy and
// Ch Paste (6, 7) and the channel move dialog (8). Its companion keeps the check mark
// and enabled state of its Synchronization and Edit items current.
class SurroundAddOn final : public CAddOnBase_orbix
{
public:
    enum Entry {
        kSurroundEntry = 1,
        kPairingEntry,
        kSyncEntry,
        kOfflineEditEntry,
        kReSynchronizeEntry,
        kChCopyEntry,
        kChPasteEntry,
        kChMoveEntry,
    };

    SurroundAddOn();

    // The companion, once initialise gave both the services and the model.
    SurroundQObject *menuRefresher() const;

protected:
    bool fillEntry(int index, TAddOnEntry &entry) override;
    QWidget *newEditor(int windowId, HRESULT &result) override;

private:
    HRESULT channelCommand(int windowId);
};
