#include "recallsafe.h"

#include "recallsafeaddon.h"

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <iconsolememapi.h>
#include <ieditorextensions_orbix.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <recallrows.h>
#include <safebuttons.h>
#include <tnameobserver.h>
#include <undorecord.h>

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include <memory>

using namespace NSFormCommon;
using namespace NSRecallRows;

namespace {

const QColor kChannelText(165, 207, 211);
const QColor kChannelTextHighlighted(51, 102, 214);
const QColor kHeadAmpText(255, 255, 255);
const QColor kHeadAmpTextHighlighted(0, 0, 0);
const QColor kOutputText(255, 150, 0);
const QColor kOutputTextHighlighted(128, 75, 0);
const QColor kLabelBackground(31, 32, 42);
const QColor kLabelBackgroundHighlighted(204, 204, 204);
const QColor kInputNameText(0, 255, 0);
const QColor kOutputNameText(255, 165, 165);
const QColor kNameBackground(30, 20, 49);
// The grids' cells: dark wells with a lighter edge, on the page's colour.
const QColor kCellWell(24, 25, 34);
const QColor kCellEdge(84, 88, 112);
const QColor kCellGround(35, 37, 47);

// The fixed page. The design asked for a minimum one pixel higher than its maximum.
const QSize kPageSize(800, 555);

const QString kRowButtonPicture = QStringLiteral("lumo_recl_tsw_on.png");
constexpr int kSetRowY = 519;
constexpr int kClearRowY = 534;

// The plug-in's parameter names, resolved by the first model that can.
TParamNameEntry recallSafeParamNames[] = {
    {"kPatchInInput/kPatchIn", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupPairMode/kPairMode", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {"kSetupRecallSafeHA/kRecallSafeOn", TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
    {nullptr, TParamNameEntry::kUnresolved, TParamNameEntry::kUnresolved},
};
bool recallSafeParamNamesHanded = false;
TParamNameEntry &pairModeName = recallSafeParamNames[1];
TParamNameEntry &headAmpName = recallSafeParamNames[2];

// The blocks the paste copies, by number: scene side to setup side, in this order.
struct TPasteStep
{
    int from;
    int to;
    int firstElement;
    int elements;
    int parameters;
};
constexpr TPasteStep kPasteSteps[] = {
    {6, 251, 0, 64, 2}, {7, 252, 0, 24, 2},  {8, 253, 0, 8, 2},  {9, 254, 0, 4, 2},  {12, 257, 0, 8, 1},
    {13, 258, 0, 1, 1}, {11, 256, 0, 20, 1}, {10, 255, 0, 8, 1}, {14, 259, 0, 8, 1}, {13, 258, 1, 1, 1},
};

// The number of active effects; GEQ units 13-20 go to them from the top.
constexpr int kActiveEffectsModule = 117;
constexpr int kConverterPortModule = 167;
constexpr int kUserGEQs = 12;
constexpr int kEffects = 8;

template<class Visit> void forEachPasteCopy(Visit visit)
{
    for (const TPasteStep &step : kPasteSteps) {
        for (int element = step.firstElement; element < step.firstElement + step.elements; ++element) {
            for (int parameter = 0; parameter < step.parameters; ++parameter)
                visit(step.from, step.to, parameter, element);
        }
    }
}

class PasteConfirm final : public COnOffButton_orbix::COnOffConfirm
{
public:
    explicit PasteConfirm(QWidget *form)
        : m_form(form)
    { }

    bool confirm(COnOffButton_orbix *) override
    {
        const int answer = NS_Utilities::promptProvider().message(
            m_form, NS_Utilities::IPromptProvider_orbix::Question, QObject::tr("Confirmation"),
            QObject::tr("Paste SELECTIVE RECALL Parameters to RECALL SAFE?"),
            {QObject::tr("OK"), QObject::tr("Cancel")}, 1, 1);
        return answer == 0;
    }

private:
    QPointer<QWidget> m_form;
};

COnOffButton_orbix *pictureButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture,
                                  int subImages = 3)
{
    auto *button = new COnOffButton_orbix(parent, name.toLatin1().constData());
    button->setGeometry(geometry);
    button->setnSubImages(subImages);
    button->setCombinedImage(NS_Utilities::loadPixmap(picture));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

COnOffButton_orbix *fixedButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture)
{
    COnOffButton_orbix *button = pictureButton(parent, name, geometry, picture);
    button->setFixedSize(geometry.size());
    return button;
}

QString outputAddress(int row, const char *mix, const char *matrix, const char *stereo)
{
    switch (outputModuleOf(row)) {
    case 0:
        return QString::asprintf("%02X%s", row, mix);
    case 1:
        return QString::asprintf("%02X%s", row - 24, matrix);
    case 2:
        return QString::asprintf("%02X%s", row - 32, stereo);
    default:
        return QString();
    }
}

QString outputSafeOnAddress(int row)
{
    return outputAddress(row, "kSetupRecallSafeMix/kRecallSafeOn", "kSetupRecallSafeMatrix/kRecallSafeOn",
                         "kSetupRecallSafeStereo/kRecallSafeOn");
}

QString outputNameAddress(int row)
{
    return outputAddress(row, "kNameMixModule/kNameShort", "kNameMatrixModule/kNameShort",
                         "kNameStereoOutModule/kNameShort");
}

QString repeated(const char *unit, int times)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << QLatin1String(unit);
    return parts.join(u',');
}

