// liborbix_saveload_addon: the session commands of the File, Edit and Help menus, and the
// View menu with the active window's layers. Every entry is a command: no windows.
#include "saveloadhelper.h"
#include "saveloadqobject.h"

#include <caddonbase_orbix.h>
#include <iclientservices.h>
#include <imemapi.h>
#include <parentwidgetof.h>
#include <tdocusaveload_orbix.h>

#include <QMenu>

namespace {

constexpr V_GUID_orbix kSaveLoadClassId{0x9D2D1E8B, 0xFBF8, 0x4B34, 0x8E, 0x98, 0xDB, 0x7F, 0x61, 0x9D, 0xFA, 0xEF};
constexpr unsigned short kCommandFlags = kEntrySingleInstance | kEntryNoBusyBracket;

// One-based positions of the rows in kEntries, so kRedo = 7 is the seventh row. The first four
// must also equal SaveLoadHelper::Action, because newEditor hands the index over unchanged as the
// action.
enum Entry { kNew = 1, kOpen, kSave, kSaveAs, kHelp, kUndo, kRedo, kView };

// The row order is the Entry order: moving or inserting a row without changing the enum makes a
// menu item run another command. Undo and Redo also carry an itemId, by which SaveLoadQObject
// finds their actions to enable or disable them.
constexpr TAddOnEntryRow_orbix kEntries[] = {
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&File[/]New Session",
     .shortcut = Qt::CTRL | Qt::Key_N,
     .menuOrder = 100,
     .itemOrder = 100,
     .flags = kCommandFlags},
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&File[/]Open Session...",
     .shortcut = Qt::CTRL | Qt::Key_O,
     .menuOrder = 100,
     .itemOrder = 200,
     .flags = kCommandFlags},
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&File[/]Save Session...",
     .shortcut = Qt::CTRL | Qt::Key_S,
     .menuOrder = 100,
     .itemOrder = 300,
     .flags = kCommandFlags},
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&File[/]Save Session As...",
     .menuOrder = 100,
     .itemOrder = 400,
     .flags = kCommandFlags},
    {.classId = kSaveLoadClassId,
     .caption = "Help",
     .menuPath = "&Help[/]Help",
     .shortcut = QKeyCombination(Qt::Key_F1),
     .menuOrder = 600,
     .itemOrder = 100,
     .flags = kCommandFlags},
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&Edit[/]Undo",
     .shortcut = Qt::CTRL | Qt::Key_Z,
     .menuOrder = 200,
     .itemOrder = 100,
     .flags = kCommandFlags,
     .itemId = SaveLoadQObject::kUndoItemId},
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&Edit[/]Redo",
     .shortcut = Qt::CTRL | Qt::Key_Y,
     .menuOrder = 200,
     .itemOrder = 200,
     .flags = kCommandFlags,
     .itemId = SaveLoadQObject::kRedoItemId},
    {.classId = kSaveLoadClassId,
     .caption = "SaveLoad Actions",
     .menuPath = "&View[/]N/A",
     .menuOrder = 500,
     .itemOrder = 100,
     .flags = kCommandFlags},
};

constexpr TAddOnDefinition_orbix kDefinition{
    .className = "SaveLoadAddOn",
    .variant = TAddOnVariant_orbix::ModelAndServices,
    .entries = kEntries,
};

} // namespace

// Turns a chosen entry into a command and keeps one SaveLoadQObject as companion, which holds the
// running session command and receives the menu signals.
class SaveLoadAddOn final : public CAddOnBase_orbix
{
public:
    SaveLoadAddOn()
        : CAddOnBase_orbix(kDefinition)
    { }

protected:
    // Besides filling the entry, this connects the menus. Edit is wired at kRedo, the later of its
    // two rows, and View at its single row; an entry that the base class refuses wires nothing.
    bool fillEntry(int index, TAddOnEntry &entry) override
    {
        if (!CAddOnBase_orbix::fillEntry(index, entry))
            return false;
        if (index == kRedo)
            wireEditMenu();
        else if (index == kView)
            wireViewMenu();
        return true;
    }

    // Always returns null, since no entry has a window; the outcome is reported through result
    // alone.
    QWidget *newEditor(int index, HRESULT &result) override
    {
        // Stays in force on each path that refuses the command, such as a missing service, a model
        // without a session document or an unknown index.
        result = E_FAIL;
        IClientServices *services = this->services();
        IMemAPI *model = this->model();
        if (!services || !model || !dynamic_cast<NS_Utilities::TDocuSaveLoad_orbix *>(model->documentObject()))
            return nullptr;
        SaveLoadQObject *menus = menuObject();
        // One session command at a time: the next one waits until the user is done.
        const bool commandRunning = menus && menus->commandActive();
        switch (index) {
        case kNew:
        case kOpen:
        case kSave:
        case kSaveAs:
            if (commandRunning || !menus)
                return nullptr;
            // The helper only starts its 50 ms wait here, so S_OK means that the command was
            // accepted, not that it succeeded. Later failures are shown to the user by the helper
            // itself.
            menus->setCommand(new SaveLoadHelper(model, parentWidgetOf(services), index, menus));
            result = S_OK;
            break;
        case kHelp:
            result = services->showHelpDocument(QStringLiteral("TH_ORBIX"));
            break;
        case kUndo:
        case kRedo:
            // Undo and Redo are refused with E_FAIL while a session command waits or runs, as it
            // may be replacing or saving the document. The argument is true for Undo and false for
            // Redo.
            if (!commandRunning)
                result = model->undoRedo(index == kUndo);
            break;
        case kView:
            // The menu is filled when it is about to show, so choosing the placeholder item has
            // nothing to do.
            result = S_OK;
            break;
        default:
            break;
        }
        return nullptr;
    }

private:
    // Made on first need, once the services and the model are known.
    SaveLoadQObject *menuObject()
    {
        // Until both are known this returns null and a later call tries again. The cast below
        // relies on this being the one place in the class that sets the companion.
        if (!companion() && services() && model())
            setCompanion(new SaveLoadQObject(services(), model()));
        return static_cast<SaveLoadQObject *>(companion());
    }

    void wireEditMenu()
    {
        SaveLoadQObject *menus = menuObject();
        QMenu *menu = nullptr;
        if (!menus)
            return;
        // Opening the menu refreshes the Undo and Redo states. The unique connection keeps
        // repeated calls from adding a second one.
        if (services()->getMenu(QStringLiteral("&Edit"), &menu) == S_OK && menu) {
            QObject::connect(menu, &QMenu::aboutToShow, menus, &SaveLoadQObject::menuAboutToShowEdit,
                             Qt::UniqueConnection);
        }
        // Connected once, however often the entries are asked for.
        model()->connectSignal("2editMenuChanged()", menus, "1menuAboutToShowEdit()", false);
        // The leading 2 and 1 are the codes that Qt's SIGNAL and SLOT macros put before a
        // signature; the strings must keep them. Removing the connection first leaves exactly one
        // after each call.
        model()->connectSignal("2editMenuChanged()", menus, "1menuAboutToShowEdit()", true);
    }

    void wireViewMenu()
    {
        SaveLoadQObject *menus = menuObject();
        QMenu *menu = nullptr;
        // The services are used unchecked here because a non-null menus object implies that they
        // exist.
        if (menus && services()->getMenu(QStringLiteral("&View"), &menu) == S_OK && menu) {
            QObject::connect(menu, &QMenu::aboutToShow, menus, &SaveLoadQObject::layerMenuAboutToShow,
                             Qt::UniqueConnection);
        }
    }
};

ORBIX_ADDON_FACTORY(SaveLoadAddOn)
