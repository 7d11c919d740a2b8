#pragma once

#include <ctabdialog.h>
#include <teditorwindow_orbix.h>

#include <patchpageids.h>

#include <array>

struct TPatchWindowPage
{
    const char *title; // of the tab
    const char *caption; // of the entry
    const char *menuPath;
    V_GUID_orbix classId; // of the page's window
};

// Pages whose plug-ins are none of ours: their tabs stay empty unless one is installed.
// clang-format off
inline constexpr V_GUID_orbix kInputInsertPatchClassId{0xD7B66394, 0x322B, 0x490E,
                                                0xA0, 0x63, 0xC8, 0x8A, 0xE1, 0xE4, 0xD3, 0x6F};
inline constexpr V_GUID_orbix kOutputInsertPatchClassId{0x7765F5C2, 0x7A8A, 0x4459,
                                                 0x91, 0x61, 0x8C, 0x22, 0x85, 0x13, 0xD0, 0xFA};
inline constexpr V_GUID_orbix kPatchListClassId{0x79454F45, 0x1FE1, 0x41D1,
                                         0x9E, 0xF6, 0x36, 0x84, 0xD7, 0xFB, 0x48, 0xCA};
// clang-format on

// In tab order; entry k opens page k - 1.
inline constexpr std::array<TPatchWindowPage, 6> kPatchWindowPages{{
    {"INPUT PATCH", "Patch Editor -Input", "&Windows[/]Patch Editor[/]Input", kInputPatchClassId},
    {"OUTPUT PATCH", "Patch Editor -Output", "&Windows[/]Patch Editor[/]Output", kOutputPatchClassId},
    {"INPUT INSERT PATCH", "Patch Editor -Input Insert", "&Windows[/]Patch Editor[/]Input Insert",
     kInputInsertPatchClassId},
    {"OUTPUT INSERT PATCH", "Patch Editor -Output Insert", "&Windows[/]Patch Editor[/]Output Insert",
     kOutputInsertPatchClassId},
    {"DIRECT OUT PATCH", "Patch Editor -Direct Out", "&Windows[/]Patch Editor[/]Direct Out", kDirectOutPatchClassId},
    {"PATCH LIST", "Patch Editor -Patch List", "&Windows[/]Patch Editor[/]Patch List", kPatchListClassId},
}};

// The patch window: a tab window of six pages, each the window of a patch page plug-in.
// Keeps the current tab in the saved layout.
class PatchIEditorExtensions : public TEditorWindow_orbix<NSTabCommon::CTabDialog>
{
    Q_OBJECT

public:
    PatchIEditorExtensions(const TEditorWindowContext_orbix &context, IClientServices *services,
                           QWidget *parent = nullptr);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
};
