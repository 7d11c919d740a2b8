#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QAbstractButton>
#include <QPixmap>

// What a click does to the state a button shows.
enum TOnOffStateTrigger {
    // The click does not latch: a command button stays off; a bound button writes its
    // on value and shows whatever the parameter then holds (a choice among values).
    kOnOffTriggerNone = 0,
    // The click toggles the state and writes it (the default).
    kOnOffTriggerToggle = 1,
};

// An on/off button drawn from one picture of stacked states (off, on, pressed; property
// "nSubImages"). Bound to a parameter it is on while the parameter is non-zero (or zero,
// with inverted logic), or, with a clip value v, while the parameter holds v; a click
// writes the new state. Without address it is a plain button whose state the window
// sets. Mouse, Space, Return and Enter click it.
//
// A click runs: the undo record, the write, then toggled(bool) when the state changed,
// valueChanged(int), and Qt's clicked() (in a QButtonGroup also its idClicked and
// buttonClicked). setValue and setOn do not click. A report of the console changes the state and emits
// toggled(bool) and valueChanged(int), never clicked().
class ORBIX_WIDGETS_EXPORT COnOffButton_orbix : public QAbstractButton, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool on READ isOn WRITE setOn)

public:
    explicit COnOffButton_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~COnOffButton_orbix() override;

    void setNamedAddress(const QString &address) override;

    // The picture of every state, stacked from the top, each nSubImages-th of its height.
    void setCombinedImage(const QPixmap &pixmap);
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    // Draws the picture again, after it or the button's size changed.
    void reloadImage();
    // Fills the button's background with pixmap under the picture, or with nothing (the
    // parent shows through) for null; then redraws.
    void updateErasePixmap(const QPixmap *pixmap = nullptr);

    void setOnStateTrigger(TOnOffStateTrigger trigger);
    void setOnStateTrigger(int trigger) { setOnStateTrigger(TOnOffStateTrigger(trigger)); }
    TOnOffStateTrigger onStateTrigger() const { return m_trigger; }
    // The button stands for value v of a multi-valued parameter; -1: plain on/off.
    void setBoolClipValue(int v);
    int boolClipValue() const { return m_clipValue; }
    void setInvertedLogic(bool inverted);
    bool invertedLogic() const { return m_inverted; }

    bool isOn() const { return m_on; }
    // Shows the state without writing it.
    void setOn(bool on);
    // 1 on, 0 off, written to the parameter as the user's change would be, without an
    // undo record of its own (bulk commands record undo for all their buttons at once).
    virtual void setValue(int value);
    // The value the button writes for a state.
    int valueForState(bool on) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void valueChanged(int value);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool stateForValue(int value) const;
    void userClick();
    // Shows on; emits toggled(bool) and valueChanged(int) when asked and it changed.
    void showState(bool on, bool notify);
    QSize subImageSize() const;

    QPixmap m_image;
    QPixmap m_erase;
    int m_subImages = 3;
    TOnOffStateTrigger m_trigger = kOnOffTriggerToggle;
    int m_clipValue = -1;
    bool m_inverted = false;
    bool m_on = false;
};
