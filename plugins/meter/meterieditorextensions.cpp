/*
 * Fills the meter window with its tabs and fixes its size. Only the current tab is saved and
 * restored, through the tab dialog's own functions.
 */
#include "meterieditorextensions.h"

#include <QColor>

MeterIEditorExtensions::MeterIEditorExtensions(const TEditorWindowContext_orbix &context, IClientServices *services,
                                               QWidget *parent)
    : TEditorWindow_orbix<NSTabCommon::CTabDialog>(context, static_cast<unsigned char>(kMeterWindowPages.size()),
                                                   services, parent, "Meter")
{
    // The order of adding sets the tab index, which the menu entries count on.
    for (const TMeterWindowPage &page : kMeterWindowPages)
        addPage(page.classId, QString::fromLatin1(page.title));
    setFixedSize(kWidth, kHeight);
    setTabBackgroundColor(QColor(170, 170, 170));
}

HRESULT MeterIEditorExtensions::savePrivateState(QVariant &data)
{
    return saveCurrentTab(&data);
}

HRESULT MeterIEditorExtensions::restorePrivateState(const QVariant &data)
{
    return restoreCurrentTab(&data);
}
