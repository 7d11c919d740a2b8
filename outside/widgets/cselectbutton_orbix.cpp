/*
 * Keeps the clip value of the on/off button at base offset plus bound element (48 + 3 = 51),
 * renewed whenever a reported value names another element.
 */
#include "cselectbutton_orbix.h"

CSelectButton_orbix::CSelectButton_orbix(QWidget *parent, const char *name)
    : COnOffButton_orbix(parent, name)
{
    setOnStateTrigger(kOnOffTriggerNone);
}

void CSelectButton_orbix::setSelBaseOffset(int offset)
{
    m_base = offset;
    if (isBound())
        setBoolClipValue(channel());
}

int CSelectButton_orbix::channel() const
{
    return isBound() ? m_base + elementIndex() : -1;
}

void CSelectButton_orbix::showValue(const TParameterKey &key, int value)
{
    // The entry the binding reached names the channel: known only now.
    if (boolClipValue() != m_base + key.index)
        setBoolClipValue(m_base + key.index);
    // Comes last, so that the base class already has this channel's clip value.
    COnOffButton_orbix::showValue(key, value);
}
