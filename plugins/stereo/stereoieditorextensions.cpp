/*
 * Gives the strip window its title and answers both surround changes with the same base-class
 * call, which takes neither the new mode nor the new group.
 */
#include "stereoieditorextensions.h"

StereoIEditorExtensions::StereoIEditorExtensions(const TEditorWindowContext_orbix &context)
    : TStripWindow<CStin1_4>(context, tr("ST IN"))
{ }

IMemAPI *StereoIEditorExtensions::getMemAPI() const
{
    return TStripWindow<CStin1_4>::getMemAPI();
}

void StereoIEditorExtensions::handle_surrModeChange(int)
{
    fixedRowsReported();
}

void StereoIEditorExtensions::handle_surrBusAllocChange(int)
{
    fixedRowsReported();
}
