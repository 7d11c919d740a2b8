/*
 * Makes a switch and a dial act on a head amp parameter that a follower object finds from a
 * channel's patch. Addresses and extra info given to a control go on to its follower, whose
 * callback returns through applyHeadAmp and binds the control itself to the address found. Both
 * controls thus hold two addresses: the patch's in the follower and the head amp's in the base
 * class.
 */
#include "cheadampcontrols_orbix.h"

#include "headampfollower.h"

#include <imemapi.h>

namespace {

// Points the control at the head amp's parameter (or nowhere), enables it to match and
// reports a change of that. reported: -1 before the first report.
template<class Base, class Control, class Unbind>
void pointAtHeadAmp(Control *control, IMemAPI *model, const QString &address, int *reported, Unbind unbind)
{
    if (address != control->namedAddress() || control->memAPI() != model) {
        // The qualified call goes past the control's own setNamedAddress, which would hand the
        // head amp's address to the follower as a new patch address.
        control->Base::setNamedAddress(address);
        unbind();
        if (model && !address.isEmpty())
            model->bindProxy(control, 0);
    }
    const bool enabled = !address.isEmpty() && control->memAPI();
    control->setEnabled(enabled);
    // The state is stored before the signal goes out, so a slot that leads back here compares
    // against the new state and does not report it twice.
    if (*reported != int(enabled)) {
        *reported = int(enabled);
        emit control->enabledUpdate(enabled);
    }
}

} // namespace

C48V_orbix::C48V_orbix(QWidget *parent, const char *name)
    : COnOffButton_orbix(parent, name)
    , m_follower(new CHeadAmpFollower(this, [this](const QString &address) { applyHeadAmp(address); }))
{
    setHasDisableImage(true);
}

C48V_orbix::~C48V_orbix()
{
    unbind();
}

void C48V_orbix::setNamedAddress(const QString &address)
{
    m_follower->unbindFromModel();
    m_follower->setNamedAddress(address);
}

QString C48V_orbix::patchAddress() const
{
    return m_follower->namedAddress();
}

void C48V_orbix::setXtraInfo(const QString &info)
{
    COnOffButton_orbix::setXtraInfo(info);
    m_follower->setInfo(info);
    if (m_follower->memAPI())
        m_follower->follow();
}

void C48V_orbix::applyHeadAmp(const QString &address)
{
    pointAtHeadAmp<COnOffButton_orbix>(this, m_follower->memAPI(), address, &m_reported, [this] { unbind(); });
}

C48VDial_orbix::C48VDial_orbix(QWidget *parent, const char *name)
    : CDial_orbix(parent, name)
    , m_follower(new CHeadAmpFollower(this, [this](const QString &address) { applyHeadAmp(address); }))
{ }

C48VDial_orbix::~C48VDial_orbix()
{
    unbind();
}

void C48VDial_orbix::setNamedAddress(const QString &address)
{
    m_follower->unbindFromModel();
    m_follower->setNamedAddress(address);
}

QString C48VDial_orbix::patchAddress() const
{
    return m_follower->namedAddress();
}

void C48VDial_orbix::setXtraInfo(const QString &info)
{
    // Unlike the switch, the dial does not pass the info to its base class; xtraInfo() reads it
    // back from the follower.
    m_follower->setInfo(info);
    if (m_follower->memAPI())
        m_follower->follow();
}

QString C48VDial_orbix::xtraInfo() const
{
    return m_follower->info();
}

void C48VDial_orbix::applyHeadAmp(const QString &address)
{
    pointAtHeadAmp<CDial_orbix>(this, m_follower->memAPI(), address, &m_reported, [this] { unbind(); });
}
