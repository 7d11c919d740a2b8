#pragma once

#include "conoffbutton_orbix.h"
#include "widgets_global.h"

// A channel's select button: bound to entry e of the selected-channel table
// ("FEkBackupKeySelect/kKeySelectSelCh"), it stands for channel selBaseOffset + e (a
// stereo strip's 48 + e): lit while that channel is the selected one, and a click
// selects it. A click on the lit button changes nothing.
class ORBIX_WIDGETS_EXPORT CSelectButton_orbix : public COnOffButton_orbix
{
    Q_OBJECT
    Q_PROPERTY(int selBaseOffset READ selBaseOffset WRITE setSelBaseOffset)

public:
    explicit CSelectButton_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    int selBaseOffset() const { return m_base; }
    void setSelBaseOffset(int offset);
    // The channel the button selects, once bound; -1 before.
    int channel() const;

protected:
    void showValue(const TParameterKey &key, int value) override;

private:
    int m_base = 0;
};
