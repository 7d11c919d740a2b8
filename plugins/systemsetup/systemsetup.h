#pragma once

#include <cguithreadhop_orbix.h>
#include <tmidiportlist.h>

#include <QColor>
#include <QDialog>
#include <QStyledItemDelegate>
#include <QUuid>
#include <QVariant>

#include <array>

class IMemAPI;
class IPrefsQuery;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The system colours the colour list offers, by row (the last one is never listed).
namespace NSSystemColors {
inline constexpr int kCount = 9;
inline constexpr int kListed = 8;
QColor color(int index);
} // namespace NSSystemColors

// One row of the colour list: a bar of the row's system colour, 16 pixels high.
class colorListBoxItem : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The System Setup form: the editor's MIDI ports to the console, the system colour, the
// level meter and fast sync switches, and (hidden, carried through unchanged) the device
// ID, window control from the console and the plug-in board slots to synchronise.
class SystemSetup : public QDialog
{
    Q_OBJECT

public:
    explicit SystemSetup(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~SystemSetup() override;

    // The preferences (ids of IPrefsQuery) the dialog reads and writes.
    enum Preference : int {
        kDeviceId = 0,
        kInputPort = 8,
        kOutputPort = 9,
        kWindowControl = 10,
        kInputPortName = 11,
        kOutputPortName = 12,
        kFastSync = 14,
        kPlugSlot1 = 18,
        kLevelMeter = 22,
        kColorRed = 23,
        kColorGreen = 24,
        kColorBlue = 25,
        kWorkingDirectory = 1025,
    };

    // Keeps the first model given and watches its setup preferences; fills the colour
    // list and hides the groups the dialog carries without showing.
    virtual void attachMemAPI(IMemAPI *model);
    // Writes the dialog's values into prefs; the lists are those the port combos show.
    virtual void storePreferences(IPrefsQuery *prefs, const TMIDIPortList &inputs, const TMIDIPortList &outputs);
    // The dialog's whole life once the model is attached: fill, run modally, apply.
    virtual void executeDialog();

    // Item data of the port combos: the port's position in its list, or one of these.
    static constexpr int kNotAssignedItem = -1;
    static constexpr int kUnlistedItem = -2;

public slots:
    // A watched preference changed, on any thread: the switches follow on the GUI thread.
    virtual void reloadPrefsFromMemAPI(int);
    virtual void languageChange();

protected:
    IMemAPI *memAPI() const { return m_model; }
    bool isStoring() const { return m_storing; }
    void setStoring(bool storing) { m_storing = storing; }
    // The machine's ports as the combos list them while the dialog runs.
    const TMIDIPortList &inputPorts() const { return m_inputs; }
    const TMIDIPortList &outputPorts() const { return m_outputs; }

    QGridLayout *SystemSetupLayout;
    QLabel *textLabel2;
    QComboBox *combobox_inp_item;
    QLabel *textLabel2_2;
    QComboBox *combobox_iout_tem;
    QGroupBox *console_device_id;
    QButtonGroup *deviceIdButtons;
    std::array<QRadioButton *, 8> radios{};
    QGridLayout *layout5;
    QGroupBox *buttonGroup5;
    QCheckBox *sync_fast_mode;
    QGroupBox *ss_lv_group;
    QCheckBox *level_meter_mode;
    QGroupBox *groupBox2;
    QComboBox *systemColorCombo;
    QGroupBox *buttonGroup11;
    std::array<QCheckBox *, 4> item_plug_slots{};
    QGroupBox *ss_wc_group;
    QCheckBox *window_control_from_console;
    QPushButton *buttonSetDefault;
    QPushButton *buttonOk;
    QPushButton *buttonCancel;

private:
    struct Unlisted
    {
        QUuid id;
        QVariant name;
    };

    void reloadSwitches();
    void fillPortCombo(QComboBox *combo, const TMIDIPortList &list, const QString &marker, const QUuid &current,
                       const QVariant &savedName, Unlisted *unlisted);
    static void choosePort(const QComboBox *combo, const TMIDIPortList &list, const Unlisted &unlisted, QUuid *id,
                           QVariant *name);
    void selectColor(IPrefsQuery *prefs);

    IMemAPI *m_model = nullptr;
    bool m_storing = false;
    TMIDIPortList m_inputs;
    TMIDIPortList m_outputs;
    // The saved ports that the machine does not list: an OK with them current keeps them.
    Unlisted m_unlistedInput;
    Unlisted m_unlistedOutput;
    CGuiThreadHop_orbix m_reloadHop{this, &SystemSetup::reloadSwitches};
};
