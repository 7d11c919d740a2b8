/*
 * Runs a modal dialog over the console model's preferences: two MIDI ports, some switches and a
 * colour. The constructor builds the widgets, and attachMemAPI must supply the model before
 * executeDialog, which loads the controls, waits for the answer, stores on OK and then deletes the
 * dialog. The port combos hold indexes into m_inputs and m_outputs as item data, so these lists
 * must not change between filling a combo and reading the choice back. Reports from the model are
 * passed to a hop, and reloadSwitches stops taking new values once m_storing is set.
 */
#include "systemsetup.h"

#include <csimplenotifier.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <iconsolememapi.h>
#include <imemapi.h>
#include <imidiportaccessor.h>
#include <iprefsquery.h>
#include <nsutilities.h>
#include <tmidiproxyinout.h>
#include <tmiditransport_orbix.h>
#include <vicodec.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyleOptionFocusRect>
#include <QVBoxLayout>

#include <algorithm>

namespace NSSystemColors {

// An index outside the table gives an invalid colour instead of reading past it. Row numbers of
// the colour combo are used as indexes here, so the order of the table is the order of the list.
QColor color(int index)
{
    static constexpr int kTable[kCount][3] = {
        {172, 168, 153}, {1, 0, 253},     {255, 102, 0}, {153, 102, 0}, {102, 0, 153},
        {0, 153, 255},   {255, 102, 153}, {102, 0, 0},   {1, 102, 51},
    };
    return index >= 0 && index < kCount ? QColor(kTable[index][0], kTable[index][1], kTable[index][2]) : QColor();
}

} // namespace NSSystemColors

namespace {

// A bar is 8 pixels high and starts 4 below the top of its row, so 16 leaves another 4 under it.
constexpr int kColorRowHeight = 16;
constexpr char kInputMarker[] = "<[Inp]>";
constexpr char kOutputMarker[] = "<[Out]>";

// An entry without a name gives an empty string. The name is read as 16-bit units, and its marker,
// if it has one, is still in it.
QString nameOf(const TMIDIPortEntry &entry)
{
    if (!entry.name)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.name), NS_Utilities::wideStrLen(entry.name));
}

bool isOn(IPrefsQuery *prefs, int id)
{
    return prefs->getValue(id).toInt() != 0;
}

// A bar of the colour, as the list rows and the combo's face show it.
void paintColorBar(QPainter *painter, const QRect &row, const QColor &color)
{
    // The bar keeps 4 pixels clear at each side: a row 100 wide gets a bar of 92.
    painter->fillRect(QRect(row.left() + 4, row.top() + 4, row.width() - 8, 8), QBrush(color, Qt::SolidPattern));
}

} // namespace

void colorListBoxItem::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A selected row gets the ordinary base colour and not the highlight, so the bar looks the
    // same in each row; the focus frame below is what marks the row.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, option.palette.base());
    paintColorBar(painter, option.rect, NSSystemColors::color(index.row()));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        // This copies just the part common to the style options, such as the rectangle, state and
        // palette. The background colour belongs to the focus option alone and is set separately.
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(QPalette::Base);
        // The option may come without a widget, and then the application's style draws the frame.
        const QWidget *widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
}

QSize colorListBoxItem::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return QSize(option.rect.width(), kColorRowHeight);
}

