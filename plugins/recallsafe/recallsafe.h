#pragma once

#include <cguithreadhop_orbix.h>
#include <crecallblockform_orbix.h>
#include <hresult.h>
#include <recallform.h>

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QWidget>

#include <array>
#include <atomic>

class CGrid_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class IConsoleMemAPI;
class IMemAPI;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class RecallSafeAddOn;

// The recall safe window's form: which parameter groups a scene recall leaves alone, per
// input channel and head amp (input grid), per output channel (output grid) and for the
// other blocks (DCA, GEQ, effects, mute master), with the safe key mode, the output
// isolation switch and its setup, and the paste of the selective recall parameters.
// A fixed page of 800 x 555 pixels on one background picture that carries the headings.
class RecallSafe : public CRecallBlockForm_orbix
{
    Q_OBJECT

public:
    explicit RecallSafe(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~RecallSafe() override;

    // The plug-in object of the window; none in the form.
    virtual RecallSafeAddOn *addOn() const;

    // Scrolls the area so that the grid's cell at (column, row) is seen.
    virtual void ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int column, int row);
    // Shows and binds GEQ 13-20 for the GEQ units the active effects leave, and EFFECT 1-8
    // for the active effects; the others lose their address and are hidden.
    virtual void updateGEQButtons();
    virtual void updateEffectButtons();
    // geq_1 to geq_20 for 0-19, eff_1 to eff_8 for 0-7; null otherwise.
    virtual COnOffButton_orbix *geqButton(int index) const;
    virtual COnOffButton_orbix *effectButton(int index) const;

    // The text of an input row: the console's channel name (rows 0-63) or the head amp.
    QString inputRowLabel(int row) const;
    bool isPairMode() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // What the window's hosts and tests look at.
    QScrollArea *inputScrollView() const { return m_inputScroll; }
    QScrollArea *outputScrollView() const { return m_outputScroll; }
    const QList<QLabel *> &inputLabelList() const { return inputLabels; }
    const QList<QLabel *> &outputLabelList() const { return outputLabels; }
    const QList<COnOffButton_orbix *> &headAmpSafeButtonList() const { return headAmpSafeButtons; }
    // The HA SAFE button of an input channel row (0-63); null for other rows.
    COnOffButton_orbix *channelHeadAmpSafeButton(int row) const;
    int inputCursor() const { return m_inputHighlight.row(); }
    int outputCursor() const { return m_outputHighlight.row(); }

    // Label colours: normal and highlighted text of input channel, head-amp and output rows.
    static QColor labelTextColour(bool output, int row, bool highlighted);

public slots:
    // Start-up with the console model; the argument is not used.
    virtual void postInitialize(int);
    virtual void inputCursorMoved(int column, int row);
    virtual void outputCursorMoved(int column, int row);
    virtual void input_set_all_ha_safe_onoff_clicked();
    virtual void input_clr_all_ha_safe_onoff_clicked();
    // Watcher slots: any thread; their work reaches the widgets on the GUI thread.
    virtual void slotInputPatchChange();
    virtual void slotPairModeChange();
    virtual void updateInputGrid(int);
    virtual void updateOutputGrid(int);
    virtual void inputGridKbCursorMoved(int column, int row);
    virtual void outputGridKbCursorMoved(int column, int row);
    virtual void selectiveRecallSafeModeChanged(int mode);
    virtual void paste_clicked();
    virtual HRESULT output_isolation_setup_clicked();
    virtual void numActiveFxChanged(int);

protected slots:
    virtual void languageChange();

protected:
    // Binds each channel row's HA SAFE button to the head amp its channel is patched to.
    virtual void rebindHeadAmpSafeButtons(IMemAPI *model);
    void bindHeadAmpSafeButton(COnOffButton_orbix *button, int channel);

    QGridLayout *RecallSafeLayout;
    QFrame *background;
    COnOffButton_orbix *safeKeyModeHaCh;
    COnOffButton_orbix *safeKeyModeCh;
    COnOffButton_orbix *outputIsolateOnOff;
    COnOffButton_orbix *outputIsolateSetup;
    COnOffButton_orbix *paste;
    COnOffButton_orbix *dca_name;
    COnOffButton_orbix *mutemaster;
    QFrame *midiremote_and_plugin_frame;
    QFrame *input_frame;
    QFrame *input_frame_2;
    QFrame *input_labels_frame;
    QFrame *output_frame;
    QFrame *output_frame_2;
    QFrame *output_labels_frame;

private:
    void buildTopRow();
    void buildOtherBlock();
    void buildAreas();
    void buildRowWidgets();
    void buildCommandButtons();
    COnOffButton_orbix *rowButton(QWidget *parent, const QString &name, int row, int x);
    void makeInputLabels();
    void relabelInputRows();
    void repaintGrid(CGrid_orbix *grid);
    void showPasteEnabled(int selectiveMode);
    void showActiveEffects();
    void applyHeadAmpBinding();

    NSRecallRows::COtherSafeBlock m_other;
    QScrollArea *m_inputScroll = nullptr;
    QScrollArea *m_outputScroll = nullptr;

    // HA SAFE of the channel rows, 0-47 and 48-63.
    QList<COnOffButton_orbix *> channelHeadAmpSafeButtons;
    QList<COnOffButton_orbix *> channelHeadAmpSafeButtons2;
    QList<COnOffButton_orbix *> headAmpSafeButtons;
    QList<CNameEditor_orbix *> inputNameEditors;
    QList<CNameEditor_orbix *> outputNameEditors;
    QList<QLabel *> inputLabels;
    QList<QLabel *> outputLabels;
    QPixmap m_rowButtonPicture;

    // Held only while the channel rows' head-amp buttons are bound.
    IMemAPI *m_bindingModel = nullptr;
    IConsoleMemAPI *m_bindingConsole = nullptr;

    // The selective recall mode last reported (any thread).
    CGuiThreadHop_orbix m_patchHop;
    CGuiThreadHop_orbix m_pairModeHop;
    CGuiThreadHop_orbix m_inputGridHop;
    CGuiThreadHop_orbix m_outputGridHop;
    TValueHop_orbix<int> m_selectiveModeHop;
    CGuiThreadHop_orbix m_activeEffectsHop;
    NSRecallRows::CModelWatchers m_watchers;
    // The highlighted row labels (the input and output cursor rows).
    NSRecallRows::CRowHighlight m_inputHighlight;
    NSRecallRows::CRowHighlight m_outputHighlight;
};
