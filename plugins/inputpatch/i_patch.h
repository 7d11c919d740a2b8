#pragma once

#include <cpatchpage.h>

class COnOffButton_orbix;
class QFrame;
class StateDisplayWidget_orbix;

// The INPUT PATCH page's form: the AUTO SETUP group (Preset, Clear All, Library), the
// virtual soundcheck indicator and the patch site.
class I_Patch : public CPatchPage
{
    Q_OBJECT

public:
    explicit I_Patch(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});

    QFrame *vscGroup = nullptr;
    StateDisplayWidget_orbix *dispVscOn = nullptr;
    QFrame *setupGroup = nullptr;
    COnOffButton_orbix *presetButton = nullptr;
    COnOffButton_orbix *clearAllButton = nullptr;
    COnOffButton_orbix *libraryButton = nullptr;
    QFrame *patchSite = nullptr;

protected:
    virtual void languageChange();
};
