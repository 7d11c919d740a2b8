/*
 * Builds the mute group form: an input row and an output row, each with eight mute masters, an
 * assign grid, safe buttons below it and clear buttons at its right. The constructor creates both
 * rows, languageChange() then gives the controls their parameter addresses, and init() addresses
 * the input safes and puts the grids into scroll views. Later, grid updates pass through one hop
 * object per side, and cursor moves in either grid scroll the view around it.
 */
#include "mute_group_assign.h"

#include <cgrid_orbix.h>
#include <conoffbutton_orbix.h>
#include <formcontrols.h>
#include <groupassignform.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <functional>

using namespace NSGroupAssign;

namespace {

constexpr int kGroups = 8;
// 48 channels, 8 stereo input sides and 8 effect return sides.
constexpr int kInputs = 64;
// 24 MIX, 8 MATRIX and 2 STEREO columns.
constexpr int kOutputs = 34;
// Heading 33, grid 118 and safe row 18 take up 169 of these pixels, which leaves 16 below them.
constexpr int kRowHeight = 185;

// Names of the input safes: channels 1-48, stereo inputs 1L-4R, effect returns F1L-F4R.
QString inputSafeName(int column)
{
    if (column < 48)
        return QStringLiteral("mutg_in_safe_%1").arg(column + 1);
    // Both groups of eight share this sum. Column 51 gives pair 3, so side 2R, and column 59 gives
    // the same pair but the name F2R.
    const int pair = (column - 48) % 8;
    const QString side = QString::number(pair / 2 + 1) + QLatin1Char(pair % 2 ? 'R' : 'L');
    return QStringLiteral("mutg_in_safe_") + (column < 56 ? side : QStringLiteral("F") + side);
}

// Names and addresses of the output safes: MIX 1-24, MATRIX 1-8, STEREO A and B, the
// latter on STEREO elements 0 and 2.
QString outputSafeName(int column)
{
    if (column < 24)
        return QStringLiteral("mutg_out_safe_%1").arg(column + 1);
    // Columns 24 to 31 become M1 to M8.
    if (column < 32)
        return QStringLiteral("mutg_out_safe_M%1").arg(column - 23);
    return column == 32 ? QStringLiteral("mutg_out_safe_STA") : QStringLiteral("mutg_out_safe_STB");
}

QString outputSafeAddress(int column)
{
    // The element number starts again at 0 for each kind of output: column 10 gives 0A on MIX,
    // column 24 gives 00 on MATRIX.
    if (column < 24)
        return QString::asprintf("%02XkMuteSafeMix/kMuteSafeOn", column);
    if (column < 32)
        return QString::asprintf("%02XkMuteSafeMatrix/kMuteSafeOn", column - 24);
    return QString::asprintf("%02XkMuteSafeStereo/kMuteSafeOn", column == 32 ? 0 : 2);
}

// A side's left panel: the frame and over it the group of the eight mute masters,
// 35 x 11 at x 41 from y 34, 15 pixels apart; added to row.
QButtonGroup *masterColumn(QBoxLayout *row, const char *frameName, const char *groupName, const char *picture,
                           const char *format, COnOffButton_orbix *(&buttons)[kGroups], QFrame **frame)
{
    *frame = plainFrame(row->parentWidget(), frameName, QSize(81, kRowHeight));
    // The frame is 185 pixels high and the panel over it only 169, so the frame needs the picture
    // too.
    NSFormCommon::setBackgroundPicture(*frame, picture);
    QFrame *panel = nullptr;
    QButtonGroup *group = buttonPanel(*frame, groupName, QRect(0, 0, 81, 169), picture, &panel);
    // Names and positions count from 1, array and button ids from 0: master 8 is id 7 and sits at
    // y 139.
    for (int n = 1; n <= kGroups; ++n) {
        buttons[n - 1]
            = NSFormControls::pictureButton(panel, QString::asprintf(format, n), QRect(41, 34 + 15 * (n - 1), 35, 11),
                                            QStringLiteral("brev_dcamga_mutg_nsw_mute.png"));
        group->addButton(buttons[n - 1], n - 1);
    }
    row->addWidget(*frame);
    return group;
}

// A side's safe buttons under its grid, in column order (ids 0 to count - 1), 13 x 13 at
// x = 14.5 k rounded down.
QButtonGroup *safeRow(QWidget *gridFrame, const char *name, int width, const char *picture, int count,
                      const std::function<QString(int)> &buttonName, QFrame **panel)
{
    // y 151 is where the grid ends, 33 for the heading plus 118.
    QButtonGroup *group = buttonPanel(gridFrame, name, QRect(0, 151, width, 18), picture, panel);
    (*panel)->setMinimumSize(345, 18);
    (*panel)->setMaximumSize(width, 18);
    // Multiplying before halving keeps the rounding from adding up. Columns 1, 2 and 3 land at 14,
    // 29 and 43, and input column 63 at 913, where its 13 pixels end at 926, the width of the
    // input grid.
    for (int column = 0; column < count; ++column) {
        group->addButton(NSFormControls::pictureButton(*panel, buttonName(column), QRect(column * 29 / 2, 3, 13, 13),
                                                       QStringLiteral("brev_dcamga_mutg_nsw_on.png")),
                         column);
    }
    return group;
}

} // namespace

