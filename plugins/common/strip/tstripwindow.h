#pragma once

#include "cguithreadhop_orbix.h"
#include "nspatchcommon.h"
#include "tlayerwindow.h"

#include <ccompositeaux_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <imemapi.h>
#include <teditorwindow_orbix.h>

#include <QList>
#include <QPointer>
#include <QVariant>

// The window of four layered channel strips of class T (strips numbered from 1, bound to
// the elements 0, 2, 4 and 6): attaching a model binds the strips, puts an input patch
// confirmation on both source popups of every strip and starts the strips, then watches
// the console's surround mode and bus group to lock the surround buses' send rows. Its
// private data is the layer mask.
//
// T offers the members popSourceL, popSourceR (CPopup_orbix *) and CompositeAux
// (CCompositeAux_orbix *) and postInitialize(). The concrete window declares the two
// notifier slots, handle_surrModeChange(int) and handle_surrBusAllocChange(int), and
// calls fixedRowsReported() from both.
template<class T>
class TStripWindow : public TEditorWindow_orbix<TLayerWindow<T>>
{
    using Base = TEditorWindow_orbix<TLayerWindow<T>>;

public:
    static constexpr int kStrips = 4;
    static constexpr int kFixableRows = 16;

    TStripWindow(const TEditorWindowContext_orbix &context, const QString &caption)
        : Base(context, nullptr, nullptr, Qt::WindowFlags(), kStrips, caption, 1)
        , m_fixedRowsHop(this, &TStripWindow::applyReportedFixedRows)
    { }

    // The surround buses' send rows of every strip: rows a to a + n - 1 of the first 16
    // locked, the others free; a and n by surround mode and bus group.
    void applyFixedSendRows(int mode, int group)
    {
        int fixedRows = 0;
        int first = group != 0 ? 8 : 0;
        switch (mode) {
        case 0:
            first = kFixableRows;
            break;
        case 1:
            fixedRows = 4;
            break;
        case 2:
            fixedRows = 6;
            break;
        case 3:
            fixedRows = 7;
            break;
        default:
            break;
        }
        for (T *strip : this->stripGroup()->strips()) {
            CCompositeAux_orbix *composite = strip->CompositeAux;
            composite->setFixed(false, 0, first);
            composite->setFixed(true, first, fixedRows);
            composite->setFixed(false, first + fixedRows, kFixableRows - first - fixedRows);
        }
    }

    CSimpleNotifier_orbix *surroundModeNotifier() const { return m_modeNotifier; }
    CSimpleNotifier_orbix *busGroupNotifier() const { return m_groupNotifier; }

protected:
    void attachModel(IMemAPI *model) override
    {
        // Another model replaces what the first one was given.
        delete m_modeNotifier.data();
        delete m_groupNotifier.data();
        const QList<QObject *> oldConfirmations = m_confirmations;
        m_confirmations.clear();

        this->bindStrips(model, T::staticMetaObject.className(), 0, 2);
        for (T *strip : this->stripGroup()->strips()) {
            for (CPopup_orbix *popup : {strip->popSourceL, strip->popSourceR}) {
                auto *confirmation = new NSPatchCommon::InPatchIConfirmUserAction(model, this, popup);
                popup->setUserConfirmAction(confirmation);
                m_confirmations.append(confirmation);
            }
            strip->postInitialize();
        }
        qDeleteAll(oldConfirmations);

        // Kept before they report: a report while the mode notifier is made finds no bus
        // group notifier yet and is passed over.
        m_modeNotifier = new CSimpleNotifier_orbix(this);
        if (!CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kSceneSurroundMode/kSurroundMode"), 0,
                                           "1handle_surrModeChange(int)", m_modeNotifier, nullptr))
            delete m_modeNotifier.data();
        m_groupNotifier = new CSimpleNotifier_orbix(this);
        if (!CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("00kSetupSurrBusGroup/kSurrBusGroup"), 0,
                                           "1handle_surrBusAllocChange(int)", m_groupNotifier, nullptr))
            delete m_groupNotifier.data();
    }

    HRESULT savePrivateState(QVariant &data) override
    {
        data = QVariant(static_cast<uint>(this->layerMask()));
        return S_OK;
    }

    // Any thread. A datum that holds no number changes nothing.
    HRESULT restorePrivateState(const QVariant &data) override
    {
        bool ok = false;
        const uint mask = data.toUInt(&ok);
        if (!ok)
            return E_FAIL;
        this->setLayerMask(mask);
        return S_OK;
    }

    // Any thread: a notifier's report; the rows follow the present values on the GUI thread.
    void fixedRowsReported() { m_fixedRowsHop.request(); }

private:
    void applyReportedFixedRows()
    {
        if (m_modeNotifier && m_groupNotifier)
            applyFixedSendRows(m_modeNotifier->currentValue(), m_groupNotifier->currentValue());
    }

    QPointer<CSimpleNotifier_orbix> m_modeNotifier;
    QPointer<CSimpleNotifier_orbix> m_groupNotifier;
    QList<QObject *> m_confirmations;
    CGuiThreadHop_orbix m_fixedRowsHop;
};