CNameEditor_orbix *nameEditor(QWidget *parent, int row, const QColor &text, const QString &address)
{
    auto *editor = new CNameEditor_orbix(parent, QStringLiteral("name_edit_%1").arg(row + 1).toLatin1().constData());
    editor->setGeometry(50, rowY(row), 35, 12);
    editor->setColours(text, kNameBackground);
    editor->setFocusPolicy(Qt::ClickFocus);
    TNameObserver_orbix::CreateAndConnect(editor, address, false);
    return editor;
}

} // namespace

// A column's set and clear buttons: grid, column, the word in their names and slots, x
// and width.
struct RecallSafe::TColumnCommand
{
    bool output;
    int column;
    const char *word;
    int x;
    int width;
};

const RecallSafe::TColumnCommand RecallSafe::kColumnCommands[] = {
    {false, 0, "all", 143, 28},     {false, 1, "att", 173, 13},    {false, 2, "eq", 188, 13},
    {false, 3, "gate", 203, 13},    {false, 4, "comp", 218, 13},   {false, 5, "delay", 233, 13},
    {false, 6, "fader", 248, 13},   {false, 7, "on", 263, 13},     {false, 8, "mixsend", 278, 13},
    {true, 0, "all", 447, 28},      {true, 1, "eq", 477, 13},      {true, 2, "comp", 492, 13},
    {true, 3, "delay", 507, 13},    {true, 4, "fader", 522, 13},   {true, 5, "on", 537, 13},
    {true, 6, "tomatrix", 552, 13}, {true, 7, "chtomix", 574, 13},
};

RecallSafe::RecallSafe(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_patchHop([this] { applyHeadAmpBinding(); })
    , m_pairModeHop([this] { relabelInputRows(); })
    , m_inputGridHop([this] { repaintGrid(input_safe_cGrid); })
    , m_outputGridHop([this] { repaintGrid(output_safe_cGrid); })
    , m_selectiveModeHop([this] { showPasteEnabled(); })
    , m_activeEffectsHop([this] { showActiveEffects(); })
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("RecallSafe"));
    setFontFamily(this, "Tarnhold Dot Font 1");

    RecallSafeLayout = new QGridLayout(this);
    RecallSafeLayout->setObjectName(QStringLiteral("RecallSafeLayout"));
    RecallSafeLayout->setContentsMargins(0, 0, 0, 0);
    RecallSafeLayout->setSpacing(0);

    background = new QFrame(this);
    background->setObjectName(QStringLiteral("background"));
    background->setFrameShape(QFrame::NoFrame);
    background->setFixedSize(kPageSize);
    setBackgroundPicture(background, "lumo_recl_bak.png");
    RecallSafeLayout->addWidget(background, 0, 0);

    buildTopRow();
    buildOtherBlock();
    buildArea(false);
    buildArea(true);
    buildCommandButtons();

    languageChange();
    resize(QSize(802, 558).expandedTo(minimumSizeHint()));

    connect(outputIsolateSetup, &COnOffButton_orbix::clicked, this, &RecallSafe::output_isolation_setup_clicked);
    connect(paste, &COnOffButton_orbix::clicked, this, &RecallSafe::paste_clicked);

    // Initialisation: cursors, row buttons and editors, the grids' signals, the paste's
    // confirmation.
    inputCursorRow = 0;
    outputCursorRow = 0;
    m_rowButtonPicture = NS_Utilities::loadPixmap(kRowButtonPicture);
    buildRowWidgets();
    connect(input_safe_cGrid, &CGrid_orbix::cursorMoved, this, &RecallSafe::inputCursorMoved);
    connect(output_safe_cGrid, &CGrid_orbix::cursorMoved, this, &RecallSafe::outputCursorMoved);
    connect(input_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &RecallSafe::inputGridKbCursorMoved);
    connect(output_safe_cGrid, &CGrid_orbix::kbCursorMoved, this, &RecallSafe::outputGridKbCursorMoved);
    input_safe_cGrid->installEventFilter(this);
    output_safe_cGrid->installEventFilter(this);
    paste->setOnOffConfirm(new PasteConfirm(this));
}

RecallSafe::~RecallSafe() = default;

void RecallSafe::buildTopRow()
{
    safeKeyModeHaCh = pictureButton(background, QStringLiteral("safeKeyModeHaCh"), {152, 19, 63, 16},
                                    QStringLiteral("lumo_recl_nsw_ha_ch.png"));
    safeKeyModeHaCh->setBoolClipValue(2);
    safeKeyModeCh = pictureButton(background, QStringLiteral("safeKeyModeCh"), {218, 19, 63, 16},
                                  QStringLiteral("lumo_recl_nsw_ch.png"));
    safeKeyModeCh->setBoolClipValue(1);
    outputIsolateOnOff = pictureButton(background, QStringLiteral("outputIsolateOnOff"), {449, 19, 63, 16},
                                       QStringLiteral("lumo_recl_nsw_on.png"));
    outputIsolateSetup = pictureButton(background, QStringLiteral("outputIsolateSetup"), {515, 19, 63, 16},
                                       QStringLiteral("lumo_recl_nsw_setup.png"));
    outputIsolateSetup->setLatching(false);
    paste = pictureButton(background, QStringLiteral("paste"), {716, 19, 63, 16},
                          QStringLiteral("lumo_recl_nsw_paste.png"), 4);
    paste->setHasDisableImage(true);
    paste->setLatching(false);
}