// The two lambdas read the grid members only when a hop runs, so the hops can be made before the
// grids. No update may be requested until both rows are built.
MUTE_Group_Assign::MUTE_Group_Assign(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_inGridHop([this] { redrawGrid(mutg_in_cGrid); })
    , m_outGridHop([this] { redrawGrid(mutg_out_cGrid); })
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("MUTE_Group_Assign"));
    const TPage page
        = buildPage(this,
                    {"MUTE_Group_AssignLayout",
                     "layout18",
                     "layout31",
                     {"mutg_in_display", QSize(158, 9), "brev_dcamga_mutg_in_logo.png"},
                     "mutg_split",
                     {"mutg_out_display", QSize(171, 9), "brev_dcamga_mutg_out_logo.png"},
                     {QSize(61, 16), QSize(16, 26), QSize(70, 19), QSize(8, 24), QSize(120, 10), QSize(102, 57)}});
    // The row builders add their widgets to these two layouts, so the members must be set before
    // the builders run.
    layout18 = page.inRow;
    layout31 = page.outRow;
    mutg_in_display = page.inLogo;
    mutg_split = page.split;
    mutg_out_display = page.outLogo;

    // The OUT row is built first, as the form always did: the focus order follows it.
    buildOutRow();
    buildInRow();

    // Walks through the button groups and grids of both rows, so it can't run before both builders
    // are done.
    languageChange();
    resize(QSize(682, 550).expandedTo(minimumSizeHint()));
    // The id sent is the group's number from 0, which the slots use as the grid row.
    connect(mutg_in_clearGroup, &QButtonGroup::idClicked, this, &MUTE_Group_Assign::clear_Mute_InputGrid);
    connect(mutg_out_clearGroup, &QButtonGroup::idClicked, this, &MUTE_Group_Assign::clear_Mute_OutputGrid);
    // Comes after the builders because it takes the sizes of the scroll views from finished
    // widgets.
    init();
}

MUTE_Group_Assign::~MUTE_Group_Assign() = default;

