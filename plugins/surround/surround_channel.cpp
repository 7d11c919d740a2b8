// The surround form's channel: the watchers, the selected channel and its pair, the
// rebinding to a new channel and the names shown.
#include "surround.h"

#include "surround_parts.h"
#include "surroundconfirm.h"

#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <csurround_orbix.h>
#include <cvaluerangeproxy.h>
#include <nsutilities.h>
#include <tnameobserver.h>

#include <QLabel>
#include <QTimer>

using namespace SurroundParts;

// Resolved once, by the first form that binds.
TParamNameEntry SurroundParts::surroundParamNames[] = {
    {"kBackupSurrBusAssign/kSurr31BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kBackupSurrBusAssign/kSurr51BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kBackupSurrBusAssign/kSurr61BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSceneSurroundMode/kSurroundMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupSurrBusAssign/kSurr31BusAssign", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kNameInputChannel", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupSurrBusGroup/kSurrBusGroup", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupPairMode/kPairMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, 0, 0},
};

namespace {

// Entries of the channel table past the input channels.
constexpr int kFirstNonInput = 64;
constexpr int kLastNonInput = 110;

} // namespace

void Surround::resolveNames(IMemAPI &model)
{
    if (surroundParamNames[0].moduleId == TParamNameEntry::kUnresolved)
        model.resolveNames(surroundParamNames);
}

void Surround::postInitialize(int index)
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    resolveNames(*model);

    // Known before the watcher's first report, which may carry out the change at once.
    auto *proxy = new CValueRangeProxy_orbix(this);
    selectionProxy = proxy;
    selectionProxy = qobject_cast<CValueRangeProxy_orbix *>(
        CSimpleNotifier_orbix::Create(*model, nullptr, latin1("00kBackupKeySelect/kKeySelectIn"), 0,
                                      SLOT(handle_channelChanged(int)), proxy, nullptr));
    if (selectionProxy) {
        // The proxy's values are the input channels: the next arrow stops at the last one.
        const short channels = model->elementCount(surroundName(kInputChannelNames).moduleId, 0);
        selectionProxy->setRange(0, channels > 0 ? channels - 1 : 0);
        connect(channel_select_popup, &CPopup_orbix::selectionChanged, selectionProxy,
                &CValueRangeProxy_orbix::setValue);
        connect(selectionProxy, &CSimpleNotifier_orbix::valueChanged, this, &Surround::selectedChannelShown,
                Qt::DirectConnection);
        connect(prev_channel_button, &QAbstractButton::pressed, selectionProxy, &CValueRangeProxy_orbix::decValue);
        connect(next_channel_button, &QAbstractButton::pressed, selectionProxy, &CValueRangeProxy_orbix::incValue);
        // The proxy reported the console's channel before the selector listened.
        showSelectedChannel();
    }

    // Editable: a name typed here is stored as the channel's short name.
    TNameObserver_orbix::CreateAndConnect(left_ch_name_edit, latin1("FEkNameInputChannel/kNameShort"), true);
    TNameObserver_orbix::CreateAndConnect(right_ch_name_edit, latin1("FDkNameInputChannel/kNameShort"), true);

    for (const char *assignment : {"kSetupSurrBusAssign/kSurr31BusAssign", "kSetupSurrBusAssign/kSurr51BusAssign",
                                   "kSetupSurrBusAssign/kSurr61BusAssign"}) {
        for (int bus = 0; bus < kSurroundBuses; ++bus) {
            CSimpleNotifier_orbix::Create(*model, this, QString::asprintf("%02X", bus) + latin1(assignment), 0,
                                          SLOT(handle_surroundModeChange(int)), nullptr, nullptr);
        }
    }
    CSimpleNotifier_orbix::Create(*model, this, latin1("00kSceneSurroundMode/kSurroundMode"), index,
                                  SLOT(stereoModeChange(int)), nullptr, nullptr);

    surround_mode_popup->setUserConfirmAction(new PopupIConfirmUserAction(this));
    connect(channel_select_popup, &CPopup_orbix::dynamicListCreated, this, &Surround::handle_dynamicListCreated);

    pairNotifier = CSimpleNotifier_orbix::Create(*model, this, latin1("FEkInputPair/kPair"), -1,
                                                 SLOT(handle_pairModeChange(int)), nullptr, nullptr);
    pairModeNotifier = CSimpleNotifier_orbix::Create(*model, this, latin1("00kSetupPairMode/kPairMode"), 0,
                                                     SLOT(handle_pairListChange(int)), nullptr, nullptr);
    CSimpleNotifier_orbix::Create(*model, this, latin1("00kSetupSurrBusGroup/kSurrBusGroup"), 0,
                                  SLOT(handle_surroundModeChange(int)), nullptr, nullptr);
}