void RecallSafe::buildOtherBlock()
{
    for (int n = 1; n <= 8; ++n)
        m_dca[n - 1] = fixedButton(background, QStringLiteral("dca_%1").arg(n), {619, 118 + 15 * (n - 1), 37, 11},
                                   QStringLiteral("lumo_recl_tsw_dca_%1.png").arg(n));
    dca_name = fixedButton(background, QStringLiteral("dca_name"), {619, 244, 37, 20},
                           QStringLiteral("lumo_recl_tsw_dca_name.png"));
    dca_name->setInvertedLogic(true);
    for (int n = 1; n <= 20; ++n)
        m_geq[n - 1] = fixedButton(background, QStringLiteral("geq_%1").arg(n),
                                   {n % 2 == 1 ? 658 : 697, 118 + 15 * ((n - 1) / 2), 37, 11},
                                   QStringLiteral("lumo_recl_tsw_geq_%1.png").arg(n));
    for (int n = 1; n <= 8; ++n)
        m_effects[n - 1] = fixedButton(background, QStringLiteral("eff_%1").arg(n), {736, 118 + 15 * (n - 1), 51, 11},
                                       QStringLiteral("lumo_recl_tsw_eff_%1.png").arg(n));
    mutemaster = fixedButton(background, QStringLiteral("mutemaster"), {662, 342, 82, 16},
                             QStringLiteral("lumo_recl_tsw_mutemaster.png"));

    midiremote_and_plugin_frame = new QFrame(background);
    midiremote_and_plugin_frame->setObjectName(QStringLiteral("midiremote_and_plugin_frame"));
    midiremote_and_plugin_frame->setGeometry(662, 373, 82, 83);
    midiremote_and_plugin_frame->setFrameShape(QFrame::NoFrame);
    setBackgroundPicture(midiremote_and_plugin_frame, "lumo_recl_bak_midiremote_and_plugin.png");
    for (int i = 0; i < 4; ++i) {
        const QChar letter(u'a' + i);
        m_midiRemoteAndPlugIns[i]
            = fixedButton(midiremote_and_plugin_frame, QStringLiteral("midiremote_%1").arg(letter),
                          {22 * i, 18, 16, 16}, QStringLiteral("lumo_recl_tsw_%1.png").arg(letter));
        m_midiRemoteAndPlugIns[4 + i]
            = fixedButton(midiremote_and_plugin_frame, QStringLiteral("plugin_%1").arg(i + 1), {22 * i, 67, 16, 16},
                          QStringLiteral("lumo_recl_tsw_%1.png").arg(i + 1));
    }
}

void RecallSafe::buildArea(bool output)
{
    const QString side = output ? QStringLiteral("output") : QStringLiteral("input");
    auto *frame = new QFrame(background);
    frame->setObjectName(side + QStringLiteral("_frame"));
    frame->setGeometry(output ? QRect(337, 147, 268, 370) : QRect(11, 147, 297, 370));
    frame->setFrameShape(QFrame::NoFrame);

    auto *scroll = new QScrollArea(frame);
    scroll->setObjectName(side + QStringLiteral("_scrollview"));
    scroll->setGeometry(frame->rect());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(false);

    auto *content = new QFrame;
    content->setObjectName(side + QStringLiteral("_frame_2"));
    content->setFrameShape(QFrame::NoFrame);
    content->setFixedSize(output ? QSize(256, 557) : QSize(286, 2849));
    setBackgroundPicture(content, "lumo_recl_bgcolour.png");

    auto *labels = new QFrame(content);
    labels->setObjectName(side + QStringLiteral("_labels_frame"));
    labels->setGeometry(output ? QRect(0, 0, 111, 570) : QRect(0, 0, 132, 2861));
    labels->setFrameShape(QFrame::NoFrame);
    setBackgroundPicture(labels, output ? "lumo_recl_bak_out_strip.png" : "lumo_recl_bak_in_strip.png");

    auto *grid = new CGrid_orbix(content, (side + QStringLiteral("_safe_cGrid")).toLatin1().constData());
    grid->setGeometry(output ? QRect(111, 1, 140, 554) : QRect(132, 1, 148, 2848));
    grid->setFocusPolicy(Qt::ClickFocus);
    grid->setCursorThickness(4);
    grid->setBallImg(NS_Utilities::loadPixmap(QStringLiteral("lumo_recl_bal_g.png")));
    grid->setOrientation(0);
    QPalette cells = grid->palette();
    cells.setColor(QPalette::Base, kCellWell);
    cells.setColor(QPalette::Mid, kCellEdge);
    cells.setColor(QPalette::Window, kCellGround);
    grid->setPalette(cells);
    scroll->setWidget(content);

    if (output) {
        output_frame = frame;
        output_frame_2 = content;
        output_labels_frame = labels;
        output_safe_cGrid = grid;
        m_outputScroll = scroll;
    } else {
        input_frame = frame;
        input_frame_2 = content;
        input_labels_frame = labels;
        input_safe_cGrid = grid;
        m_inputScroll = scroll;
    }
}