void MUTE_Group_Assign::buildOutRow()
{
    mutg_out_muteBGroup
        = masterColumn(layout31, "mutg_out_group", "mutg_out_muteBGroup", "brev_dcamga_mutg_out_left_bak.png",
                       "mutg_out_mute%d", mutg_out_mute, &mutg_out_group);

    mutg_out_grid = gridFrame(layout31->parentWidget(), "mutg_out_grid", 345, 493, kRowHeight);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The stretch of 200 lets this frame take spare width ahead of neighbours with less, while its
    // height stays fixed.
    policy.setHorizontalStretch(200);
    mutg_out_grid->setSizePolicy(policy);
    textLabel4_2
        = pictureLabel(mutg_out_grid, "textLabel4_2", QRect(491, 33, 2, 118), "brev_dcamga_mutg_out_right_line.png");
    mutg_out_buttonGroup = safeRow(mutg_out_grid, "mutg_out_buttonGroup", 493, "brev_dcamga_mutg_out_btm_bak.png",
                                   kOutputs, outputSafeName, &mutg_out_buttonPanel);
    // The grid is 491 pixels wide, and the line at x 491 fills the last 2 of the frame's 493.
    mutg_out_cGrid = assignGrid(mutg_out_grid, "mutg_out_cGrid", QRect(0, 33, 491, 118), 343, kGroups, kOutputs,
                                "brev_dcamga_dcag_bal_red.png");
    mutg_out_label
        = pictureLabel(mutg_out_grid, "mutg_out_label", QRect(0, 0, 493, 33), "brev_dcamga_mutg_out_hor_bak.png", 345);
    layout31->addWidget(mutg_out_grid);

    // frame25 and frame62 are both handed to the scroll view set-up in init(), so they must be
    // created here.
    mutg_out_clearGroup = clearColumn(layout31, "frame25", kRowHeight, "mutg_out_clearGroup",
                                      "brev_dcamga_mutg_out_right_bak.png", "mutg_out_clear", kGroups, &frame25);
    frame62 = rowFiller(layout31, "frame62", 436, kRowHeight);
}

void MUTE_Group_Assign::buildInRow()
{
    // The _2 in the format keeps these object names apart from the array member's and from the
    // output side's pattern.
    mutg_in_muteBGroup
        = masterColumn(layout18, "mutg_in_group", "mutg_in_muteBGroup", "brev_dcamga_mutg_in_left_bak.png",
                       "mutg_in_mute%d_2", mutg_in_mute, &mutg_in_group);

    mutg_in_grid = gridFrame(layout18->parentWidget(), "mutg_in_grid", 345, 928, kRowHeight);
    // Unlike the output heading, this one has two images, and languageChange() ties it to the pair
    // mode.
    mutg_in_label = NSFormControls::stateDisplay(mutg_in_grid, QStringLiteral("mutg_in_label"), QRect(0, 0, 928, 33),
                                                 QStringLiteral("brev_dcamga_mutg_in_hor_bak.png"), 2);
    mutg_in_label->setFixedSize(928, 33);
    // 926 pixels of grid and the 2-pixel line beside it make up the frame's 928.
    mutg_in_cGrid = assignGrid(mutg_in_grid, "mutg_in_cGrid", QRect(0, 33, 926, 118), 343, kGroups, kInputs,
                               "brev_dcamga_dcag_bal_red.png");
    textLabel3_2
        = pictureLabel(mutg_in_grid, "textLabel3_2", QRect(926, 33, 2, 118), "brev_dcamga_mutg_in_right_line.png");
    mutg_in_buttonGroup = safeRow(mutg_in_grid, "mutg_in_buttonGroup", 928, "brev_dcamga_mutg_in_btm_bak.png", kInputs,
                                  inputSafeName, &mutg_in_buttonPanel);
    layout18->addWidget(mutg_in_grid);

    mutg_in_clearGroup = clearColumn(layout18, "frame24", kRowHeight, "mutg_in_clearGroup",
                                     "brev_dcamga_mutg_in_right_bak.png", "mutg_in_clear", kGroups, &frame24);
}

void MUTE_Group_Assign::init()
{
    initInputMuteSafeButtons();
    // The safe row's height is taken off the grid frame's height before it is passed on.
    inScrollView = wrapInScrollView(layout18, mutg_in_label->width(),
                                    mutg_in_grid->height() - mutg_in_buttonPanel->height(), mutg_in_grid, {frame24});
    // Two frames are listed here because the output row has a filler after its clear buttons.
    outScrollView
        = wrapInScrollView(layout31, mutg_out_label->width() - 1,
                           mutg_out_grid->height() - mutg_out_buttonPanel->height(), mutg_out_grid, {frame25, frame62});
    // Both grids report to one slot, which tells them apart by the sender.
    connect(mutg_in_cGrid, &CGrid_orbix::kbCursorMoved, this, &MUTE_Group_Assign::kbCursorMoved);
    connect(mutg_out_cGrid, &CGrid_orbix::kbCursorMoved, this, &MUTE_Group_Assign::kbCursorMoved);
}

IMemAPI *MUTE_Group_Assign::getMemAPI() const
{
    // This form holds no model of its own, so a caller has to test the result before using it.
    return nullptr;
}

