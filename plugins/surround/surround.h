#pragma once

#include <cguithreadhop_orbix.h>
#include <imemapi.h>

#include <QWidget>

#include <array>
#include <atomic>
#include <memory>

class CDial_orbix;
class CLabelDisplay_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class CPopup_orbix;
class CSimpleNotifier_orbix;
class CSurround_orbix;
class CValueRangeProxy_orbix;
class QFrame;
class QLabel;
class QTimer;
class StateDisplayWidget_orbix;

using COnOffButton = COnOffButton_orbix;
using CSurround = CSurround_orbix;
using StateDisplayWidget = StateDisplayWidget_orbix;
using CPopup = CPopup_orbix;

// The surround window's form: the surround panning of a pair of input channels side by
// side (the even channel left, the odd one right), each half a panner with its speaker
// signs, position and bus buttons, a readout and a column of divergence and LFE
// controls; above them the channel selector, names, pair state, surround link, pattern
// link and the scene's surround mode. A fixed page of 708 x 423 pixels. FE addresses
// mean the left channel, FD the right one.
//
// What the surround mode decides (speakers, roles, buses) follows the console: stereo,
// 3-1, 5-1 and 6-1; any other mode value counts as stereo.
class Surround : public QWidget
{
    Q_OBJECT

public:
    enum Mode { kStereo = 0, k31 = 1, k51 = 2, k61 = 3 };
    static constexpr int kModes = 4;
    // Speaker positions of a panner; positions 0-5 have a bus button, 6 is the LFE.
    enum Position { kFrontLeft, kFrontCentre, kFrontRight, kRearLeft, kRearCentre, kRearRight, kLfe };
    static constexpr int kPositions = 7;
    static constexpr int kSpeakers = 6;
    // The retry while a panner is dragged.
    static constexpr int kDragRetryDelay = 100;

    explicit Surround(QWidget *parent = nullptr, const char *name = nullptr, Qt::WindowFlags flags = {});
    ~Surround() override;

    // The console model of the window; none in the form.
    virtual IMemAPI *getMemAPI() const;

    // Any mode value as the tables read it: outside 0-3 is stereo.
    static int clampedMode(int mode);
    // The console's surround mode, clamped; stereo without model.
    int consoleMode() const;
    // The bus (0-15) that carries the role of position in the console's present mode,
    // or -1; *mode the console's mode (clamped).
    int busIndexOfSpeaker(int position, IMemAPI *model, int *mode) const;
    // Points button at channel's send to the bus of position, or leaves it unbound and
    // disabled when no bus carries that role.
    void bindBusButton(int position, IMemAPI *model, IMemAPI::TMemChannel channel, COnOffButton_orbix *button);

public slots:
    // Any thread: the console's pair flag of the left channel.
    virtual void handle_pairModeChange(int value);
    virtual void setLabels(COnOffButton &button, int id, StateDisplayWidget &speaker, int speakerOnValue);
    virtual void setLFEonOff(int position, IMemAPI::TMemChannel channel, COnOffButton *button);
    // Any thread: a bus assignment, the bus group or the pair mode changed.
    virtual void handle_surroundModeChange(int);
    virtual void postInitialize(int index);
    virtual void handle_dynamicListCreated(CPopup *popup);
    // Any thread: the console's selected input channel changed.
    virtual void handle_channelChanged(int);
    virtual void perform_channelChange();
    virtual void setCoordinate(CSurround &panner, int x, int y);
    virtual void left_set_tl();
    virtual void left_set_tc();
    virtual void left_set_tr();
    virtual void left_set_bl();
    virtual void left_set_bc();
    virtual void left_set_br();
    virtual void right_set_tl();
    virtual void right_set_tc();
    virtual void right_set_tr();
    virtual void right_set_bl();
    virtual void right_set_bc();
    virtual void right_set_br();
    // Any thread from the console: the surround mode changed; -1 reads it from the console.
    virtual void stereoModeChange(int mode);
    virtual void languageChange();

private slots:
    // Any thread: the selected channel's value, for the selector.
    void selectedChannelShown(int);
    // Any thread: the console's pair mode, which names the selector's channels.
    void handle_pairListChange(int);

protected:
    void init();
    // Moves panner to the preset of a position button, one undo step.
    void setPreset(CSurround &panner, int position);
    // The names of the model's parameters this form reads by number.
    void resolveNames(IMemAPI &model);

public:
    // Widgets, as their names in the layout.
    QFrame *main_frame = nullptr;
    COnOffButton_orbix *prev_channel_button = nullptr;
    CPopup_orbix *channel_select_popup = nullptr;
    COnOffButton_orbix *next_channel_button = nullptr;
    QLabel *left_ch_id = nullptr;
    QLabel *right_ch_id = nullptr;
    CNameEditor_orbix *left_ch_name_edit = nullptr;
    CNameEditor_orbix *right_ch_name_edit = nullptr;
    COnOffButton_orbix *pair_button = nullptr;
    COnOffButton_orbix *link_button = nullptr;
    StateDisplayWidget_orbix *patt_link_display = nullptr;
    std::array<COnOffButton_orbix *, 8> patt_link_buttons{};
    CPopup_orbix *surround_mode_popup = nullptr;
    CSurround_orbix *surround_left = nullptr;
    CSurround_orbix *surround_right = nullptr;
    CLabelDisplay_orbix *left_surr_display = nullptr;
    CLabelDisplay_orbix *right_surr_display = nullptr;