COnOffButton_orbix *RecallSafe::rowButton(QWidget *parent, const QString &name, int row, int x)
{
    auto *button = new COnOffButton_orbix(parent, name.toLatin1().constData());
    button->setGeometry(x, rowY(row), 20, kRowHeight);
    button->setFixedSize(20, kRowHeight);
    button->setnSubImages(3);
    button->setCombinedImage(m_rowButtonPicture);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void RecallSafe::buildRowWidgets()
{
    // Head-amp buttons: the channel rows' follow their channel's patch, the head-amp rows'
    // show one head amp each.
    for (int row = 0; row < kInputRows; ++row) {
        COnOffButton_orbix *button
            = rowButton(input_labels_frame, QStringLiteral("ha_safe_onoff_%1").arg(row + 1), row, 89);
        if (row < 48) {
            channelHeadAmpSafeButtons.append(button);
        } else if (row < kInputChannels) {
            channelHeadAmpSafeButtons2.append(button);
        } else {
            button->setNamedAddress(
                QString::asprintf("%02XkSetupRecallSafeHA/kRecallSafeOn", headAmpElementOfRow(row)));
            headAmpSafeButtons.append(button);
        }
    }
    for (int row = 0; row < kInputChannels; ++row) {
        COnOffButton_orbix *button
            = rowButton(input_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(row + 1), row, 110);
        button->setNamedAddress(QString::asprintf("%02XkSetupRecallSafeIn/kRecallSafeOn", row));
        inputSafeButtons.append(button);
    }
    for (int row = 0; row < kInputChannels; ++row)
        inputNameEditors.append(nameEditor(input_labels_frame, row, kInputNameText,
                                           QString::asprintf("%02XkNameInputChannel/kNameShort", row)));
    for (int row = 0; row < kOutputChannels; ++row) {
        COnOffButton_orbix *button
            = rowButton(output_labels_frame, QStringLiteral("chsafe_onoff_%1").arg(row + 1), row, 89);
        button->setNamedAddress(outputSafeOnAddress(row));
        outputSafeButtons.append(button);
    }
    for (int row = 0; row < kOutputChannels; ++row) {
        auto *label = new QLabel(output_labels_frame);
        label->setObjectName(QStringLiteral("output_ch_%1").arg(row + 1));
        label->setGeometry(1, rowY(row), 47, kRowHeight);
        label->setIndent(2);
        label->setAutoFillBackground(true);
        label->setText(outputChannelLabel(row));
        setColours(label, kOutputText, kLabelBackground);
        outputLabels.append(label);
    }
    otherSafeButtons = {m_dca.begin(), m_dca.end()};
    otherSafeButtons << dca_name;
    otherSafeButtons << QList<COnOffButton_orbix *>(m_effects.begin(), m_effects.end());
    otherSafeButtons << QList<COnOffButton_orbix *>(m_geq.begin(), m_geq.end());
    otherSafeButtons << QList<COnOffButton_orbix *>(m_midiRemoteAndPlugIns.begin(), m_midiRemoteAndPlugIns.end());
    otherSafeButtons << mutemaster;
    for (int row = 0; row < kOutputChannels; ++row)
        outputNameEditors.append(nameEditor(output_labels_frame, row, kOutputNameText, outputNameAddress(row)));
}

void RecallSafe::buildCommandButtons()
{
    const auto pair = [this](const QString &word, int x, int width, const char *picture, const char *setSlot,
                             const char *clearSlot) {
        auto *set = pictureButton(background, word.arg(QStringLiteral("set")), {x, kSetRowY, width, 11},
                                  QString::fromLatin1(picture));
        auto *clear = pictureButton(background, word.arg(QStringLiteral("clr")), {x, kClearRowY, width, 11},
                                    QString::fromLatin1(picture));
        set->setLatching(false);
        clear->setLatching(false);
        connect(set, SIGNAL(clicked()), this, setSlot);
        connect(clear, SIGNAL(clicked()), this, clearSlot);
    };
    pair(QStringLiteral("input_%1_all_ha_safe_onoff"), 100, 20, "lumo_recl_tsw_all_safe.png",
         SLOT(input_set_all_ha_safe_onoff_clicked()), SLOT(input_clr_all_ha_safe_onoff_clicked()));
    pair(QStringLiteral("input_%1_all_ch_safe_onoff"), 121, 20, "lumo_recl_tsw_all_safe.png",
         SLOT(input_set_all_ch_safe_onoff_clicked()), SLOT(input_clr_all_ch_safe_onoff_clicked()));
    pair(QStringLiteral("output_%1_all_ch_safe_onoff"), 426, 20, "lumo_recl_tsw_all_safe.png",
         SLOT(output_set_all_ch_safe_onoff_clicked()), SLOT(output_clr_all_ch_safe_onoff_clicked()));
    pair(QStringLiteral("other_%1_all"), 754, 35, "lumo_recl_tsw_all_othersafe.png", SLOT(other_set_all_clicked()),
         SLOT(other_clr_all_clicked()));
    for (const TColumnCommand &command : kColumnCommands) {
        const QString side = command.output ? QStringLiteral("output") : QStringLiteral("input");
        const QString word = side + QStringLiteral("_%1_all_") + QLatin1String(command.word);
        // The slots are named after their buttons: "1" marks a slot for connect().
        const QByteArray setSlot = "1" + word.arg(QStringLiteral("set")).toLatin1() + "_clicked()";
        const QByteArray clearSlot = "1" + word.arg(QStringLiteral("clr")).toLatin1() + "_clicked()";
        pair(word, command.x, command.width,
             command.column == 0 ? "lumo_recl_tsw_all_all.png" : "lumo_recl_tsw_all_s.png", setSlot.constData(),
             clearSlot.constData());
    }
}

void RecallSafe::languageChange()
{
    setWindowTitle(tr("Recall Safe Editor"));
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        button->setText(QString());

    input_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeIn/kRecallSafeMode"));
    input_safe_cGrid->setBitOrder(QStringLiteral("0,63:0,1,2,3,4,6,5,9,7"));
    input_safe_cGrid->setHorCount(kInputRows);
    input_safe_cGrid->setVerCount(9);
    input_safe_cGrid->setCellWidths(QStringLiteral("28"));
    input_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,2,2,2"));
    input_safe_cGrid->setGridHeights(repeated("2,2,2,4", kInputRows / 4));
    input_safe_cGrid->setDisabledRects(QStringLiteral("(3, 56, 3, 8);(0, 64, 9, 120)"));

    output_safe_cGrid->setNamedAddress(QStringLiteral("FEkSetupRecallSafeMix/kRecallSafeMode;"
                                                      "08FEkSetupRecallSafeMatrix/kRecallSafeMode;"
                                                      "04FEkSetupRecallSafeStereo/kRecallSafeMode"));
    output_safe_cGrid->setBitOrder(QStringLiteral("0,35:0,1,2,4,3,7,5,6"));
    output_safe_cGrid->setHorCount(kOutputChannels);
    output_safe_cGrid->setVerCount(8);
    output_safe_cGrid->setCellWidths(QStringLiteral("28"));
    output_safe_cGrid->setGridWidths(QStringLiteral("2,2,2,2,2,2,9,2"));
    output_safe_cGrid->setGridHeights(repeated("2,2,2,4", kOutputChannels / 4));
    output_safe_cGrid->setDisabledRects(QStringLiteral("(6, 24, 1, 8);(7, 24, 1, 12)"));

    safeKeyModeHaCh->setNamedAddress(QStringLiteral("07kSetupPreferenceByte/kPreference"));
    safeKeyModeCh->setNamedAddress(QStringLiteral("07kSetupPreferenceByte/kPreference"));
    outputIsolateOnOff->setNamedAddress(QStringLiteral("00kSetupOutputIsolate/kOutputIsolate"));
    for (int i = 0; i < int(m_dca.size()); ++i)
        m_dca[i]->setNamedAddress(QString::asprintf("%02XkSetupRecallSafeDCA/kRecallSafeOn", i));
    dca_name->setNamedAddress(QStringLiteral("01kSetupRecallSafeMuteMaster/kRecallSafeOn"));
    for (int i = 0; i < int(m_geq.size()); ++i)
        m_geq[i]->setNamedAddress(QString::asprintf("%02XkSetupRecallSafeGEQ/kRecallSafeOn", i));
    for (int i = 0; i < int(m_effects.size()); ++i)
        m_effects[i]->setNamedAddress(QString::asprintf("%02XkSetupRecallSafeEffect/kRecallSafeOn", i));
    mutemaster->setNamedAddress(QStringLiteral("00kSetupRecallSafeMuteMaster/kRecallSafeOn"));
    for (int i = 0; i < int(m_midiRemoteAndPlugIns.size()); ++i)
        m_midiRemoteAndPlugIns[i]->setNamedAddress(
            QString::asprintf("%02XkSetupRecallSafeMIDIRemote/kRecallSafeOn", i));
}

IMemAPI *RecallSafe::getMemAPI() const
{
    return nullptr;
}

RecallSafeAddOn *RecallSafe::addOn() const
{
    return nullptr;
}

QColor RecallSafe::labelTextColour(bool output, int row, bool highlighted)
{
    if (output)
        return highlighted ? kOutputTextHighlighted : kOutputText;
    if (row < kInputChannels)
        return highlighted ? kChannelTextHighlighted : kChannelText;
    return highlighted ? kHeadAmpTextHighlighted : kHeadAmpText;
}

QString RecallSafe::inputRowLabel(int row) const
{
    if (row >= 0 && row < kInputChannels)
        return inputChannelLabel(getMemAPI(), row, isPairMode());
    return headAmpRowLabel(row);
}

bool RecallSafe::isPairMode() const
{
    IMemAPI *model = getMemAPI();
    if (!model || pairModeName.moduleId == TParamNameEntry::kUnresolved)
        return false;
    return model->getValue(pairModeName.moduleId, pairModeName.parameterId, 0, 0, 0) == 1;
}

void RecallSafe::postInitialize(int)
{
    IMemAPI *model = getMemAPI();
    if (model) {
        if (!recallSafeParamNamesHanded || recallSafeParamNames[0].moduleId == TParamNameEntry::kUnresolved) {
            recallSafeParamNamesHanded = true;
            model->resolveNames(recallSafeParamNames);
        }
        // Watchers of another model go with it.
        delete m_watchers;
        m_watchers = new QObject(this);
        m_watchers->setObjectName(QStringLiteral("watchers"));
        const auto watch = [&](const QString &address, int index, const char *slot) {
            if (CSimpleNotifier_orbix *notifier
                = CSimpleNotifier_orbix::Create(*model, this, address, index, slot, nullptr, nullptr))
                notifier->setParent(m_watchers);
        };
        for (int element = 0; element < kInputChannels; ++element)
            watch(QString::asprintf("%02XkPatchInInput/kPatchIn", element), element, SLOT(slotInputPatchChange()));
        for (int element = 0; element < short(model->elementCount(kConverterPortModule, 0)); ++element)
            watch(QString::asprintf("%02XkSetupRX812/kRX812Port", element), element, SLOT(slotInputPatchChange()));
        const int ports = qMax(0, int(short(model->elementCount(kConverterPortModule, 0))));
        watch(QStringLiteral("00kRX812Host/kRX812HostID"), ports, SLOT(slotInputPatchChange()));
        watch(QStringLiteral("00kSetupPairMode/kPairMode"), 0, SLOT(slotPairModeChange()));
        makeInputLabels();
        for (int element = 0; element < kInputChannels; ++element)
            watch(QString::asprintf("%02XkSetupRecallSafeIn/kRecallSafeMode", element), element,
                  SLOT(updateInputGrid(int)));
        for (int element = 0; element < 24; ++element)
            watch(QString::asprintf("%02XkSetupRecallSafeMix/kRecallSafeMode", element), element,
                  SLOT(updateOutputGrid(int)));
        for (int element = 0; element < 8; ++element)
            watch(QString::asprintf("%02XkSetupRecallSafeMatrix/kRecallSafeMode", element), element,
                  SLOT(updateOutputGrid(int)));
        for (int element = 0; element < 4; ++element)
            watch(QString::asprintf("%02XkSetupRecallSafeStereo/kRecallSafeMode", element), element,
                  SLOT(updateOutputGrid(int)));
        watch(QStringLiteral("00kSceneRecallSafeMaster/kRecallSafeMode"), 0, SLOT(selectiveRecallSafeModeChanged(int)));
        watch(QStringLiteral("00kNumActiveFx/kActiveFx"), 0, SLOT(numActiveFxChanged(int)));
    }
    input_safe_cGrid->setAutoUpdates(true);
    output_safe_cGrid->setAutoUpdates(true);
    midiremote_and_plugin_frame->hide();
}

void RecallSafe::makeInputLabels()
{
    qDeleteAll(inputLabels);
    inputLabels.clear();
    inputCursorRow = qBound(0, inputCursorRow, kInputRows - 1);
    for (int row = 0; row < kInputRows; ++row) {
        auto *label = new QLabel(input_labels_frame);
        label->setObjectName(QStringLiteral("input_ch_%1").arg(row + 1));
        label->setGeometry(1, rowY(row), 47, kRowHeight);
        label->setIndent(2);
        label->setAutoFillBackground(true);
        label->setText(inputRowLabel(row));
        setColours(label, labelTextColour(false, row, false), kLabelBackground);
        label->show();
        inputLabels.append(label);
    }
}

void RecallSafe::slotPairModeChange()
{
    m_pairModeHop.request();
}

void RecallSafe::relabelInputRows()
{
    const int channels = qMin(int(inputLabels.size()), kInputChannels);
    for (int row = 0; row < channels; ++row)
        inputLabels[row]->setText(inputRowLabel(row));
}

void RecallSafe::updateInputGrid(int)
{
    m_inputGridHop.request();
}

void RecallSafe::updateOutputGrid(int)
{
    m_outputGridHop.request();
}

void RecallSafe::repaintGrid(CGrid_orbix *grid)
{
    grid->clearBG();
    grid->update();
}

void RecallSafe::selectiveRecallSafeModeChanged(int mode)
{
    m_selectiveMode.store(mode);
    m_selectiveModeHop.request();
}

void RecallSafe::showPasteEnabled()
{
    paste->setEnabled(m_selectiveMode.load() == 0);
}

void RecallSafe::numActiveFxChanged(int)
{
    m_activeEffectsHop.request();
}

void RecallSafe::showActiveEffects()
{
    updateGEQButtons();
    updateEffectButtons();
}

namespace {

// Shows and binds the button to element, or takes its address away and hides it.
void showBound(IMemAPI *model, COnOffButton_orbix *button, bool shown, const char *address, int element)
{
    button->setNamedAddress(shown ? QString::asprintf(address, element) : QString());
    // An empty address binds to nothing: the button no longer shows a parameter.
    model->bindWidgetTree(button, element);
    button->setVisible(shown);
}

} // namespace

void RecallSafe::updateGEQButtons()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    const int activeEffects = model->getValue(kActiveEffectsModule, 0, 0, 0, 0);
    for (int j = 0; j < kEffects; ++j)
        showBound(model, geqButton(kUserGEQs + j), j < kEffects - activeEffects,
                  "%02xkSetupRecallSafeGEQ/kRecallSafeOn", kUserGEQs + j);
}

