/*
 * Turns a channel's patch into the address of a head amp parameter and hands it to the control's
 * callback. A report on the main thread is followed at once; one from another thread posts an
 * event that does so later, with m_pending shared between the two.
 */
#include "headampfollower.h"

#include <appserver.h>
#include <consolecatalogue.h>
#include <iconsolememapi.h>
#include <nsutilities.h>

CHeadAmpFollower::CHeadAmpFollower(QObject *control, Apply apply)
    : QObject(control)
    , m_apply(std::move(apply))
{ }

CHeadAmpFollower::~CHeadAmpFollower()
{
    unbind();
}

void CHeadAmpFollower::parameterChanged(const TParameterKey &, int)
{
    if (NS_Utilities::mainThreadRunning()) {
        follow();
        return;
    }
    // exchange returns the old flag, so a burst of reports posts one event. A failed post clears
    // it, or later reports would never post.
    if (!m_pending.exchange(true)
        && !CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(this, &CHeadAmpFollower::deliver)))
        m_pending.store(false);
}

void CHeadAmpFollower::deliver(QObject *target)
{
    if (auto *follower = static_cast<CHeadAmpFollower *>(target)) {
        // Cleared before the model is read, so a change arriving meanwhile posts a new event.
        follower->m_pending.store(false);
        follower->follow();
    }
}

void CHeadAmpFollower::follow()
{
    IMemAPI *model = memAPI();
    IConsoleMemAPI *console = model ? model->consoleMemAPI(0) : nullptr;
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(m_info.section(u'/', 0, 0));
    const TCatalogueParameter *parameter
        = block ? CConsoleCatalogue_orbix::parameter(*block, m_info.section(u'/', 1, 1)) : nullptr;
    bool none = true;
    unsigned short source[3] = {};
    if (!console || !parameter || namedAddress().isEmpty()
        || FAILED(console->headAmpSource(block->moduleId, parameter->number, parameterKey().index, &none, source, 0))
        || none) {
        m_apply(QString());
        return;
    }
    // Slot 2, port 3 gives 2 x 8 + 3 = 19, written in hex as "13" before the block name.
    const int element = source[1] * 8 + source[2];
    m_apply(QString::asprintf("%02X%s/%s", element, block->name, parameter->name));
}
