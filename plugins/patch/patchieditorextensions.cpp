/*
 * Builds the patch window from kPatchWindowPages, one tab per row, and hands the saved layout
 * state to the tab dialog's own saving and restoring of the current tab.
 */
#include "patchieditorextensions.h"

#include <QColor>

PatchIEditorExtensions::PatchIEditorExtensions(const TEditorWindowContext_orbix &context, IClientServices *services,
                                               QWidget *parent)
    : TEditorWindow_orbix<NSTabCommon::CTabDialog>(context, static_cast<unsigned char>(kPatchWindowPages.size()),
                                                   services, parent, "Patch Editor")
{
    // PatchAddOn::showPage counts on the table's order: page id 1 is the first tab added here.
    for (const TPatchWindowPage &page : kPatchWindowPages)
        addPage(page.classId, QString::fromLatin1(page.title));
    setMinimumSize(785, 592);
    resize(size().expandedTo(minimumSize()));
    setTabBackgroundColor(QColor(170, 170, 170));
}

HRESULT PatchIEditorExtensions::savePrivateState(QVariant &data)
{
    return saveCurrentTab(&data);
}

HRESULT PatchIEditorExtensions::restorePrivateState(const QVariant &data)
{
    return restoreCurrentTab(&data);
}