void MUTE_Group_Assign::clear_Mute_InputGrid(int index)
{
    // The row counts from 0 and the text from 1: index 0 asks about MUTE MASTER 1.
    confirmClearRow(this, mutg_in_cGrid, index, QString::asprintf("Clear MUTE MASTER %d Assigns?", index + 1));
}

void MUTE_Group_Assign::clear_Mute_OutputGrid(int index)
{
    // The question has the same words as on the input side, though only the output grid's row is
    // passed on.
    confirmClearRow(this, mutg_out_cGrid, index, QString::asprintf("Clear MUTE MASTER %d Assigns?", index + 1));
}

void MUTE_Group_Assign::setText(const QString &)
{ }

void MUTE_Group_Assign::postInitialize(IMemAPI &)
{ }

void MUTE_Group_Assign::updateMuteOutputGrid(int)
{
    // The number received is not used: whichever element changed, the same request is made and the
    // hop's callback redraws the output grid.
    m_outGridHop.request();
}

void MUTE_Group_Assign::updateMuteInputGrid(int)
{
    m_inGridHop.request();
}

void MUTE_Group_Assign::initInputMuteSafeButtons()
{
    // safeRow() gave the buttons ids from 0 without gaps, so the id is also the input's element
    // number.
    const int count = int(mutg_in_buttonGroup->buttons().size());
    for (int id = 0; id < count; ++id) {
        // A blank-padded, lower-case element field (" a", "3f"): the model reads either.
        if (auto *button = qobject_cast<COnOffButton_orbix *>(mutg_in_buttonGroup->button(id)))
            button->setNamedAddress(QString::asprintf("%2xkMuteSafeInput/kMuteSafeOn", unsigned(id)));
    }
}

void MUTE_Group_Assign::kbCursorMoved(int x, int y)
{
    // A direct call has no sender, so neither branch is taken and nothing scrolls.
    if (sender() == mutg_in_cGrid)
        followKeyboardCursor(mutg_in_cGrid, inScrollView, x, y);
    else if (sender() == mutg_out_cGrid)
        followKeyboardCursor(mutg_out_cGrid, outScrollView, x, y);
}

void MUTE_Group_Assign::languageChange()
{
    setWindowTitle(tr("Mute Group"));
    // These buttons show pictures, so their texts are kept empty.
    for (QButtonGroup *group : {mutg_in_muteBGroup, mutg_in_buttonGroup, mutg_in_clearGroup, mutg_out_muteBGroup,
                                mutg_out_buttonGroup, mutg_out_clearGroup}) {
        for (QAbstractButton *button : group->buttons())
            button->setText(QString());
    }
    textLabel4_2->setText(QString());
    textLabel3_2->setText(QString());

    for (int n = 0; n < kGroups; ++n) {
        // Both rows get the same address for a given master, so the input and output buttons with
        // the same number stand for one parameter. Master 8 is "07kSceneMuteMaster/kMuteMaster".
        const QString master = QString::asprintf("%02XkSceneMuteMaster/kMuteMaster", n);
        mutg_in_mute[n]->setNamedAddress(master);
        mutg_out_mute[n]->setNamedAddress(master);
    }
    // Only the output safes are addressed here. The input safes get their addresses once, in
    // initInputMuteSafeButtons().
    for (int column = 0; column < kOutputs; ++column) {
        if (auto *button = qobject_cast<COnOffButton_orbix *>(mutg_out_buttonGroup->button(column)))
            button->setNamedAddress(outputSafeAddress(column));
    }
    mutg_in_cGrid->setNamedAddress(QStringLiteral("FEkInputMute/kMuteAssign"));
    // Three addresses joined by semicolons, in the same order as the safe buttons below: MIX,
    // MATRIX, STEREO.
    mutg_out_cGrid->setNamedAddress(
        QStringLiteral("FEkMixGroup/kMuteAssign;08FEkMatrixGroup/kMuteAssign;04FEkStereoGroup/kMuteAssign"));
    mutg_in_label->setNamedAddress(QStringLiteral("00kSetupPairMode/kPairMode"));
}
