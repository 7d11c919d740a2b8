/*
 * Names the shared patch form and titles it through finishForm().
 */
#include "o_patch.h"

O_Patch::O_Patch(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CLibraryPatchForm(parent, name, "O_Patch", flags)
{
    languageChange();
}

void O_Patch::languageChange()
{
    finishForm(tr("Output Patch"));
}