SystemSetup::SystemSetup(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("SystemSetup"));
    setSizeGripEnabled(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    // The maximum also serves attachMemAPI later as the upper limit when it fits the height to the
    // visible groups.
    setMinimumHeight(370);
    setMaximumHeight(370);

    SystemSetupLayout = new QGridLayout(this);
    SystemSetupLayout->setObjectName(QStringLiteral("SystemSetupLayout"));
    SystemSetupLayout->setContentsMargins(11, 11, 11, 11);
    SystemSetupLayout->setSpacing(6);

    // Returns the widget it has named, so that creating, naming and assigning fit in one
    // expression with the widget's own type kept.
    auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    textLabel2 = named(new QLabel(this), "textLabel2");
    combobox_inp_item = named(new QComboBox(this), "combobox_inp_item");
    textLabel2_2 = named(new QLabel(this), "textLabel2_2");
    combobox_iout_tem = named(new QComboBox(this), "combobox_iout_tem");
    SystemSetupLayout->addWidget(textLabel2, 0, 0);
    SystemSetupLayout->addWidget(combobox_inp_item, 0, 1);
    SystemSetupLayout->addWidget(textLabel2_2, 1, 0);
    SystemSetupLayout->addWidget(combobox_iout_tem, 1, 1);

    console_device_id = named(new QGroupBox(this), "console_device_id");
    deviceIdButtons = new QButtonGroup(console_device_id);
    auto *radioRow = new QHBoxLayout(console_device_id);
    // The button id is the zero-based index, and this id is what goes to and from the preferences:
    // the button labelled 1 has id 0.
    for (int id = 0; id < int(radios.size()); ++id) {
        radios[id] = new QRadioButton(console_device_id);
        radios[id]->setObjectName(QStringLiteral("radio_%1").arg(id + 1));
        deviceIdButtons->addButton(radios[id], id);
        radioRow->addWidget(radios[id]);
    }
    // One button is checked from the start, so a saved id that matches no button still leaves a
    // valid choice.
    radios[0]->setChecked(true);
    SystemSetupLayout->addWidget(console_device_id, 2, 0, 1, 2);

    layout5 = new QGridLayout;
    layout5->setObjectName(QStringLiteral("layout5"));
    layout5->setSpacing(6);
    auto checkGroup = [&](QGroupBox **group, const char *groupName, QCheckBox **check, const char *checkName) {
        *group = named(new QGroupBox(this), groupName);
        *check = named(new QCheckBox(*group), checkName);
        (new QVBoxLayout(*group))->addWidget(*check);
    };
    checkGroup(&buttonGroup5, "buttonGroup5", &sync_fast_mode, "sync_fast_mode");
    buttonGroup5->setMinimumSize(160, 50);
    layout5->addWidget(buttonGroup5, 0, 0);
    checkGroup(&ss_lv_group, "ss_lv_group", &level_meter_mode, "level_meter_mode");
    ss_lv_group->setMinimumSize(160, 50);
    layout5->addWidget(ss_lv_group, 1, 0, 2, 1);

    groupBox2 = named(new QGroupBox(this), "groupBox2");
    groupBox2->setMinimumSize(160, 50);
    groupBox2->setMaximumSize(178, 50);
    systemColorCombo = named(new QComboBox(groupBox2), "systemColorCombo");
    // The group has no layout, so this width of 100 stays, and attachMemAPI takes the size of the
    // colour bars from it.
    systemColorCombo->setGeometry(30, 20, 100, 20);
    systemColorCombo->setItemDelegate(new colorListBoxItem(systemColorCombo));
    layout5->addWidget(groupBox2, 3, 0, 2, 1);

    buttonGroup11 = named(new QGroupBox(this), "buttonGroup11");
    buttonGroup11->setMaximumSize(178, 72);
    auto *slotGrid = new QGridLayout(buttonGroup11);
    // The boxes fill the grid by columns: slots 0 and 1 stand in the first column, 2 and 3 in the
    // second.
    for (int slot = 0; slot < int(item_plug_slots.size()); ++slot) {
        item_plug_slots[slot] = new QCheckBox(buttonGroup11);
        item_plug_slots[slot]->setObjectName(QStringLiteral("item_plug_slot%1").arg(slot + 1));
        slotGrid->addWidget(item_plug_slots[slot], slot % 2, slot / 2);
    }
    layout5->addWidget(buttonGroup11, 0, 2, 2, 1);
    checkGroup(&ss_wc_group, "ss_wc_group", &window_control_from_console, "window_control_from_console");
    layout5->addWidget(ss_wc_group, 2, 2, 2, 1);
    layout5->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    // attachMemAPI finds this spacer by its cell, row 5 and column 0, and closes it. If it moves,
    // the lookup there must move too.
    layout5->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0);
    SystemSetupLayout->addLayout(layout5, 3, 0, 1, 2);
    // This one is looked up by its cell as well, at row 4 and column 0 of the outer grid.
    SystemSetupLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 0, 1, 2);

    auto *layout9 = new QHBoxLayout;
    layout9->setObjectName(QStringLiteral("layout9"));
    layout9->setSpacing(6);
    buttonSetDefault = named(new QPushButton(this), "buttonSetDefault");
    buttonOk = named(new QPushButton(this), "buttonOk");
    buttonCancel = named(new QPushButton(this), "buttonCancel");
    // Return presses OK or Cancel, never Set Default, which saves the defaults.
    buttonSetDefault->setAutoDefault(false);
    buttonOk->setAutoDefault(true);
    buttonCancel->setAutoDefault(true);
    layout9->addWidget(buttonSetDefault);
    layout9->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout9->addWidget(buttonOk);
    layout9->addWidget(buttonCancel);
    SystemSetupLayout->addLayout(layout9, 5, 1);

    // The texts come before the resize because the size hint depends on them, and after the
    // widgets because they are set on nearly all of those made above.
    languageChange();
    resize(minimumSizeHint().expandedTo(QSize(400, 370)));

    connect(buttonOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    QWidget *order[] = {buttonCancel,       combobox_inp_item,
                        combobox_iout_tem,  radios[0],
                        sync_fast_mode,     level_meter_mode,
                        systemColorCombo,   item_plug_slots[0],
                        item_plug_slots[1], item_plug_slots[2],
                        item_plug_slots[3], window_control_from_console,
                        buttonSetDefault,   buttonOk};
    // Tab order is set in pairs, each widget after the one before it: the first round puts the
    // input combo after Cancel. A widget added to the dialog needs a place in the array to be part
    // of this chain.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The focus starts where the tab order does.
    buttonCancel->setFocus();
}

