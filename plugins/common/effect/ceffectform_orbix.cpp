/*
 * Keeps a window's unit and the last reported number of active effects, and closes the window when
 * the two no longer fit. setUnitIndex() and numActiveFxChanged() each store their value first and
 * then request the hop, whose work, checkActiveEffects(), reads both on the GUI thread.
 * setUpForm() drives the virtual steps that a derived form fills in.
 */
#include "ceffectform_orbix.h"

#include <csimplenotifier.h>
#include <imemapi.h>
#include <nsformcommon.h>
#include <nsutilities.h>

CEffectForm_orbix::CEffectForm_orbix(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    NSFormCommon::setFontFamily(this, "Tarnhold Dot Font 1");
}

CEffectForm_orbix::~CEffectForm_orbix() = default;

IMemAPI *CEffectForm_orbix::getMemAPI() const
{
    return nullptr;
}

int CEffectForm_orbix::unitIndex() const
{
    return m_unitIndex.load(std::memory_order_acquire);
}

void CEffectForm_orbix::setUnitIndex(int unit)
{
    m_unitIndex.store(unit, std::memory_order_release);
    // A negative count means no report has come yet: the unit is only stored, and the first report
    // makes the check.
    if (m_activeEffects.load(std::memory_order_acquire) >= 0)
        m_activeEffectsHop.request();
}

void CEffectForm_orbix::setUpForm(const QSize &designed)
{
    buildWidgets();
    languageChange();
    // Each dimension is taken separately: a design of 400 x 300 with a hint of 420 x 280 gives 420
    // x 300.
    resize(designed.expandedTo(minimumSizeHint()));
    connectWidgets();
    init();
}

bool CEffectForm_orbix::lockCaption(int unit)
{
    // The thread is tested first, so the plain bool is read and written here on the GUI thread
    // only.
    if (!NS_Utilities::mainThreadRunning() || m_captionLocked)
        return false;
    m_captionLocked = true;
    setWindowTitle(windowTitle() + QStringLiteral(" [Unit ") + QString::number(unit % 8 + 1)
                   + QStringLiteral("] [Locked]"));
    return true;
}

void CEffectForm_orbix::unitLocked(IMemAPI &)
{ }

void CEffectForm_orbix::postInitialize(IMemAPI *m)
{
    if (m)
        CSimpleNotifier_orbix::Create(*m, this, QStringLiteral("00kNumActiveFx/kActiveFx"), 0,
                                      "1numActiveFxChanged( int )", nullptr, nullptr);
}

void CEffectForm_orbix::effectChanged()
{ }

void CEffectForm_orbix::effectTypeChanged(int)
{
    effectChanged();
}

void CEffectForm_orbix::addOnEnableChanged(int)
{
    effectChanged();
}

void CEffectForm_orbix::effectUtilityChanged(int)
{
    effectChanged();
}

void CEffectForm_orbix::numActiveFxChanged(int numActiveFx)
{
    // The unit is read on the GUI thread, where the plug-in changes it.
    m_activeEffects.store(numActiveFx, std::memory_order_release);
    m_activeEffectsHop.request();
}

void CEffectForm_orbix::checkActiveEffects()
{
    const int activeEffects = m_activeEffects.load(std::memory_order_acquire);
    // Units count from 0: with 3 active effects units 0 to 2 stay open and unit 3 closes. The
    // deletion is deferred because the hop running this check is a member of the window.
    if (activeEffects >= 0 && unitIndex() >= activeEffects)
        deleteLater();
}
