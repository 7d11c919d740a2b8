#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

// What a dial and a fader share: a value in its parameter's range (from the console's
// catalogue once bound), shown from a strip of pictures and named by its text, which
// textualValueChange(text) reports whenever it changes (for the label beside it). The
// user drags (one undo step per drag), turns the wheel, presses the arrow keys (one
// step), Page Up and Down (a tenth of the range), Home and End; acceptNum takes a number
// typed in the label, clamped to the range. A value outside the range shows no picture.
//
// The text is the value table's (setTableId; -1 none) or the number. In alternative
// address mode the control switches an on/off parameter: "ON" and "OFF", a click or
// any step turns it over.
class ORBIX_WIDGETS_EXPORT CValueControl_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(int disabledImageIndex READ disabledImageIndex WRITE setDisabledImageIndex)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)

public:
    ~CValueControl_orbix() override;

    void setNamedAddress(const QString &address) override;

    void setTableId(int table);
    int tableId() const { return m_tableId; }
    // The strip of pictures, stacked from the top, nSubImages of them.
    void setCombinedImage(const QPixmap &pixmap);
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    // Strips of nSubImages standing side by side (a tape type each); setCurrentImage
    // picks one. A category outside the picture shows nothing.
    int nImageCategories() const { return m_categories; }
    void setnImageCategories(int count);
    int currentImage() const { return m_category; }
    // The sub-image of the disabled look (-1: none; drawn grey instead). The pictures
    // before it show the values.
    int disabledImageIndex() const { return m_disabledIndex; }
    void setDisabledImageIndex(int index);
    // Shows the disabled look while on, as if disabled.
    void useDisabledImage(bool use);
    bool usesDisabledImage() const { return m_useDisabled; }
    // Fills the background with pixmap under the picture, or nothing for null.
    void updateErasePixmap(const QPixmap *pixmap = nullptr);
    // The parameter is an on/off switch (true) or a value (false).
    void changeAltAddressMode(bool on);
    bool altAddressMode() const { return m_altMode; }

    int value() const { return m_value; }
    bool hasValue() const { return m_hasValue; }
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    // The range of an unbound control (a bound one takes its parameter's).
    void setRange(int minimum, int maximum);
    // Narrows the range a bound control takes from its parameter to minimum-maximum (a
    // limit the console keeps, as a GEQ unit's gain limit): a drag, a step or a typed
    // number reaches no further, and a value beyond it shows at its end. minimum >
    // maximum lifts it.
    void setValueLimits(int minimum, int maximum);
    QString valueText() const;

public slots:
    // A number in the units of the text, clamped to the range, written as the user's.
    void acceptNum(double number);
    void setCurrentImage(int category);

signals:
    void textualValueChange(const QString &text);
    // The value shown changed: the user's or the console's (the add-on equalizer's filter
    // type dials tell the curve and their form).
    void valueChanged(int value);

protected:
    CValueControl_orbix(QWidget *parent, const char *name);

    bool showsDisabled() const { return !isEnabled() || m_useDisabled; }
    // Where the value lies in the range, 0 to 1, or -1 outside it.
    double share() const;
    // +1 or -1: which way the value runs on the screen (up or right is +1).
    virtual int screenDirection() const { return 1; }
    // The value for a drag that has moved by pixels (up or right positive) from where
    // it started.
    virtual int dragValue(int startValue, int pixels) const;
    // A change by the user; recordUndo false while a drag has recorded its step.
    void userChange(int value, bool recordUndo);
    void paintBackground(QPainter &painter);
    QPixmap picture(int index) const;

    void showValue(const TParameterKey &key, int value) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

    int m_dragStartValue = 0;
    QPoint m_dragStart;

private:
    void show(int value);
    void announceText();
    void learnRange(const TParameterKey &key);
    int clamped(int value) const;
    int stepped(int steps) const;

    int m_tableId = -1;
    QPixmap m_image;
    QPixmap m_erase;
    int m_subImages = 1;
    int m_categories = 1;
    int m_category = 0;
    int m_disabledIndex = -1;
    bool m_useDisabled = false;
    bool m_altMode = false;
    int m_min = 0;
    int m_max = 127;
    int m_limitMin = 1;
    int m_limitMax = 0;
    int m_value = 0;
    bool m_hasValue = false;
    QString m_text;
    bool m_dragging = false;
    bool m_dragRecorded = false;
};

// A rotary knob: its picture strip holds one frame per position (the forms use 62, the
// last being the disabled look). Dragging up turns it clockwise.
class ORBIX_WIDGETS_EXPORT CDial_orbix : public CValueControl_orbix
{
    Q_OBJECT

public:
    explicit CDial_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    // The frames run the other way: the value rises counter-clockwise.
    void setInverted(bool inverted);
    bool isInverted() const { return m_inverted; }

    QSize sizeHint() const override;

protected:
    int screenDirection() const override { return m_inverted ? -1 : 1; }
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_inverted = false;
};

// A vertical fader: a track picture (two sub-images: normal and disabled) and a thumb
// that stands at the value, the highest value at the top; flipped, at the bottom.
class ORBIX_WIDGETS_EXPORT CFader_orbix : public CValueControl_orbix
{
    Q_OBJECT

public:
    explicit CFader_orbix(QWidget *parent = nullptr, const char *name = nullptr);

    void setThumbImage(const QPixmap &thumb);
    void setFlipValues(bool flip);
    bool flipValues() const { return m_flip; }
    // The thumb's rectangle for the present value (empty without value).
    QRect thumbRect() const;

    QSize sizeHint() const override;

protected:
    int screenDirection() const override { return m_flip ? -1 : 1; }
    int dragValue(int startValue, int pixels) const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QSize thumbSize() const;

    QPixmap m_thumb;
    bool m_flip = false;
};