void RecallSafe::updateEffectButtons()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    const int activeEffects = model->getValue(kActiveEffectsModule, 0, 0, 0, 0);
    for (int j = 0; j < kEffects; ++j)
        showBound(model, effectButton(j), j < activeEffects, "%02xkSetupRecallSafeEffect/kRecallSafeOn", j);
}

COnOffButton_orbix *RecallSafe::geqButton(int index) const
{
    return index >= 0 && index < int(m_geq.size()) ? m_geq[index] : nullptr;
}

COnOffButton_orbix *RecallSafe::effectButton(int index) const
{
    return index >= 0 && index < int(m_effects.size()) ? m_effects[index] : nullptr;
}

COnOffButton_orbix *RecallSafe::channelHeadAmpSafeButton(int row) const
{
    if (row >= 0 && row < channelHeadAmpSafeButtons.size())
        return channelHeadAmpSafeButtons[row];
    row -= int(channelHeadAmpSafeButtons.size());
    return row >= 0 && row < channelHeadAmpSafeButtons2.size() ? channelHeadAmpSafeButtons2[row] : nullptr;
}

// Head-amp safe

void RecallSafe::slotInputPatchChange()
{
    // Posted even on the GUI thread: a model's first reports or a dump rebind once.
    m_patchHop.requestDeferred();
}

