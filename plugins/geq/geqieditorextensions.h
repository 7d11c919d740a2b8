#pragma once

#include "geq.h"

#include <cguithreadhop_orbix.h>
#include <teditorwindow_orbix.h>


class CSimpleNotifier_orbix;

// The GEQ window: the form with the window interface. A locked window (the fixed-unit
// entries and the additional views) keeps its own unit and stores it in the layout; the
// following window (Active Unit) shows the unit the console has selected.
class GEQIEditorExtensions : public TEditorWindow_orbix<GEQ>
{
    Q_OBJECT

public:
    GEQIEditorExtensions(const TEditorWindowContext_orbix &context, bool locked);
    ~GEQIEditorExtensions() override;

    IMemAPI *getMemAPI() const override;
    bool isLocked() const override;
    IClientServices *addOnServices() const override;

    CSimpleNotifier_orbix *linkNotifier = nullptr;

    // Runs the GEQ linking dialog for the window's unit; a change of the console's GEQ
    // unit cancels it. Nothing without the GEQ plug-in object and the editor's services.
    void openLinkingDialog();

public slots:
    // The link button's click: the button keeps showing the console's link, which is
    // reported again after the dialog.
    void invokePairingDialog();
    void handle_linkModeChange(int value);

protected:
    HRESULT savePrivateState(QVariant &data) override;
    HRESULT restorePrivateState(const QVariant &data) override;
    void attachModel(IMemAPI *model) override;

private:
    void showLink(int link);

    const bool m_locked;
    TValueHop_orbix<int> m_linkHop{this, &GEQIEditorExtensions::showLink};
};