SystemSetup::~SystemSetup()
{
    // executeDialog frees both lists before it asks for deletion, so they can arrive here already
    // freed, and freeMIDIPortList has to leave a list that can be freed again.
    freeMIDIPortList(m_inputs);
    freeMIDIPortList(m_outputs);
}

void SystemSetup::languageChange()
{
    setWindowTitle(tr("System Setup"));
    textLabel2->setText(tr("Input port"));
    textLabel2_2->setText(tr("Output port"));
    console_device_id->setTitle(tr("Console Device ID"));
    // The labels count from 1 while the ids count from 0.
    for (int id = 0; id < int(radios.size()); ++id)
        radios[id]->setText(QString::number(id + 1));
    buttonGroup5->setTitle(tr("Fast Sync"));
    sync_fast_mode->setText(tr("Enable"));
    ss_lv_group->setTitle(tr("Level Meter"));
    level_meter_mode->setText(tr("Enable"));
    groupBox2->setTitle(tr("System Color"));
    buttonGroup11->setTitle(tr("Synchronize Plug-in Boards"));
    for (int slot = 0; slot < int(item_plug_slots.size()); ++slot)
        item_plug_slots[slot]->setText(tr("SLOT %1").arg(slot + 1));
    ss_wc_group->setTitle(tr("Window Control From Console"));
    window_control_from_console->setText(tr("Enable"));
    buttonSetDefault->setText(tr("Set Default"));
    buttonOk->setText(tr("&OK"));
    // The shortcut must be set after the text, since setText replaces a button's shortcut with the
    // one its ampersand gives.
    buttonOk->setShortcut(QKeySequence(tr("Alt+O")));
    buttonCancel->setText(tr("&Cancel"));
    buttonCancel->setShortcut(QKeySequence(tr("Alt+C")));
}

