// The surround form's panners: the position presets, one undo step each.
#include "surround.h"

#include "surround_parts.h"

#include <csurround_orbix.h>

using namespace SurroundParts;

namespace {

// Where the position buttons move a panner: its corners and the middles of its front and
// rear edges.
constexpr QPoint kPresets[Surround::kSpeakers] = {
    {-CSurround_orbix::kLimit, -CSurround_orbix::kLimit},
    {0, -CSurround_orbix::kLimit},
    {CSurround_orbix::kLimit, -CSurround_orbix::kLimit},
    {-CSurround_orbix::kLimit, CSurround_orbix::kLimit},
    {0, CSurround_orbix::kLimit},
    {CSurround_orbix::kLimit, CSurround_orbix::kLimit},
};

} // namespace

// Without a model neither the undo step nor the move happens. The undo has to be recorded first,
// while the panner still holds its old position.
void Surround::setCoordinate(CSurround &panner, int x, int y)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    model->recordProxyUndo(&panner);
    panner.setXY(x, y);
}

// The position indexes kPresets unchecked, so it has to be 0 to 5, and the position constants have
// to follow the order of the rows. Negative y is the front.
void Surround::setPreset(CSurround &panner, int position)
{
    setCoordinate(panner, kPresets[position].x(), kPresets[position].y());
}

// The slots fix only the panner and the preset, so a change to limits or undo belongs in the two
// methods above.
void Surround::left_set_tl()
{
    setPreset(*surround_left, kFrontLeft);
}

void Surround::left_set_tc()
{
    setPreset(*surround_left, kFrontCentre);
}

void Surround::left_set_tr()
{
    setPreset(*surround_left, kFrontRight);
}

void Surround::left_set_bl()
{
    setPreset(*surround_left, kRearLeft);
}

// Rear centre gives x 0 and y kLimit.
void Surround::left_set_bc()
{
    setPreset(*surround_left, kRearCentre);
}

void Surround::left_set_br()
{
    setPreset(*surround_left, kRearRight);
}

// The right slots use the same table unmirrored: tl is the left corner on this panner as well.
void Surround::right_set_tl()
{
    setPreset(*surround_right, kFrontLeft);
}

void Surround::right_set_tc()
{
    setPreset(*surround_right, kFrontCentre);
}

void Surround::right_set_tr()
{
    setPreset(*surround_right, kFrontRight);
}

void Surround::right_set_bl()
{
    setPreset(*surround_right, kRearLeft);
}

void Surround::right_set_bc()
{
    setPreset(*surround_right, kRearCentre);
}

void Surround::right_set_br()
{
    setPreset(*surround_right, kRearRight);
}
