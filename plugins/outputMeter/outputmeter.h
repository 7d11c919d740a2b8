#pragma once

#include <cmeterpage.h>

class COnOffButton_orbix;
class CPopup_orbix;
class QFrame;

// The OUTPUT METER page: the mix, matrix and stereo output meters with their clip meters
// and fader levels, the two cue meters, pair hearts, peak hold, and the output and cue
// meter points.
class outputMeter : public NSMeterCommon::CMeterPage
{
    Q_OBJECT

public:
    explicit outputMeter(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~outputMeter() override;

    QWidget *output_meter;
    QFrame *output_base;
    COnOffButton_orbix *onoff_peakhold2;
    CPopup_orbix *popup_meterpoint;
    CPopup_orbix *popup_cuepoint;

public slots:
    virtual void postInitialize();
    virtual void outWidgetCreated(QWidget *cell);
    virtual void outstateWidgetCreated(QWidget *cell);
    virtual void handle_meterModeOutputChange(int point);
    virtual void handle_meterModeCueChange(int point);

protected slots:
    virtual void languageChange();

private:
    void init();
};