void RecallSafe::applyHeadAmpBinding()
{
    if (IMemAPI *model = getMemAPI())
        rebindHeadAmpSafeButtons(model);
}

void RecallSafe::rebindHeadAmpSafeButtons(IMemAPI *model)
{
    m_bindingModel = model;
    m_bindingConsole = model ? model->consoleMemAPI(0) : nullptr;
    for (int row = 0; row < kInputChannels; ++row) {
        COnOffButton_orbix *button = channelHeadAmpSafeButton(row);
        button->setDown(false);
        bindHeadAmpSafeButton(button, row);
    }
    m_bindingModel = nullptr;
    m_bindingConsole = nullptr;
}

void RecallSafe::bindHeadAmpSafeButton(COnOffButton_orbix *button, int channel)
{
    if (!button || !m_bindingModel)
        return;
    bool noHeadAmp = true;
    unsigned short source[3] = {0, 0, 0};
    int element = -1;
    if (m_bindingConsole && headAmpName.moduleId != TParamNameEntry::kUnresolved
        && SUCCEEDED(m_bindingConsole->headAmpSource(headAmpName.moduleId, headAmpName.parameterId, channel, &noHeadAmp,
                                                     source, 0))
        && !noHeadAmp)
        element = (source[1] * 8 + source[2]) & 0xFFFF;
    // Never bound to an element without a head amp: hidden, with no address.
    const bool shown = isHeadAmpElement(element);
    button->setNamedAddress(shown ? QString::asprintf("%02XkSetupRecallSafeHA/kRecallSafeOn", element) : QString());
    m_bindingModel->bindWidgetTree(button, shown ? element : 0);
    button->setVisible(shown);
}

