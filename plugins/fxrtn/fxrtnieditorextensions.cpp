/*
 * Fits the strip window template to CFxRtn1_4 strips; both surround handlers ignore the value they
 * get and just call fixedRowsReported().
 */
#include "fxrtnieditorextensions.h"

FxrtnIEditorExtensions::FxrtnIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TStripWindow<CFxRtn1_4>(context, tr("FX RTN"))
{ }

IMemAPI *FxrtnIEditorExtensions::getMemAPI() const
{
    return TStripWindow<CFxRtn1_4>::getMemAPI();
}

void FxrtnIEditorExtensions::handle_surrModeChange(int)
{
    fixedRowsReported();
}

void FxrtnIEditorExtensions::handle_surrBusAllocChange(int)
{
    fixedRowsReported();
}
