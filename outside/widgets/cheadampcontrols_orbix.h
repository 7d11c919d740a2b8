#pragma once

#include "conoffbutton_orbix.h"
#include "cvaluecontrol_orbix.h"
#include "widgets_global.h"

class CHeadAmpFollower;

// The +48V switch of a channel: its address names the channel's patch
// ("FCkPatchInInput"), its extra info the head amps' parameter ("kRX812/kRX812Phantom1").
// It shows and switches the phantom power of whichever head amp the patch reaches, and
// follows every patch change; a channel without head amp disables it. enabledUpdate(bool)
// reports the first state and every change of it.
class ORBIX_WIDGETS_EXPORT C48V_orbix : public COnOffButton_orbix
{
    Q_OBJECT

public:
    explicit C48V_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~C48V_orbix() override;

    // The patch address; namedAddress() is the head amp's once found.
    void setNamedAddress(const QString &address) override;
    QString patchAddress() const;
    void setXtraInfo(const QString &info) override;

signals:
    void enabledUpdate(bool enabled);

private:
    void applyHeadAmp(const QString &address);

    CHeadAmpFollower *m_follower;
    int m_reported = -1;
};

// The head amp gain knob of a channel, following the patch like C48V_orbix
// ("kRX812/kRX812Gain1"); disabled it shows its disabled picture.
class ORBIX_WIDGETS_EXPORT C48VDial_orbix : public CDial_orbix
{
    Q_OBJECT

public:
    explicit C48VDial_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~C48VDial_orbix() override;

    void setNamedAddress(const QString &address) override;
    QString patchAddress() const;
    void setXtraInfo(const QString &info);
    QString xtraInfo() const;

signals:
    void enabledUpdate(bool enabled);

private:
    void applyHeadAmp(const QString &address);

    CHeadAmpFollower *m_follower;
    int m_reported = -1;
};
