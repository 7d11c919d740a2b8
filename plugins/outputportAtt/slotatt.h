#pragma once

#include "outputportrows.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>

class CGuiThreadHop_orbix;
template<class T>
class TValueHop_orbix;
class COnOffButton_orbix;
class CPopup_orbix;
class CSimpleNotifier_orbix;
class CTextSlider_orbix;
class IMemAPI;
class QLabel;
using CPopup = CPopup_orbix;
using CSimpleNotifier = CSimpleNotifier_orbix;

// One expansion slot's 16 outputs: the patched source (a popup over the slot's patch
// pair, elements 128 and 136), the source's short name, phase and attenuation; above
// them the slot's number and the name of its card (slots 1 and 2) or of the cascade
// connector it carries (slots 3 and 4).
class SlotAtt : public QWidget
{
    Q_OBJECT

public:
    explicit SlotAtt(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~SlotAtt() override;

    // Once, right after construction: the model (not null) and the slot, 0 to 3.
    virtual void setup(IMemAPI *memory, int slot);
    virtual IMemAPI *getMemAPI() const { return m_memory; }
    virtual int slotIndex() const { return m_slot; }
    virtual void setSourceName(int source, QLabel *label);

    // The controls of output 0 to 15; null for any other value.
    virtual CPopup_orbix *patchPopup(int output) const;
    virtual QLabel *nameLabel(int output) const;
    virtual COnOffButton_orbix *phaseButton(int output) const;
    virtual CTextSlider_orbix *attSlider(int output) const;

    QLabel *slotNameLabelWidget() const { return slotNameLabel; }
    QLabel *cardNameLabelWidget() const { return cardNameLabel; }
    TNameObserver_orbix *sourceNameObserver(const QWidget *label) const { return m_sourceNames.observer(label); }

public slots:
    // Notifier callbacks (any thread) and their GUI-thread work.
    virtual void updateCascadeOutName();
    virtual void patchOutSlotOutSrcChanged(int v, CSimpleNotifier *notifier);
    // element id, parameter number (the output), element index (the slot), value.
    virtual void patchOutSlotOutSrcChanged(int element, int index, int channel, int v);
    virtual void changedSlotCardID(int cardID);
    // The user picked a source and the confirmation agreed.
    virtual void patchPopupRawSelectionChanged(int v, CPopup *popup);

protected slots:
    virtual void languageChange();

protected:
    QLabel *slotNameLabel;
    QLabel *cardNameLabel;

private:
    struct Output
    {
        CPopup_orbix *patch = nullptr;
        QLabel *name = nullptr;
        COnOffButton_orbix *phase = nullptr;
        CTextSlider_orbix *level = nullptr;
    };

    const Output *outputAt(int output) const;
    NSOutputPatchPairs::PatchPair pair(int output) const;
    // GUI thread: shows the output's pair as the model holds it now.
    void showPair(int output);
    // GUI thread: shows the output's pair after a report of element's value.
    void showReportedPair(int element, int index, int v);
    void showCascadeOutName();
    void showCardName(int cardID);

    std::array<Output, 16> m_outputs;
    IMemAPI *m_memory = nullptr;
    int m_slot = 0;
    NSOutputPatchPairs::SourceNameLabels m_sourceNames;
    QPointer<CSimpleNotifier_orbix> m_cardNotifier;
    // Hops for reports that arrive off the GUI thread: one per output, the card, the
    // cascade.
    std::array<std::unique_ptr<CGuiThreadHop_orbix>, 16> m_pairHops;
    std::unique_ptr<TValueHop_orbix<int>> m_cardHop;
    std::unique_ptr<CGuiThreadHop_orbix> m_cascadeHop;
};