// Commands

void RecallSafe::setColumn(bool output, int column, bool on)
{
    (output ? output_safe_cGrid : input_safe_cGrid)->setAllChannelsForField(column, on);
}

void RecallSafe::other_set_all_clicked()
{
    setSafeButtons(getMemAPI(), otherSafeButtons, 1);
}
void RecallSafe::other_clr_all_clicked()
{
    setSafeButtons(getMemAPI(), otherSafeButtons, 0);
}
void RecallSafe::input_set_all_ha_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), headAmpSafeButtons, 1);
}
void RecallSafe::input_clr_all_ha_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), headAmpSafeButtons, 0);
}
void RecallSafe::input_set_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), inputSafeButtons, 1);
}
void RecallSafe::input_clr_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), inputSafeButtons, 0);
}
void RecallSafe::output_set_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), outputSafeButtons, 1);
}
void RecallSafe::output_clr_all_ch_safe_onoff_clicked()
{
    setSafeButtons(getMemAPI(), outputSafeButtons, 0);
}

void RecallSafe::input_set_all_all_clicked()
{
    setColumn(false, 0, true);
}
void RecallSafe::input_clr_all_all_clicked()
{
    setColumn(false, 0, false);
}
void RecallSafe::input_set_all_att_clicked()
{
    setColumn(false, 1, true);
}
void RecallSafe::input_clr_all_att_clicked()
{
    setColumn(false, 1, false);
}
void RecallSafe::input_set_all_eq_clicked()
{
    setColumn(false, 2, true);
}
void RecallSafe::input_clr_all_eq_clicked()
{
    setColumn(false, 2, false);
}
void RecallSafe::input_set_all_gate_clicked()
{
    setColumn(false, 3, true);
}
void RecallSafe::input_clr_all_gate_clicked()
{
    setColumn(false, 3, false);
}
void RecallSafe::input_set_all_comp_clicked()
{
    setColumn(false, 4, true);
}
void RecallSafe::input_clr_all_comp_clicked()
{
    setColumn(false, 4, false);
}
void RecallSafe::input_set_all_delay_clicked()
{
    setColumn(false, 5, true);
}
void RecallSafe::input_clr_all_delay_clicked()
{
    setColumn(false, 5, false);
}
void RecallSafe::input_set_all_fader_clicked()
{
    setColumn(false, 6, true);
}
void RecallSafe::input_clr_all_fader_clicked()
{
    setColumn(false, 6, false);
}
void RecallSafe::input_set_all_on_clicked()
{
    setColumn(false, 7, true);
}
void RecallSafe::input_clr_all_on_clicked()
{
    setColumn(false, 7, false);
}
void RecallSafe::input_set_all_mixsend_clicked()
{
    setColumn(false, 8, true);
}
void RecallSafe::input_clr_all_mixsend_clicked()
{
    setColumn(false, 8, false);
}
void RecallSafe::output_set_all_all_clicked()
{
    setColumn(true, 0, true);
}
void RecallSafe::output_clr_all_all_clicked()
{
    setColumn(true, 0, false);
}
void RecallSafe::output_set_all_eq_clicked()
{
    setColumn(true, 1, true);
}
void RecallSafe::output_clr_all_eq_clicked()
{
    setColumn(true, 1, false);
}
void RecallSafe::output_set_all_comp_clicked()
{
    setColumn(true, 2, true);
}
void RecallSafe::output_clr_all_comp_clicked()
{
    setColumn(true, 2, false);
}
void RecallSafe::output_set_all_delay_clicked()
{
    setColumn(true, 3, true);
}
void RecallSafe::output_clr_all_delay_clicked()
{
    setColumn(true, 3, false);
}
void RecallSafe::output_set_all_fader_clicked()
{
    setColumn(true, 4, true);
}
void RecallSafe::output_clr_all_fader_clicked()
{
    setColumn(true, 4, false);
}
void RecallSafe::output_set_all_on_clicked()
{
    setColumn(true, 5, true);
}
void RecallSafe::output_clr_all_on_clicked()
{
    setColumn(true, 5, false);
}
void RecallSafe::output_set_all_tomatrix_clicked()
{
    setColumn(true, 6, true);
}
void RecallSafe::output_clr_all_tomatrix_clicked()
{
    setColumn(true, 6, false);
}
void RecallSafe::output_set_all_chtomix_clicked()
{
    setColumn(true, 7, true);
}
void RecallSafe::output_clr_all_chtomix_clicked()
{
    setColumn(true, 7, false);
}

