#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>

#include <memory>

class CValueRangeProxy_orbix;

// What a click does to the state a button shows.
enum TOnOffStateTrigger {
    // The click does not latch: a command button stays off; a bound button writes its
    // on value and shows whatever the parameter then holds (a choice among values).
    kOnOffTriggerNone = 0,
    // The click toggles the state and writes it (the default).
    kOnOffTriggerToggle = 1,
};

// An on/off button drawn from one picture of stacked states (property "nSubImages": off,
// on, pressed, disabled; with two the pressed look is the on picture, with four or
// setHasDisableImage the fourth is the disabled look). A picture may hold
// "nImageCategories" such strips side by side, setCurrentImage choosing one. Bound to a
// parameter it is on while the parameter is non-zero (or zero, with inverted logic), or,
// with a clip value v, while the parameter holds v; a click writes the new state. Without
// address it is a plain button whose state the window sets. Mouse, Space, Return and
// Enter click it. With the property "operation" "Push" it is a momentary command button:
// pressed while held, never latched and never writing, its window acting on clicked().
// stateChanged(int) (0 off, 2 on) follows every change of the shown state, from clicks,
// the console and setters alike; released() comes also when the pointer lets go off the
// button (pressed() and released() pair up as with Qt's buttons).
//
// A click runs: the confirmation (a refusal changes nothing and emits nothing), the undo
// record, the write, then toggled(bool) when the state changed, valueChanged(int) and
// Qt's clicked() (in a QButtonGroup also its idClicked and buttonClicked). pressed()
// comes when the button goes down, before any of that. setValue and setOn do not
// click. A report of the console changes the state and emits
// toggled(bool) and valueChanged(int), never clicked().
class ORBIX_WIDGETS_EXPORT COnOffButton_orbix : public QAbstractButton, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(int nSubImages READ nSubImages WRITE setnSubImages)
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(bool imagesSwapped READ imagesSwapped WRITE setImagesSwapped)
    Q_PROPERTY(int nImageCategories READ nImageCategories WRITE setnImageCategories)
    Q_PROPERTY(QString operation READ operation WRITE setOperation)

public:
    // Asked before a click changes anything: true lets it through. The button owns it.
    class ORBIX_WIDGETS_EXPORT COnOffConfirm
    {
    public:
        virtual bool confirm(COnOffButton_orbix *button) = 0;
        virtual ~COnOffConfirm();
    };

    explicit COnOffButton_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~COnOffButton_orbix() override;

    void setNamedAddress(const QString &address) override;
    // false: a momentary button. Without address it never latches on (command buttons:
    // set all, clear all, setup); with one it shows its parameter as any button does.
    void setLatching(bool latching);
    bool isLatching() const { return m_latching; }

    // The picture of every state, stacked from the top, each nSubImages-th of its height.
    void setCombinedImage(const QPixmap &pixmap);
    QPixmap combinedImage() const { return m_image; }
    int nSubImages() const { return m_subImages; }
    void setnSubImages(int count);
    int nImageCategories() const { return m_categories; }
    void setnImageCategories(int count);
    int currentImage() const { return m_category; }
    // "Push": a momentary command button (see above); anything else a normal one.
    void setOperation(const QString &operation);
    QString operation() const { return m_operation; }
    bool isPushButton() const { return m_operation == QLatin1String("Push"); }
    // Information for subclasses and windows (the head-amp parameter of a +48V switch).
    virtual void setXtraInfo(const QString &info);
    QString xtraInfo() const { return m_xtraInfo; }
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
    // kOnOffTriggerNone: a click on the button while it is on leaves it on (nothing is
    // written). kOnOffTriggerToggle (the default): it turns it off.
    void setOffStateTrigger(TOnOffStateTrigger trigger);
    void setOffStateTrigger(int trigger) { setOffStateTrigger(TOnOffStateTrigger(trigger)); }
    TOnOffStateTrigger offStateTrigger() const { return m_offTrigger; }
    // A choice button (on state trigger none) that can be left: a click while it is on
    // writes its off value.
    void setHasOffState(bool hasOffState);
    bool hasOffState() const { return m_hasOffState; }
    // The picture's fourth sub-image is the disabled look.
    void setHasDisableImage(bool has);
    bool hasDisableImage() const { return m_hasDisableImage; }
    // true (the default): disabled, the button shows only its disabled look. false: a
    // disabled button that is on still shows its on picture.
    void setDisableAutoHide(bool autoHide);
    bool disableAutoHide() const { return m_disableAutoHide; }
    // The off and on pictures trade places.
    void setImagesSwapped(bool swapped);
    bool imagesSwapped() const { return m_swapped; }
    // false: the user's writes make no undo step; the window records undo itself (from
    // pressed(), before the write).
    void setRecordsUndo(bool records);
    bool recordsUndo() const { return m_recordsUndo; }

    // Taken over; null removes it.
    void setOnOffConfirm(COnOffConfirm *confirm);
    COnOffConfirm *onOffConfirm() const { return m_confirm.get(); }

    // The button is one choice of selection (not owned): on while its value is the
    // button's clip value. A click selects: the button shows on and emits
    // valueChanged(clip value) for the window to pass on; a click while on changes
    // nothing. The window connects the selection's valueChanged(int) to
    // setNonBoolValue(int).
    void setSelectionObject(CValueRangeProxy_orbix *selection);
    CValueRangeProxy_orbix *selectionObject() const;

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

public slots:
    // On while value is the clip value; shown without writing or user signals.
    void setNonBoolValue(int value);
    // The category of the picture to show.
    void setCurrentImage(int category);

signals:
    void valueChanged(int value);
    void stateChanged(int state);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    bool stateForValue(int value) const;
    void userClick();
    // Asks the confirmation, if any; a refusal releases the button.
    bool confirmClick();
    // Shows on; emits toggled(bool) and valueChanged(int) when asked and it changed.
    void showState(bool on, bool notify);
    QSize subImageSize() const;
    int shownImage() const;

    QPixmap m_image;
    QPixmap m_erase;
    int m_subImages = 3;
    int m_categories = 1;
    int m_category = 0;
    QString m_operation;
    QString m_xtraInfo;
    TOnOffStateTrigger m_trigger = kOnOffTriggerToggle;
    int m_clipValue = -1;
    bool m_inverted = false;
    bool m_on = false;
    bool m_latching = true;
    TOnOffStateTrigger m_offTrigger = kOnOffTriggerToggle;
    bool m_hasOffState = false;
    bool m_hasDisableImage = false;
    bool m_disableAutoHide = true;
    bool m_swapped = false;
    bool m_recordsUndo = true;
    std::unique_ptr<COnOffConfirm> m_confirm;
    QPointer<CValueRangeProxy_orbix> m_selection;
};
