#pragma once

#include <cmeterpage.h>

class COnOffButton_orbix;
class CPopup_orbix;
class QFrame;

// The INPUT METER page: the level meters of the 64 input channels with their clip meters
// and fader levels, two rows of pair indicators, peak hold and the input meter point.
class inputMeter : public NSMeterCommon::CMeterPage
{
    Q_OBJECT

public:
    explicit inputMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~inputMeter() override;

    QWidget *input_meter;
    QFrame *input_base;
    COnOffButton_orbix *onoff_peakhold;
    CPopup_orbix *popup_inpoint;

public slots:
    virtual void postInitialize();
    virtual void inWidgetCreated(QWidget *cell);
    virtual void instateWidgetCreated(QWidget *row);
    virtual void handle_meterModeInputChange(int point);

protected slots:
    virtual void languageChange();

private:
    void init();
};
