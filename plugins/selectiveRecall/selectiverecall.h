#pragma once

#include <cguithreadhop_orbix.h>
#include <crecallblockform_orbix.h>
#include <recallform.h>

#include <QColor>
#include <QList>
#include <QWidget>

#include <atomic>

class CGrid_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class IMemAPI;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class SelectiveRecallAddOn;

// The selective recall page: which parameter groups of every channel (input and output
// grids) and which other blocks take part in a selective recall of a scene, with
// selective recall on or off and the selection mode (the chosen groups are safe, or they
// are recalled). The scene-side twin of the recall safe window, on one background
// picture of 800 x 555 pixels that carries the headings.
class SelectiveRecall : public CRecallBlockForm_orbix
{
    Q_OBJECT

public:
    static const QColor s_colInputCh;
    static const QColor s_colInputChCursor;
    static const QColor s_colOutputCh;
    static const QColor s_colOutputChCursor;
    static const QColor s_colInputName;
    static const QColor s_colOutputName;
    static const QColor s_colNameBack;
    static const QColor s_colLabelBack;
    static const QColor s_colLabelBackCursor;

    explicit SelectiveRecall(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~SelectiveRecall() override;

    // The plug-in object of the window; none in the form.
    virtual SelectiveRecallAddOn *addOn() const;
    // Scrolls the area so that the grid's cell at (column, row) is seen.
    virtual void ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int x, int y);
    // Shows and binds GEQ 13-20 for the GEQ units the active effects leave, and EFFECT
    // 1-8 for the active effects; the others lose their address and are hidden.
    virtual void updateGEQButtons();
    virtual void updateEffectButtons();
    // geq_1 to geq_20 for 0-19, eff_1 to eff_8 for 0-7; null otherwise.
    virtual COnOffButton_orbix *geqButton(int index) const;
    virtual COnOffButton_orbix *effectButton(int index) const;

    // The console's name of an input channel, in the pair-mode form while pair mode is on.
    QString inputRowLabel(int row) const;
    bool isPairMode() const;

    bool eventFilter(QObject *watched, QEvent *event) override;

    // What the window's hosts and tests look at.
    QScrollArea *inputScrollView() const { return m_inputScroll; }
    QScrollArea *outputScrollView() const { return m_outputScroll; }
    const QList<QLabel *> &inputLabelList() const { return inputLabels; }
    const QList<QLabel *> &outputLabelList() const { return outputLabels; }
    const QList<COnOffButton_orbix *> &inputSafeButtonList() const { return inputSafeButtons; }
    const QList<COnOffButton_orbix *> &outputSafeButtonList() const { return outputSafeButtons; }
    int inputCursor() const { return m_inputHighlight.row(); }
    int outputCursor() const { return m_outputHighlight.row(); }

public slots:
    // Start-up with the console model; the argument is not used.
    virtual void postInitialize(int);
    virtual void inputCursorMoved(int column, int row);
    virtual void outputCursorMoved(int column, int row);
    // Watcher slots: any thread; their work reaches the widgets on the GUI thread.
    virtual void slotPairModeChange();
    virtual void updateInputGrid(int);
    virtual void updateOutputGrid(int);
    virtual void inputGridKbCursorMoved(int x, int y);
    virtual void outputGridKbCursorMoved(int x, int y);
    virtual void slotRecallSafeModeChange(int mode);
    virtual void numActiveFxChanged(int);

protected slots:
    virtual void languageChange();

protected:
    QGridLayout *SelectiveRecallLayout;
    QFrame *background;
    COnOffButton_orbix *selective_recall_enable;
    COnOffButton_orbix *selection_mode_safe;
    COnOffButton_orbix *selection_mode_recall;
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
    void buildAreas();
    void buildCommandButtons();

    // The row builders of postInitialize; each replaces the rows it made before.
    void createInputSafeButtons();
    void createInputNameEditors();
    void createOutputSafeButtons();
    void createOutputLabels();
    void buildOtherSafeList();
    void createOutputNameEditors();
    void createInputLabels();
    COnOffButton_orbix *rowButton(QWidget *parent, int row, int width, const char *picture);

    void relabelInputRows();
    void repaintGrid(CGrid_orbix *grid);
    void showSelectionMode(int mode);
    void showActiveEffects();

    NSRecallRows::COtherSafeBlock m_other;
    QScrollArea *m_inputScroll = nullptr;
    QScrollArea *m_outputScroll = nullptr;

    QList<QLabel *> inputLabels;
    QList<QLabel *> outputLabels;
    QList<CNameEditor_orbix *> inputNameEditors;
    QList<CNameEditor_orbix *> outputNameEditors;

    // The selection mode last reported (any thread).
    CGuiThreadHop_orbix m_pairModeHop;
    CGuiThreadHop_orbix m_inputGridHop;
    CGuiThreadHop_orbix m_outputGridHop;
    TValueHop_orbix<int> m_selectionModeHop;
    CGuiThreadHop_orbix m_activeEffectsHop;
    NSRecallRows::CModelWatchers m_watchers;
    // The highlighted row labels (the input and output cursor rows).
    NSRecallRows::CRowHighlight m_inputHighlight;
    NSRecallRows::CRowHighlight m_outputHighlight;
};
