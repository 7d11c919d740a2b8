#pragma once

#include <guid.h>
#include <taddonentry.h>

#include <QKeyCombination>

#include <span>

class QWidget;
class IAddOnOwner_orbix;

// What a plug-in states about itself; the frame does the rest. Kept in static storage
// (constexpr) in the plug-in:
//
//   constexpr TAddOnEntryRow_orbix kEntries[] = {
//       {.classId = kWindowClassId, .caption = "OutputPortAtt",
//        .menuPath = "&Windows[/]System[/]Output Port Att", .menuOrder = 300, .itemOrder = 1400},
//   };
//   constexpr TAddOnWindowRow_orbix kWindows[] = {
//       {1, &createEditorWindow<OutputPortAttIEditorExtensions>},
//   };
//   constexpr TAddOnDefinition_orbix kDefinition{
//       .className = "OutputPortAttAddOn", .variant = TAddOnVariant_orbix::Small,
//       .pictureFolder = ":/orbix/outputportAtt/pictures", .entries = kEntries, .windows = kWindows};

// What initialise keeps, and how getEditorExtensions reports a widget that is no editor
// window (S_OK with null, except for the small object: E_FAIL).
enum class TAddOnVariant_orbix {
    Services,         // keeps the services
    Small,            // keeps nothing
    Model,            // keeps the console model in place of the services
    ModelAndServices, // keeps both
    Bare,             // keeps nothing, and answers as the services variant does
};

// One entry, index = position + 1. Fields left out keep the defaults of a fresh record;
// designated initialisers must follow this order.
struct TAddOnEntryRow_orbix
{
    V_GUID_orbix classId{};           // textual byte order; the record gets the native layout
    const char *caption = nullptr;    // UTF-8
    const char *menuPath = nullptr;   // UTF-8, "[/]"-separated
    QKeyCombination shortcut{};       // Qt::Key_unknown: none
    unsigned short menuOrder = kDefaultEntryOrder;
    unsigned short itemOrder = kDefaultEntryOrder;
    unsigned short flags = kEntrySingleInstance;
    const char *tag = nullptr;        // at most kAddOnTagLength characters are kept
    short reserved = 0;
    int tagValue = 0;
    int windowId = 0;
    int pageId = 0;
    int menuId = -1;
    int itemId = -1;
};

// What a window is made for: the plug-in object that makes it, the window id asked for and
// the first entry that opens that window id (null: none). The entry lives in the plug-in's
// static tables.
struct TEditorWindowContext_orbix
{
    IAddOnOwner_orbix *owner = nullptr;
    int windowId = 0;
    const TAddOnEntryRow_orbix *entry = nullptr;
};

// Makes the window for one window id.
using TEditorWindowCreator_orbix = QWidget *(*)(const TEditorWindowContext_orbix &context);

struct TAddOnWindowRow_orbix
{
    int windowId = 0;
    TEditorWindowCreator_orbix create = nullptr;
};

struct TAddOnDefinition_orbix
{
    const char *className = "AddOn"; // in the trace texts
    TAddOnVariant_orbix variant = TAddOnVariant_orbix::Services;
    const char *pictureFolder = nullptr; // Qt resource folder of the plug-in's pictures; null: none
    std::span<const TAddOnEntryRow_orbix> entries{};
    std::span<const TAddOnWindowRow_orbix> windows{};
};
