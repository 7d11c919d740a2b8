#pragma once

#include "outputportrows.h"

#include <QWidget>

#include <array>
#include <memory>

class CGuiThreadHop_orbix;
class COnOffButton_orbix;
class CPopup_orbix;
class CSimpleNotifier_orbix;
class CTextSlider_orbix;
class IMemAPI;
class QFrame;
class QLabel;
class QStackedWidget;
class SlotAtt;
using CPopup = CPopup_orbix;
using CSimpleNotifier = CSimpleNotifier_orbix;

// The form of the output port attenuation window: phase, attenuation and, for the OMNI
// outputs, the patched source of the console's output ports. Two display modes: Output
// shows the 24 OMNI outputs, Slot the four slot output panels. The 2TR outputs
// (section A), the matrix, stereo, monitor and cue outputs (section C) are built and
// bound but stay hidden.
class OutputPortAtt : public QWidget
{
    Q_OBJECT

public:
    enum DisplayMode { OutputMode = 0, SlotMode = 1 };

    explicit OutputPortAtt(QWidget *parent = nullptr, const char *name = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags());
    ~OutputPortAtt() override;

    virtual SlotAtt *createSlotPanel(QWidget *placeholder, int slot);
    virtual void init();
    // The console model; the form alone has none.
    virtual IMemAPI *getMemAPI() const { return nullptr; }
    virtual void setDisplayMode(int mode);
    virtual void setSourceName(int source, QLabel *label);

    // The controls by 0-based index; null outside the range. 2TR outputs 0-5 (D1L, D1R,
    // D2L, D2R, D3L, D3R), OMNI outputs 0-23, matrices 0-7, stereo outputs 0-3 (A left,
    // A right, B left, B right).
    virtual CPopup_orbix *d2trPatchPopup(int index) const;
    virtual QLabel *d2trNameLabel(int index) const;
    virtual COnOffButton_orbix *d2trPhaseButton(int index) const;
    virtual CTextSlider_orbix *d2trAttSlider(int index) const;
    virtual CPopup_orbix *omniPatchPopup(int index) const;
    virtual QLabel *omniNameLabel(int index) const;
    virtual COnOffButton_orbix *omniPhaseButton(int index) const;
    virtual CTextSlider_orbix *omniAttSlider(int index) const;
    virtual QLabel *matrixNameLabel(int index) const;
    virtual COnOffButton_orbix *matrixPhaseButton(int index) const;
    virtual CTextSlider_orbix *matrixAttSlider(int index) const;
    virtual QLabel *stereoNameLabel(int index) const;
    virtual COnOffButton_orbix *stereoPhaseButton(int index) const;
    virtual CTextSlider_orbix *stereoAttSlider(int index) const;

    // Every widget below widget with a font of its own gets the platform's point size.
    static void adjustFontsForMac(QWidget *widget);

    int displayMode() const;
    SlotAtt *slotPanel(int slot) const;
    // The observer that keeps a source-name label's text; null when it shows no source.
    TNameObserver_orbix *sourceNameObserver(const QWidget *label) const { return m_sourceNames.observer(label); }

public slots:
    // Notifier callbacks (any thread) and their GUI-thread work.
    virtual void patchOutD2trSrcChanged(int value, CSimpleNotifier *notifier);
    virtual void patchOutD2trSrcChanged(int element, int index, int value);
    virtual void patchOutOMNIOutSrcChanged(int value, CSimpleNotifier *notifier);
    virtual void patchOutOMNIOutSrcChanged(int element, int index, int value);
    // The user picked a source and the confirmation agreed.
    virtual void d2trOutPatchPopupRawSelectionChanged(int value, CPopup *popup);
    virtual void mixPatchPopupRawSelectionChanged(int value, CPopup *popup);
    virtual void displayModeOutputClicked();
    virtual void displayModeSlotClicked();

protected slots:
    virtual void languageChange();

protected:
    // One output row; controls a row lacks are null.
    struct Row
    {
        int port = 0; // element index of the phase and level parameters
        CPopup_orbix *patch = nullptr;
        QLabel *name = nullptr;
        COnOffButton_orbix *phase = nullptr;
        CTextSlider_orbix *level = nullptr;
    };

    QFrame *modeFrame;
    COnOffButton_orbix *displayModeOutput;
    COnOffButton_orbix *displayModeSlot;
    QStackedWidget *pageStackL;
    QWidget *outputPageL;
    QFrame *frame10;
    QFrame *frameA;
    QWidget *slotPageL;
    QFrame *frame11;
    QFrame *slotAttPlaceholder1;
    QStackedWidget *pageStackR;
    QWidget *outputPageR;
    QFrame *frameOutput;
    QFrame *frameB;
    QLabel *mixOutLabel;
    QFrame *frameC;
    QFrame *frameD;
    QWidget *slotPageR;
    QFrame *frameSlot;
    QFrame *slotAttPlaceholder2;
    QFrame *slotAttPlaceholder3;
    QFrame *slotAttPlaceholder4;

private:
    enum RowParts { Patch = 1, Name = 2, Phase = 4, Level = 8, AllParts = 15 };
    Row makeRow(QWidget *section, const QString &name, int port, int y, int parts);
    void pairChanged(const NSOutputPatchPairs::PatchPair &pair, int element, int value, CPopup_orbix *popup,
                   QLabel *label);
    void pickChanged(const NSOutputPatchPairs::PatchPair &pair, int value, CPopup_orbix *popup,
                   void (OutputPortAtt::*changed)(int, int, int));
    template<std::size_t N> static const Row *rowAt(const std::array<Row, N> &rows, int index);
    // GUI thread: shows the port's pair as the model holds it now.
    void showOmniPair(int index);
    void showD2trPair(int index);

    std::array<Row, 6> m_d2tr;
    std::array<Row, 24> m_omni;
    std::array<Row, 8> m_matrix;
    std::array<Row, 4> m_stereo;
    std::array<Row, 3> m_monitor;
    std::array<Row, 2> m_cue;
    std::array<SlotAtt *, 4> m_slots{};
    NSOutputPatchPairs::SourceNameLabels m_sourceNames;
    // One hop per port, for reports that arrive off the GUI thread.
    std::array<std::unique_ptr<CGuiThreadHop_orbix>, 24> m_omniHops;
    std::array<std::unique_ptr<CGuiThreadHop_orbix>, 6> m_d2trHops;
};
