#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class CKeyWatchers;

// The response curve of the six-band add-on equalizer, from its effect unit's block
// ("FEkEffect": the parameters "kEffectParam1" to "kEffectParam27", each 0-127). Bands 1
// and 6 are filters whose type (parameters 1 and 21: 0 a 12 dB and 1 a 6 dB cut, 2 a
// shelf, 3 a bell) decides whether they have a gain; bands 2-5 are bells with a Q. Per
// band: frequency 20 Hz x 1000^(v / 127), gain (v - 64) x 18 / 64 dB, Q 0.5 x 32^(v / 127),
// and its switch (parameters 4, 8, ... 24). The curve is drawn on the background picture
// within the zoom's range (18, 12 or 6 dB either way).
//
// doFlat() puts the six gains to 0 dB and doDefault() every band setting back to its
// default, both without undo (the window records the step); writeUndo holds all 27
// parameters. setG1Status/setG6Status take the filter types as their dials report them;
// a band 1 type without gain emits setEq1SelDisabled(true).
class ORBIX_WIDGETS_EXPORT CHRNGraph_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)

public:
    static constexpr int kParameters = 27;

    explicit CHRNGraph_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CHRNGraph_orbix() override;

    void setNamedAddress(const QString &address) override;
    void setBackgroundImage(const QPixmap &pixmap);

    // Parameter n (1-27) of the unit, 0 unbound.
    int parameter(int n) const;
    // The curve's level at a frequency, in dB.
    double responseAt(double hz) const;
    double zoomRange() const;

    void writeUndo(QDataStream &stream) const override;

    QSize sizeHint() const override;

public slots:
    void doFlat();
    void doDefault();
    void setG1Status(int type);
    void setG6Status(int type);
    void doZoomIn();
    void doZoomOut();

signals:
    void setEq1SelDisabled(bool disabled);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool parameterKey(int n, TParameterKey *key) const;
    void rebuildWatchers();
    void writeParameter(int n, int value);
    bool bandHasGain(int band) const;

    QPixmap m_background;
    int m_zoom = 0;
    int m_g1Type = -1;
    int m_g6Type = -1;
    std::unique_ptr<CKeyWatchers> m_watchers;
    TParameterKey m_watchedFor{-1, -1, -1};
    IMemAPI *m_watchedModel = nullptr;
};
