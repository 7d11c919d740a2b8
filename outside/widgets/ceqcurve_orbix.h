#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <memory>

class CKeyWatchers;

// What the two EQ curves share: a background picture, the gain range up the height, and
// the area between the curve and the flat line filled with the foreground colour at the
// blend factor. Bound, the ranges are the parameters' own and the flat line stands at the
// gain's default value; the range setters serve a curve without binding.
class ORBIX_WIDGETS_EXPORT CCurveView_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)

public:
    ~CCurveView_orbix() override;

    void setNamedAddress(const QString &address) override;
    void setBackgroundImage(const QPixmap &pixmap);
    // Opacity of the fill under the curve, 0 to 1.
    void setBlendFactor(double factor);
    double blendFactor() const { return m_blend; }
    virtual void setGainRange(int minimum, int maximum);
    int gainMinimum() const { return m_gainMin; }
    int gainMaximum() const { return m_gainMax; }

    QSize sizeHint() const override;

protected:
    CCurveView_orbix(QWidget *parent, const char *name, int gainMinimum, int gainMaximum);

    // The height of a gain, clamped to the range.
    double yOf(double gain) const;
    // Takes the range and flat value of a gain parameter of the catalogue.
    void takeGainRange(int moduleId, int parameter);
    // The background picture, or the window colour.
    void paintBackground(QPainter &painter);
    void paintCurve(QPainter &painter, const QPainterPath &curve);

    int m_gainMin;
    int m_gainMax;
    int m_gainFlat = 0;

private:
    QPixmap m_background;
    double m_blend = 0.6;
};

// The response of a parametric EQ block ("FEkPEQ"): eight bands, each from the block's
// parameters "kEQ<n>F" (frequency step), "kEQ<n>G" (gain), "kEQ<n>Q" and, where the
// block has them, "kEQ<n>Type" (0 peaking, 1 shelf, 2 filter) and the filter switch
// "kEQ<n>HPFOn" or "kEQ<n>LPFOn". The frequency range runs across the width, the gain
// range up the height; the area under the curve is filled with the foreground colour at
// the blend factor. A band's handle (sub-image n - 1 of the handle picture, property
// "nHandleImages"; the last one for the band being moved when there are more than
// eight) is dragged to change its frequency and gain: one undo step per drag. With the
// keys, 1 to 8 pick a band, Left and Right move its frequency, Up and Down its gain.
class ORBIX_WIDGETS_EXPORT CEqCurve_orbix : public CCurveView_orbix
{
    Q_OBJECT
    Q_PROPERTY(int nHandleImages READ nHandleImages WRITE setnHandleImages)

public:
    static constexpr int kBands = 8;

    struct Band
    {
        bool present = false;
        int frequency = 0;
        int gain = 0;
        // Q as a share of its range, 0 (wide) to 1 (narrow).
        double q = 0.5;
        int type = 0;
        bool filterOn = false;
    };

    explicit CEqCurve_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CEqCurve_orbix() override;

    void setNamedAddress(const QString &address) override;

    void setHandleImage(const QPixmap &pixmap);
    int nHandleImages() const { return m_handleImages; }
    void setnHandleImages(int count);
    void setFrequencyRange(int minimum, int maximum);

    // The bands as the model holds them (none unbound).
    std::array<Band, kBands> bands() const;
    // The summed response at a frequency step, as a gain value (the flat value where no
    // band acts).
    double response(const std::array<Band, kBands> &bands, double frequency) const;
    // Where a band's handle stands.
    QPoint handlePosition(const Band &band) const;
    int selectedBand() const { return m_selected; }

    void writeUndo(QDataStream &stream) const override;

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct BandKeys
    {
        int frequency = -1;
        int gain = -1;
        int q = -1;
        int type = -1;
        int filterOn = -1;
    };
    void learnKeys();
    int valueOf(int parameter) const;
    // Writes a band's frequency and gain; recordUndo makes the step holding both.
    void moveBand(int band, int frequency, int gain, bool recordUndo);
    double xOf(double frequency) const;

    QPixmap m_handle;
    int m_handleImages = 1;
    int m_frequencyMin = 0;
    int m_frequencyMax = 120;
    std::array<BandKeys, kBands> m_keys;
    int m_keysModule = -1;
    int m_selected = -1;
    bool m_dragging = false;
    bool m_dragRecorded = false;
};

// The gains of a graphic EQ as a curve: the block's "kGEQGain1" to "kGEQGain31" (the
// address names the first), evenly across the width, the gain range (the parameter's,
// unless set) up the height, filled below with the foreground colour. It only shows.
class ORBIX_WIDGETS_EXPORT CGEQCurve_orbix : public CCurveView_orbix
{
    Q_OBJECT

public:
    static constexpr int kGains = 31;

    explicit CGEQCurve_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CGEQCurve_orbix() override;

    void setNamedAddress(const QString &address) override;

    // The gains the height spans, lowest at the bottom, when a scale beside the curve
    // reads other than the parameter's range; the flat line stays at the gain's default.
    // lowest >= highest: the parameter's range again.
    void setShownGains(int lowest, int highest);
    // The 31 gains as the model holds them (0 unbound).
    std::array<int, kGains> gains() const;
    // Where band k (0 to 30) is drawn.
    QPointF point(int band, int gain) const;

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void learnKeys();

    std::array<int, kGains> m_parameters{};
    TParameterKey m_keysFor{-1, -1, -1};
    std::unique_ptr<CKeyWatchers> m_watchers;
    bool m_learning = false;
    int m_shownMin = 0;
    int m_shownMax = 0;
};