void Surround::handle_pairModeChange(int value)
{
    m_pairHop.report(value);
}

void Surround::showPairState(int value)
{
    pair_button->setOn(value == 1);
}

void Surround::handle_pairListChange(int)
{
    m_pairListHop.request();
}

void Surround::showPairList()
{
    // The selector names the channels as the pair mode does.
    if (pairModeNotifier)
        channel_select_popup->forceDynamicListRecreation(pairModeNotifier->currentValue());
    showChannelLabels();
}

void Surround::handle_dynamicListCreated(CPopup *popup)
{
    if (popup == channel_select_popup)
        popup->removeMenuRange(kFirstNonInput, kLastNonInput);
}

void Surround::selectedChannelShown(int)
{
    m_selectedChannelHop.request();
}

void Surround::showSelectedChannel()
{
    if (selectionProxy)
        channel_select_popup->setSelection(selectionProxy->value());
}

void Surround::handle_channelChanged(int)
{
    // Touches no widget: counts, and the first change of a burst posts the rebinding.
    if (pendingChannelChanges.fetch_add(1, std::memory_order_acq_rel) != 0)
        return;
    if (m_channelChangeHop.requestDeferred())
        return;
    // No GUI thread to reach through the server (it does not run): carried out here when
    // this is the GUI thread, else left to the next change.
    pendingChannelChanges.store(0, std::memory_order_release);
    if (NS_Utilities::mainThreadRunning())
        perform_channelChange();
}

void Surround::perform_channelChange()
{
    pendingChannelChanges.store(0, std::memory_order_release);
    IMemAPI *model = getMemAPI();
    if (!model || !selectionProxy)
        return;
    left_ch_name_edit->clearFocus();
    right_ch_name_edit->clearFocus();
    if (surround_left->userInteractionActive() || surround_right->userInteractionActive()) {
        // Tried again while the drag lasts; one retry armed at a time.
        if (!channelChangeRetry->isActive())
            channelChangeRetry->start();
        return;
    }
    channelChangeRetry->stop();
    const int channel = selectionProxy->value();
    const int even = channel & ~1;
    model->bindWidgetTree(this, even);
    if (channel & 1) {
        // The surround link and the pattern link act on the channel actually selected.
        model->bindWidgetTree(link_button, even + 1);
        for (COnOffButton_orbix *button : patt_link_buttons)
            model->bindWidgetTree(button, even + 1);
    }
    showChannelLabels();
}

void Surround::handle_surroundModeChange(int)
{
    m_labelsHop.request();
}

void Surround::showChannelLabels()
{
    IMemAPI *model = getMemAPI();
    if (!isVisible() || !model || !selectionProxy)
        return;
    const int even = selectionProxy->value() & ~1;
    const auto showName = [model](int channel, QLabel *label, QLabel *id) {
        QString text;
        model->valueText(0, kChannelTable, &text, 0, channel, 0, 0, 0);
        label->setText(text);
        id->setText(text);
    };
    showName(even, left_ch_label, left_ch_id);
    showName(even + 1, right_ch_label, right_ch_id);
    showStereoMode(-1);
}
