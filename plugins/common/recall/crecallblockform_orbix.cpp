/*
 * Carries out the set-all and clear-all buttons of a recall form. The whole-channel safe buttons
 * and the "other" group go through setSafeButtons with the form's model and a list of buttons,
 * while the column buttons go through setColumn to the input or output grid. The two handlers of a
 * pair differ only in the value they pass. Column numbers are written into the handlers and must
 * match the column order of the grid, which is not the same on both sides.
 */
#include "crecallblockform_orbix.h"

#include "safebuttons.h"

#include <cgrid_orbix.h>

using NSRecallRows::setSafeButtons;

// Only hands on parent and flags. The grids and button lists are not filled here and must be in
// place before a handler runs.
CRecallBlockForm_orbix::CRecallBlockForm_orbix(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{ }

CRecallBlockForm_orbix::~CRecallBlockForm_orbix() = default;

// Returns null as it stands here. The safe-button handlers ask for the model at each click instead
// of keeping it, and pass on whatever they get.
IMemAPI *CRecallBlockForm_orbix::getMemAPI() const
{
    return nullptr;
}

// output picks the grid, column counts from 0 within that grid, and on is applied to all its
// channels in one call. The grid pointer is used directly, so it must be set.
void CRecallBlockForm_orbix::setColumn(bool output, int column, bool on)
{
    (output ? output_safe_cGrid : input_safe_cGrid)->setAllChannelsForField(column, on);
}

// The value 1 switches the listed buttons on and 0 switches them off, here and in the input and
// output versions.
void CRecallBlockForm_orbix::other_set_all_clicked()
{
    setSafeButtons(getMemAPI(), otherSafeButtons, 1);
}

void CRecallBlockForm_orbix::other_clr_all_clicked()
{
    setSafeButtons(getMemAPI(), otherSafeButtons, 0);
}

// Works on the list of channel safe buttons and leaves the grid's columns to the handlers below.
void CRecallBlockForm_orbix::input_set_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), inputSafeButtons, 1);
}

void CRecallBlockForm_orbix::input_clr_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), inputSafeButtons, 0);
}

// Column 0 is the "all" column of the grid; this sets that column for every channel and makes no
// call for columns 1 to 8.
void CRecallBlockForm_orbix::input_set_all_all_clicked()
{
    setColumn(false, 0, true);
}

void CRecallBlockForm_orbix::input_clr_all_all_clicked()
{
    setColumn(false, 0, false);
}

void CRecallBlockForm_orbix::input_set_all_att_clicked()
{
    setColumn(false, 1, true);
}

void CRecallBlockForm_orbix::input_clr_all_att_clicked()
{
    setColumn(false, 1, false);
}

void CRecallBlockForm_orbix::input_set_all_eq_clicked()
{
    setColumn(false, 2, true);
}

void CRecallBlockForm_orbix::input_clr_all_eq_clicked()
{
    setColumn(false, 2, false);
}

void CRecallBlockForm_orbix::input_set_all_gate_clicked()
{
    setColumn(false, 3, true);
}

void CRecallBlockForm_orbix::input_clr_all_gate_clicked()
{
    setColumn(false, 3, false);
}

void CRecallBlockForm_orbix::input_set_all_comp_clicked()
{
    setColumn(false, 4, true);
}

void CRecallBlockForm_orbix::input_clr_all_comp_clicked()
{
    setColumn(false, 4, false);
}

void CRecallBlockForm_orbix::input_set_all_delay_clicked()
{
    setColumn(false, 5, true);
}

void CRecallBlockForm_orbix::input_clr_all_delay_clicked()
{
    setColumn(false, 5, false);
}

void CRecallBlockForm_orbix::input_set_all_fader_clicked()
{
    setColumn(false, 6, true);
}

void CRecallBlockForm_orbix::input_clr_all_fader_clicked()
{
    setColumn(false, 6, false);
}

void CRecallBlockForm_orbix::input_set_all_on_clicked()
{
    setColumn(false, 7, true);
}

void CRecallBlockForm_orbix::input_clr_all_on_clicked()
{
    setColumn(false, 7, false);
}

// Column 8 is the highest one used on the input grid.
void CRecallBlockForm_orbix::input_set_all_mixsend_clicked()
{
    setColumn(false, 8, true);
}

void CRecallBlockForm_orbix::input_clr_all_mixsend_clicked()
{
    setColumn(false, 8, false);
}

// Same path as the input version, but with the output list, so input buttons are not passed along.
void CRecallBlockForm_orbix::output_set_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), outputSafeButtons, 1);
}

void CRecallBlockForm_orbix::output_clr_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), outputSafeButtons, 0);
}

// From here on the first argument is true and the output grid's own numbering applies. It has no
// att or gate handlers, so eq is column 1 instead of 2, and comp, delay, fader and on are 2 to 5
// instead of 4 to 7.
void CRecallBlockForm_orbix::output_set_all_all_clicked()
{
    setColumn(true, 0, true);
}

void CRecallBlockForm_orbix::output_clr_all_all_clicked()
{
    setColumn(true, 0, false);
}

void CRecallBlockForm_orbix::output_set_all_eq_clicked()
{
    setColumn(true, 1, true);
}

void CRecallBlockForm_orbix::output_clr_all_eq_clicked()
{
    setColumn(true, 1, false);
}

void CRecallBlockForm_orbix::output_set_all_comp_clicked()
{
    setColumn(true, 2, true);
}

void CRecallBlockForm_orbix::output_clr_all_comp_clicked()
{
    setColumn(true, 2, false);
}

void CRecallBlockForm_orbix::output_set_all_delay_clicked()
{
    setColumn(true, 3, true);
}

void CRecallBlockForm_orbix::output_clr_all_delay_clicked()
{
    setColumn(true, 3, false);
}

void CRecallBlockForm_orbix::output_set_all_fader_clicked()
{
    setColumn(true, 4, true);
}

void CRecallBlockForm_orbix::output_clr_all_fader_clicked()
{
    setColumn(true, 4, false);
}

void CRecallBlockForm_orbix::output_set_all_on_clicked()
{
    setColumn(true, 5, true);
}

void CRecallBlockForm_orbix::output_clr_all_on_clicked()
{
    setColumn(true, 5, false);
}

// Columns 6 and 7 have other meanings than on the input grid, where they are fader and on; a
// handler copied across needs a new number as well as the new flag.
void CRecallBlockForm_orbix::output_set_all_tomatrix_clicked()
{
    setColumn(true, 6, true);
}

void CRecallBlockForm_orbix::output_clr_all_tomatrix_clicked()
{
    setColumn(true, 6, false);
}

void CRecallBlockForm_orbix::output_set_all_chtomix_clicked()
{
    setColumn(true, 7, true);
}

void CRecallBlockForm_orbix::output_clr_all_chtomix_clicked()
{
    setColumn(true, 7, false);
}