    // Per side, by position 0-5 (tl, tc, tr, bl, bc, br).
    std::array<StateDisplayWidget_orbix *, kSpeakers> left_speakers{};
    std::array<StateDisplayWidget_orbix *, kSpeakers> right_speakers{};
    std::array<COnOffButton_orbix *, kSpeakers> left_position_buttons{};
    std::array<COnOffButton_orbix *, kSpeakers> right_position_buttons{};
    std::array<COnOffButton_orbix *, kSpeakers> left_bus_buttons{};
    std::array<COnOffButton_orbix *, kSpeakers> right_bus_buttons{};

    // The divergence columns.
    QFrame *div_left_frame = nullptr;
    QFrame *div_right_frame = nullptr;
    QLabel *left_ch_label = nullptr;
    QLabel *right_ch_label = nullptr;
    CLabelDisplay_orbix *left_div_display = nullptr;
    CLabelDisplay_orbix *right_div_display = nullptr;
    CDial_orbix *left_dial_div = nullptr;
    CDial_orbix *right_dial_div = nullptr;
    COnOffButton_orbix *left_link_button = nullptr;
    COnOffButton_orbix *right_link_button = nullptr;
    CLabelDisplay_orbix *left_divr_display = nullptr;
    CLabelDisplay_orbix *right_divr_display = nullptr;
    CDial_orbix *left_dial_div_rear = nullptr;
    CDial_orbix *right_dial_div_rear = nullptr;
    CLabelDisplay_orbix *left_lfe_display = nullptr;
    CLabelDisplay_orbix *right_lfe_display = nullptr;
    CDial_orbix *left_dial_div_lfe = nullptr;
    CDial_orbix *right_dial_div_lfe = nullptr;
    COnOffButton_orbix *left_lfe_button = nullptr;
    COnOffButton_orbix *right_lfe_button = nullptr;

    // State the window's parts share.
    CValueRangeProxy_orbix *selectionProxy = nullptr;
    // Channel changes not yet carried out; changed by the console's thread and the GUI thread.
    std::atomic<int> pendingChannelChanges{0};
    CSimpleNotifier_orbix *pairNotifier = nullptr;
    CSimpleNotifier_orbix *pairModeNotifier = nullptr;
    // The bus buttons by speaker position: left side 0-5, right side 6-11.
    std::array<COnOffButton_orbix *, 2 * kSpeakers> busButtons{};
    // Owned by the window: the retry while a panner is dragged dies with it.
    QTimer *channelChangeRetry = nullptr;

private:
    // What reports from the console's thread do on the GUI thread.
    void showPairState(int value);
    void showPairList();
    void showSelectedChannel();
    void showChannelLabels();
    // -1 shows the console's mode.
    void showStereoMode(int mode);

    // Watcher reports reach the widgets on the GUI thread, one run per burst.
    CGuiThreadHop_orbix m_channelChangeHop{this, &Surround::perform_channelChange};
    CGuiThreadHop_orbix m_selectedChannelHop{this, &Surround::showSelectedChannel};
    CGuiThreadHop_orbix m_labelsHop{this, &Surround::showChannelLabels};
    TValueHop_orbix<int> m_modeHop{this, &Surround::showStereoMode, -1};
    TValueHop_orbix<int> m_pairHop{this, &Surround::showPairState};
    CGuiThreadHop_orbix m_pairListHop{this, &Surround::showPairList};
};
