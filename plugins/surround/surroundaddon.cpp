/*
 * Lists the plug-in's menu entries and answers the editor when it asks for one, either with a new
 * window or by carrying out a command at once. The rows of kEntries stand in the order of the
 * Entry ids, and newEditor switches on those ids, so both have to change together. fillEntry also
 * creates the companion object and lets it watch two menus. newEditor answers in two ways, the
 * returned widget and result, and a command gives no widget but may still succeed. The model can
 * be null, and each path that needs it tests for that.
 */
#include "surroundaddon.h"

#include "askuser2syncieditorextensions.h"
#include "chmoveieditorextensions.h"
#include "pairingieditorextensions.h"
#include "surroundchannels.h"
#include "surroundieditorextensions.h"
#include "surroundqobject.h"
#include "syncieditorextensions.h"

#include <conoffbutton_orbix.h>
#include <iconsolememapi.h>
#include <imemapi.h>
#include <parentwidgetof.h>

namespace {

// Rows of the same menu share one of these values, so that they agree on where the menu stands.
constexpr unsigned short kWindowsMenuOrder = 300;
constexpr unsigned short kSynchronizationMenuOrder = 400;
constexpr unsigned short kEditMenuOrder = 200;

// clang-format off
constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kSurroundClassId, .caption = "Surround", .menuPath = "&Windows[/]Surround Editor",
     .shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_6),
     .menuOrder = kWindowsMenuOrder, .itemOrder = 601, .tag = "SURREDIT"},
    {.classId = kSurroundClassId, .caption = "Pairing?",
     .flags = kEntrySingleInstance | kEntryModalDialog | kEntryReturnDialog},
    {.classId = kSurroundClassId, .caption = "Sync", .menuPath = "&Windows[/]Sync",
     .shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_1),
     .menuOrder = kWindowsMenuOrder, .itemOrder = 100,
     .flags = kEntrySingleInstance | kEntryToolWindow, .tag = "SYNC____", .tagValue = 2},
    {.classId = kSurroundClassId, .menuPath = "&Synchronization[/]Offline Edit",
     .menuOrder = kSynchronizationMenuOrder, .itemOrder = 200},
    {.classId = kSurroundClassId, .menuPath = "&Synchronization[/]Re-Synchronize...",
     .menuOrder = kSynchronizationMenuOrder, .itemOrder = 100,
     .flags = kEntryModalDialog | kEntryReturnDialog},
    {.classId = kSurroundClassId, .menuPath = "&Edit[/]Ch Copy",
     .shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_C),
     .menuOrder = kEditMenuOrder, .itemOrder = 300,
     .flags = kEntrySingleInstance | kEntrySeparatorBefore | kEntryNoBusyBracket},
    {.classId = kSurroundClassId, .menuPath = "&Edit[/]Ch Paste",
     .shortcut = QKeyCombination(Qt::ControlModifier, Qt::Key_V),
     .menuOrder = kEditMenuOrder, .itemOrder = 400,
     .flags = kEntrySingleInstance | kEntryNoBusyBracket},
    {.classId = kSurroundClassId, .caption = "Ch Move", .menuPath = "&Edit[/]Ch Move...",
     .menuOrder = kEditMenuOrder, .itemOrder = 500,
     .flags = kEntrySingleInstance | kEntryModalDialog | kEntryReturnDialog},
};
// clang-format on

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "SurroundAddOn",
    .variant = TAddOnVariant_orbix::ModelAndServices,
    .pictureFolder = ":/orbix/surround/pictures",
    .entries = kEntries,
};

} // namespace

SurroundAddOn::SurroundAddOn()
    : CAddOnBase_orbix(kDefinition)
{ }

// The cast holds because fillEntry sets no other type of companion; the result is null until that
// has happened.
SurroundQObject *SurroundAddOn::menuRefresher() const
{
    return static_cast<SurroundQObject *>(companion());
}

bool SurroundAddOn::fillEntry(int index, TAddOnEntry &entry)
{
    // Made on the first call that finds both services and model; later calls reuse it.
    if (!companion() && services() && model())
        setCompanion(new SurroundQObject(services(), model()));
    if (!CAddOnBase_orbix::fillEntry(index, entry))
        return false;
    // The editor asks for every entry while it builds its menus: the two menus exist by then.
    if (SurroundQObject *refresher = menuRefresher()) {
        if (index == kOfflineEditEntry)
            refresher->watchSynchronizationMenu();
        else if (index == kChMoveEntry)
            refresher->watchEditMenu();
    }
    return true;
}

QWidget *SurroundAddOn::newEditor(int windowId, HRESULT &result)
{
    // Failure is the starting value, so each early return below reports it without setting it
    // again.
    result = E_FAIL;
    IMemAPI *memAPI = model();
    switch (windowId) {
    case kSurroundEntry: {
        auto *window = newEditorWindow<SurroundIEditorExtensions>(windowContext(windowId));
        // The window is the receiver too, so the connection ends with it.
        QObject::connect(window->pair_button, &QAbstractButton::clicked, window,
                         &SurroundIEditorExtensions::invokePairingDialog);
        result = S_OK;
        return window;
    }
    case kPairingEntry:
        // The dialog's parent widget is reached through the model, so without one it isn't opened.
        if (!memAPI)
            return nullptr;
        result = S_OK;
        return newEditorWindow<PairingIEditorExtensions>(windowContext(windowId),
                                                         parentWidgetOf(memAPI->clientServices()));
    case kSyncEntry:
        result = S_OK;
        return newEditorWindow<SyncIEditorExtensions>(windowContext(windowId));
    case kOfflineEditEntry:
        // Flips bit 0 and keeps the other bits: state 3 becomes 2, and 2 becomes 3 again.
        if (memAPI)
            result = memAPI->setOnlineState(memAPI->onlineState() ^ 1);
        return nullptr;
    // Both low bits are needed: 3 passes, while 1 or 2 returns null with E_FAIL.
    case kReSynchronizeEntry:
        // Only while the editor is online with a console that answers.
        if (!memAPI || (memAPI->onlineState() & 3) != 3)
            return nullptr;
        result = S_OK;
        return newEditorWindow<AskUser2SyncIEditorExtensions>(windowContext(windowId),
                                                              parentWidgetOf(memAPI->clientServices()));
    case kChCopyEntry:
    case kChPasteEntry:
        // The widget is null even on success; the command's own result is what tells.
        result = channelCommand(windowId);
        return nullptr;
    case kChMoveEntry:
        if (!memAPI)
            return nullptr;
        result = S_OK;
        return newEditorWindow<ChMoveIEditorExtensions>(windowContext(windowId),
                                                        parentWidgetOf(memAPI->clientServices()));
    default:
        return nullptr;
    }
}

// Ids other than kChCopyEntry paste, so only the two channel commands may be passed in.
HRESULT SurroundAddOn::channelCommand(int windowId)
{
    IMemAPI *memAPI = model();
    IConsoleMemAPI *console = memAPI ? memAPI->consoleMemAPI(0) : nullptr;
    if (!console)
        return E_FAIL;
    // Read when the command runs, so a copy and a later paste can act on different channels.
    const int channel = NSSurroundChannels::selectedChannel(*console);
    return windowId == kChCopyEntry ? console->copyChannel(channel) : console->pasteChannel(channel);
}

ORBIX_ADDON_FACTORY(SurroundAddOn)
