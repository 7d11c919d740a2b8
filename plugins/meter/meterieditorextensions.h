#pragma once

#include <ctabdialog.h>
#include <teditorwindow_orbix.h>

#include <array>

struct TMeterWindowPage
{
    const char *title; // of the tab and the entry
    V_GUID_orbix classId; // of the page's window
};

// In tab order; entry k opens page k - 1. No plug-in of ours offers the OUTPUT GR page.
// clang-format off
inline constexpr std::array<TMeterWindowPage, 4> kMeterWindowPages{{
    {"INPUT METER", {0x42D0D534, 0x3D24, 0x44F1, 0xB6, 0x68, 0xB5, 0x59, 0xCB, 0xFC, 0x18, 0xD5}},
    {"OUTPUT METER", {0xC743D322, 0x4638, 0x4F51, 0x99, 0x92, 0x90, 0xDF, 0xE9, 0xB1, 0xDD, 0x45}},
    {"INPUT GR", {0xDCDD1F33, 0x10BB, 0x4173, 0xA4, 0x65, 0xC6, 0xBC, 0xCB, 0x93, 0x5A, 0x7A}},
    {"OUTPUT GR", {0xB9F5AD79, 0x0E54, 0x4591, 0x90, 0x79, 0x2B, 0xDD, 0x88, 0xEA, 0xD5, 0x1E}},
}};
// clang-format on

// The meter window: a tab window of four pages, each the window of a meter page plug-in,
// at a fixed size. Keeps the current tab in the saved layout.
class MeterIEditorExtensions : public TEditorWindow_orbix<NSTabCommon::CTabDialog>
{
    Q_OBJECT

public:
    static constexpr int kWidth = 763;
    static constexpr int kHeight = 663;

    MeterIEditorExtensions(const TEditorWindowContext_orbix &context, IClientServices *services,
                           QWidget *parent = nullptr);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    // The pages receive the model from the editor.
    void attachModel(IMemAPI *) override { }
};