void SystemSetup::attachMemAPI(IMemAPI *model)
{
    // The first model that isn't null stays for good, and the notifiers are created once with it.
    // A call with null leaves the place open for a later one.
    if (!m_model) {
        m_model = model;
        if (model) {
            for (int element : {9, 10, 11, 12}) {
                // The text is what SLOT() would make of the slot: the macro puts a 1 in front of
                // the signature.
                CSimpleNotifier_orbix::Create(*model, this, QStringLiteral("FEkSetupPreference/kPreference"), element,
                                              "1reloadPrefsFromMemAPI(int)", nullptr, nullptr);
            }
        }
    }
    // The rows are added once, however often this is called. They are just the first kListed
    // colours of the table, so a row number is also a table index.
    if (systemColorCombo->count() == 0) {
        for (int row = 0; row < NSSystemColors::kListed; ++row) {
            // The face shows the current row's bar as its icon; the list rows paint their own.
            QPixmap bar(systemColorCombo->width() - 24, 8);
            bar.fill(NSSystemColors::color(row));
            systemColorCombo->addItem(QIcon(bar), QString());
        }
        // The icon size has to equal the pixmap's, 76 x 8 for a combo 100 wide; otherwise the
        // style's default icon size would shrink the bar.
        systemColorCombo->setIconSize(QSize(systemColorCombo->width() - 24, 8));
    }
    // The hidden groups still take part: executeDialog loads their values and storePreferences
    // writes them back. Dropping the loading would make OK overwrite the saved values with the
    // widgets' initial state.
    console_device_id->hide();
    ss_wc_group->hide();
    buttonGroup11->hide();
    // The hidden rows leave no empty band above the buttons: the dialog is as high as what
    // it shows (its groups at their own height, the vertical spacers closed), never higher
    // than before.
    for (QLayoutItem *item : {SystemSetupLayout->itemAtPosition(4, 0), layout5->itemAtPosition(5, 0)}) {
        // The cell may be empty or hold something other than a spacer, and then nothing is
        // changed. The spacer keeps its width.
        if (QSpacerItem *spacer = item ? item->spacerItem() : nullptr)
            spacer->changeSize(spacer->sizeHint().width(), 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    }
    // The layout's stored sizes date from before the spacers changed, and the size hint on the
    // next line has to reflect the new ones.
    SystemSetupLayout->invalidate();
    // With the limit of 370, a hint of 250 gives 250 and a hint of 400 gives 370. The fixed height
    // then becomes the maximum, so a repeated call can't make the dialog grow.
    setFixedHeight(std::min(maximumHeight(), sizeHint().height()));
}

void SystemSetup::reloadPrefsFromMemAPI(int)
{
    // The reported number is not needed, because the switches are read anew from the preferences.
    m_reloadHop.request();
}

void SystemSetup::reloadSwitches()
{
    IPrefsQuery *prefs = m_model ? m_model->preferences() : nullptr;
    // Once storing has begun, the boxes are the source of the values. Reading back halfway would
    // put an old value into a box that has yet to be written.
    if (m_storing || !prefs)
        return;
    sync_fast_mode->setChecked(isOn(prefs, kFastSync));
    level_meter_mode->setChecked(isOn(prefs, kLevelMeter));
    // The slots' preference ids follow one another, so slot 2 is read from kPlugSlot1 + 2. The
    // device id and window control are not refreshed here; executeDialog loads those itself.
    for (int slot = 0; slot < int(item_plug_slots.size()); ++slot)
        item_plug_slots[slot]->setChecked(isOn(prefs, kPlugSlot1 + slot));
}

// Adds the ports after the entry the caller has already put in and selected, which stays selected
// if the current id is null. The item data is the index in the list, not the combo's row: with one
// entry in front, port 0 stands in row 1. The id decides which port is current, never the name.
void SystemSetup::fillPortCombo(QComboBox *combo, const TMIDIPortList &list, const QString &marker,
                                const QUuid &current, const QVariant &savedName, Unlisted *unlisted)
{
    bool found = false;
    for (int i = 0; i < list.count; ++i) {
        const TMIDIPortEntry &entry = list.entries[i];
        const QUuid id = uuidFromGuid(entry.portId);
        // The marker is cut from the shown text alone: "<[Inp]>Keys" is listed as "Keys", while
        // choosePort passes on the full name.
        QString shown = nameOf(entry).remove(marker);
        // A port without a name of its own is still listed, by its id.
        if (shown.isEmpty())
            shown = id.toString();
        combo->addItem(shown, i);
        // If two entries share the current id, the first one is selected.
        if (!found && id == current) {
            combo->setCurrentIndex(combo->count() - 1);
            found = true;
        }
    }
    *unlisted = {};
    // A current port that isn't in the list, such as an unplugged one, gets an entry of its own.
    // Its id and name are kept aside in unlisted, so that OK writes them back unchanged instead of
    // losing the assignment.
    if (!found && !current.isNull()) {
        const QString name = savedName.toString();
        combo->addItem(tr("N/A - ") + (name.isEmpty() ? current.toString() : name), kUnlistedItem);
        combo->setCurrentIndex(combo->count() - 1);
        *unlisted = {current, savedName};
    }
}

// The reverse of fillPortCombo: it turns the selected entry back into an id and a name. It needs
// the same list and the same unlisted record the combo was filled with.
void SystemSetup::choosePort(const QComboBox *combo, const TMIDIPortList &list, const Unlisted &unlisted, QUuid *id,
                             QVariant *name)
{
    // A combo without a current item has no valid data and counts as not assigned.
    const int item = combo->currentData().isValid() ? combo->currentData().toInt() : kNotAssignedItem;
    // The index range is tested first, so kUnlistedItem and kNotAssignedItem must lie outside it
    // for a list of any length.
    if (item >= 0 && item < list.count) {
        *id = uuidFromGuid(list.entries[item].portId);
        *name = nameOf(list.entries[item]);
    } else if (item == kUnlistedItem) {
        *id = unlisted.id;
        *name = unlisted.name;
    } else {
        *id = QUuid();
        *name = QVariant();
    }
}

void SystemSetup::selectColor(IPrefsQuery *prefs)
{
    // Row 0 is the fallback for missing preferences, a colour not in the table, or one beyond the
    // listed rows.
    systemColorCombo->setCurrentIndex(0);
    if (!prefs)
        return;
    const QColor saved(prefs->getValue(kColorRed).toInt(), prefs->getValue(kColorGreen).toInt(),
                       prefs->getValue(kColorBlue).toInt());
    // The whole table is searched, not just the listed part. A saved 1, 0, 253 is found at index
    // 1, and that row is selected if kListed is above 1.
    for (int index = 0; index < NSSystemColors::kCount; ++index) {
        if (NSSystemColors::color(index) == saved) {
            if (index < NSSystemColors::kListed)
                systemColorCombo->setCurrentIndex(index);
            return;
        }
    }
}

void SystemSetup::storePreferences(IPrefsQuery *prefs, const TMIDIPortList &inputs, const TMIDIPortList &outputs)
{
    // Without preferences nothing is stored, and executeDialog then skips selecting the ports as
    // well.
    if (!prefs)
        return;
    // checkedId gives -1 when no button is checked, which is stored as 0.
    prefs->setValue(kDeviceId, qMax(0, deviceIdButtons->checkedId()));
    const std::pair<int, QCheckBox *> switches[] = {
        {kFastSync, sync_fast_mode},
        {kLevelMeter, level_meter_mode},
        {kPlugSlot1, item_plug_slots[0]},
        {kPlugSlot1 + 1, item_plug_slots[1]},
        {kPlugSlot1 + 2, item_plug_slots[2]},
        {kPlugSlot1 + 3, item_plug_slots[3]},
        {kWindowControl, window_control_from_console},
    };
    // Switches are written as 1 or 0, while isOn takes any number but 0 as on.
    for (const auto &[id, box] : switches)
        prefs->setValue(id, box->isChecked() ? 1 : 0);
    // An unassigned port leaves the id null and the name empty. Both are still written, so that
    // they replace an earlier assignment.
    QUuid input, output;
    QVariant inputName, outputName;
    choosePort(combobox_inp_item, inputs, m_unlistedInput, &input, &inputName);
    choosePort(combobox_iout_tem, outputs, m_unlistedOutput, &output, &outputName);
    prefs->setValue(kInputPort, input.toString());
    prefs->setValue(kInputPortName, inputName);
    prefs->setValue(kOutputPort, output.toString());
    prefs->setValue(kOutputPortName, outputName);
    // With no current row the index is -1, and the first colour is stored. The three parts are
    // saved under separate ids, and selectColor puts them together again.
    const QColor color = NSSystemColors::color(qMax(0, systemColorCombo->currentIndex()));
    prefs->setValue(kColorRed, color.red());
    prefs->setValue(kColorGreen, color.green());
    prefs->setValue(kColorBlue, color.blue());
}

// Takes the dialog through its whole life, ending with its own deletion, so it must have been
// created with new and the caller must not use it after this returns. Without a model, or when the
// main thread isn't running, it is deleted without being shown.
void SystemSetup::executeDialog()
{
    // The dialog may be destroyed while it runs (the editor going away): after exec
    // nothing of it is touched unless it is still there.
    const QPointer<SystemSetup> alive(this);
    IMemAPI *const model = m_model;
    if (model && NS_Utilities::mainThreadRunning()) {
        TMIDIProxyInOut_orbix *port = model->midiPort(0);
        IPrefsQuery *prefs = model->preferences();
        if (prefs) {
            // A saved id that belongs to no button gives null here, and the current choice stays.
            if (QAbstractButton *radio = deviceIdButtons->button(prefs->getValue(kDeviceId).toInt()))
                radio->setChecked(true);
            reloadPrefsFromMemAPI(0);
            // Set directly, because reloadSwitches doesn't cover this box.
            window_control_from_console->setChecked(isOn(prefs, kWindowControl));
        }

        IClientServices *services = model->clientServices();
        bool codecAnswers = false;
        if (services) {
            const QUuid codecClass = uuidFromGuid(kFastSyncCodecClassId);
            // The object is created just to learn whether the codec is available and released at
            // once. Without it the Fast Sync box is greyed out, but its saved value is still shown
            // and stored.
            if (auto *codec = static_cast<VICodec *>(services->createObject(&codecClass))) {
                codecAnswers = true;
                codec->Release();
            }
        }
        sync_fast_mode->setEnabled(codecAnswers);

        // The lists are emptied first so that entries from an earlier filling aren't leaked. If
        // the port is null or can't list its ports, they are not filled again, and a current port
        // then appears as an unlisted entry.
        freeMIDIPortList(m_inputs);
        freeMIDIPortList(m_outputs);
        if (auto *accessor = dynamic_cast<IMIDIPortAccessor_orbix *>(port)) {
            // The flag is false for inputs and true for outputs, as in getPortId below.
            TMIDITransport_orbix::MIDIPorts(accessor, false, &m_inputs);
            TMIDITransport_orbix::MIDIPorts(accessor, true, &m_outputs);
        }
        // The port actually in use comes first; the saved id is a fallback for a null one. If the
        // port reports an input but no output, the input is kept and just the output is taken from
        // the preferences.
        QUuid currentInput = port ? port->portIdentity(0) : QUuid();
        QUuid currentOutput = port ? port->portIdentity(1) : QUuid();
        QVariant inputName, outputName;
        if (prefs) {
            if (currentInput.isNull())
                currentInput = prefs->getPortId(false);
            if (currentOutput.isNull())
                currentOutput = prefs->getPortId(true);
            inputName = prefs->getValue(kInputPortName);
            outputName = prefs->getValue(kOutputPortName);
        }
        // Each combo starts over with Not Assigned selected in row 0. fillPortCombo only adds to
        // that and changes the selection when there is a current port.
        for (QComboBox *combo : {combobox_inp_item, combobox_iout_tem}) {
            combo->clear();
            combo->addItem(tr("Not Assigned"), kNotAssignedItem);
            combo->setCurrentIndex(0);
        }
        selectColor(prefs);
        fillPortCombo(combobox_inp_item, m_inputs, QString::fromLatin1(kInputMarker), currentInput, inputName,
                      &m_unlistedInput);
        fillPortCombo(combobox_iout_tem, m_outputs, QString::fromLatin1(kOutputMarker), currentOutput, outputName,
                      &m_unlistedOutput);

        const int answer = exec();
        if (alive) {
            if (answer == QDialog::Accepted) {
                // Stays set until the dialog is gone: reports of the values it wrote
                // must not show old ones meanwhile.
                m_storing = true;
                // The lists are still those the combos were filled from, which the stored indexes
                // depend on.
                storePreferences(prefs, m_inputs, m_outputs);
            }
            if (prefs && port) {
                // Whichever button: the ports saved in the preferences are selected again.
                const QUuid ports[2] = {prefs->getPortId(false), prefs->getPortId(true)};
                port->selectPorts(ports, 0);
                model->registerMidiPort(port, prefs, 0, services);
            }
            // Metering follows the saved switch and not the box, so Cancel leaves it at the stored
            // value even if the box was changed.
            if (IConsoleMemAPI *console = prefs ? model->consoleMemAPI(0) : nullptr)
                console->setMetering(isOn(prefs, kLevelMeter));
        }
    }
    if (alive) {
        freeMIDIPortList(m_inputs);
        freeMIDIPortList(m_outputs);
        // Deletion waits for the event loop, so this function can still return normally. The lists
        // are freed now and don't wait for it.
        deleteLater();
    }
}