void RecallSafe::paste_clicked()
{
    IMemAPI *model = getMemAPI();
    if (!model)
        return;
    // One undo step holds every setup-side value the paste replaces.
    if (QIODevice *record = model->createUndoRecord()) {
        if (record->isOpen() || record->open(QIODevice::WriteOnly)) {
            QDataStream stream(record);
            forEachPasteCopy([&](int, int to, int parameter, int element) {
                CUndoRecord_orbix::writeValue(stream, {to, parameter, element},
                                              model->getValue(to, parameter, element, 0, 0));
            });
        }
        record->close();
        model->pushUndoRecord(record);
    }
    forEachPasteCopy([&](int from, int to, int parameter, int element) {
        const int value = model->getValue(from, parameter, element, 0, 0);
        model->setValue(to, parameter, element, value, IMemAPI::editToken(0), 1);
    });
}

HRESULT RecallSafe::output_isolation_setup_clicked()
{
    RecallSafeAddOn *owner = addOn();
    IClientServices *services = owner ? owner->clientServices() : nullptr;
    if (!services)
        return E_FAIL;
    const QUuid classId = uuidFromGuid(kRecallSafeWindowClassId);
    QWidget *window = nullptr;
    const HRESULT opened = services->openEditorWindow(&classId, 2, &window, nullptr, false);
    if (FAILED(opened))
        return opened;
    auto *dialog = window ? dynamic_cast<IEditorExtensions_orbix *>(window) : nullptr;
    return dialog ? dialog->execute() : opened;
}

// Cursor

void RecallSafe::showLabel(bool output, int row, bool highlighted)
{
    const QList<QLabel *> &labels = output ? outputLabels : inputLabels;
    if (row < 0 || row >= labels.size())
        return;
    setColours(labels[row], labelTextColour(output, row, highlighted),
               highlighted ? kLabelBackgroundHighlighted : kLabelBackground);
}

void RecallSafe::moveCursor(bool output, int row)
{
    int &cursor = output ? outputCursorRow : inputCursorRow;
    if (row == cursor)
        return;
    showLabel(output, cursor, false);
    // A row outside the labels (above the first, past the last, or before they exist)
    // highlights nothing and keeps the cursor where it was.
    const QList<QLabel *> &labels = output ? outputLabels : inputLabels;
    if (row < 0 || row >= labels.size())
        return;
    showLabel(output, row, true);
    cursor = row;
}

void RecallSafe::inputCursorMoved(int, int row)
{
    moveCursor(false, row);
}

void RecallSafe::outputCursorMoved(int, int row)
{
    moveCursor(true, row);
}

void RecallSafe::inputGridKbCursorMoved(int column, int row)
{
    ensureCellVisible(input_safe_cGrid, m_inputScroll, column, row);
}

void RecallSafe::outputGridKbCursorMoved(int column, int row)
{
    ensureCellVisible(output_safe_cGrid, m_outputScroll, column, row);
}

void RecallSafe::ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int column, int row)
{
    if (!grid || !area || !area->widget())
        return;
    const QRect cell = grid->index2PixelRect(QPoint(column, row));
    if (cell.isEmpty())
        return;
    // The cell in the scrolled content's coordinates.
    const QRect inContent(grid->mapTo(area->widget(), cell.topLeft()), cell.size());
    area->ensureVisible(inContent.left(), inContent.top(), inContent.width(), inContent.height());
}

bool RecallSafe::eventFilter(QObject *watched, QEvent *event)
{
    const bool output = watched == output_safe_cGrid;
    if (watched != input_safe_cGrid && !output)
        return QWidget::eventFilter(watched, event);
    const QList<QLabel *> &labels = output ? outputLabels : inputLabels;
    if (event->type() == QEvent::Leave) {
        for (int row = 0; row < labels.size(); ++row)
            showLabel(output, row, false);
    } else if (event->type() == QEvent::Enter) {
        showLabel(output, output ? outputCursorRow : inputCursorRow, true);
        RecallSafeAddOn *owner = addOn();
        IClientServices *services = owner ? owner->clientServices() : nullptr;
        QWidget *active = nullptr;
        // Only while this window is the active editor window: the grid takes the keys.
        if (QApplication::focusWidget() && services && SUCCEEDED(services->getActiveEditorWindow(&active)) && active
            && (active == this || active->findChild<QWidget *>(QStringLiteral("RecallSafe")) == this))
            static_cast<QWidget *>(watched)->setFocus();
    }
    return QWidget::eventFilter(watched, event);
}
