/*
 * Names the shared patch form and completes it with its translated title.
 */
#include "d_patch.h"

D_Patch::D_Patch(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CLibraryPatchForm(parent, name, "D_Patch", flags)
{
    languageChange();
}

void D_Patch::languageChange()
{
    finishForm(tr("Direct Out Patch"));
}
