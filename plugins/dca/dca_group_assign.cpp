/*
 * Builds the page that assigns channels to DCA groups: an IN row of 8 DCAs by 64 inputs and an OUT
 * row of 2 DCAs by 34 outputs, each with a name column, a grid and a column of clear buttons. The
 * constructor makes the page, then the rows, then sets addresses and connections, and last wraps
 * the grids in scroll views, each step using widgets of the one before. Afterwards the clear
 * buttons ask for confirmation before a row is cleared, update calls request a redraw of the whole
 * grid, and cursor moves are passed on to the matching scroll view.
 */
#include "dca_group_assign.h"

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <formcontrols.h>
#include <groupassignform.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>
#include <tnameobserver.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

using namespace NSGroupAssign;

namespace {

constexpr int kDCAs = 8;
constexpr int kInputs = 64;
constexpr int kOutputs = 34;
constexpr int kInRowHeight = 170;
constexpr int kOutRowHeight = 80;
// Output channels can only be in DCA 7 and 8.
constexpr int kFirstOutputDCA = 7;

// A side's left panel: the frame with a name editor per DCA row, 37 x 9 at x 39 from
// y 35, 15 pixels apart; added to row.
QFrame *nameColumn(QBoxLayout *row, const char *frameName, int height, const char *picture, const char *format,
                   CNameEditor_orbix **editors, int count)
{
    // The row must already belong to a widget's layout: without one parentWidget() is null and the
    // frame would have no parent.
    QFrame *frame = plainFrame(row->parentWidget(), frameName, QSize(81, height));
    NSFormCommon::setBackgroundPicture(frame, picture);
    for (int i = 0; i < count; ++i) {
        // The format must hold one integer; names count from 1, so the first input editor is
        // dcag_in_name1.
        auto *editor = new CNameEditor_orbix(frame, QString::asprintf(format, i + 1).toLatin1().constData());
        // With eight rows the last editor starts at 35 + 15 * 7 = 140 and ends at 149, inside the
        // IN row's height of 170.
        editor->setGeometry(39, 35 + 15 * i, 37, 9);
        editor->setColours(QColor(254, 254, 0), QColor(48, 48, 112));
        NSFormCommon::setFontFamily(editor, "Tarnhold Dot Font 1");
        // A name fits the editor's nine pixels whichever font stands in for the dot font.
        QFont font = editor->font();
        font.setPixelSize(8);
        editor->setFont(font);
        editor->setTextMargins(0, 0, 0, 0);
        editor->setAlignment(Qt::AlignHCenter);
        editor->setFrame(false);
        // Focus comes by mouse click only, so the Tab key does not stop at the names.
        editor->setFocusPolicy(Qt::ClickFocus);
        editor->setAcceptDrops(false);
        // The caller's array needs room for count editors; the frame, as their parent, owns them.
        editors[i] = editor;
    }
    row->addWidget(frame);
    return frame;
}

} // namespace

DCA_Group_Assign::DCA_Group_Assign(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_inGridHop([this] { redrawGrid(dcag_in_cGrid); })
    , m_outGridHop([this] { redrawGrid(dcag_out_cGrid); })
{
    setObjectName(name ? QString::fromLatin1(name) : QStringLiteral("DCA_Group_Assign"));
    const TPage page
        = buildPage(this,
                    {"DCA_Group_AssignLayout",
                     "layout6",
                     "layout12",
                     {"dcag_in_display", QSize(149, 9), "brev_dcamga_dcag_in_logo.png"},
                     "dcag_split",
                     {"dcag_out_display", QSize(162, 9), "brev_dcamga_dcag_out_logo.png"},
                     {QSize(60, 16), QSize(16, 20), QSize(90, 34), QSize(9, 23), QSize(120, 11), QSize(103, 157)}});
    // The members are filled before the rows are built, because buildOutRow() and buildInRow() add
    // their widgets to these layouts.
    layout6 = page.inRow;
    layout12 = page.outRow;
    dcag_in_display = page.inLogo;
    dcag_split = page.split;
    dcag_out_display = page.outLogo;

    // The OUT row is built first, as the form always did: the focus order follows it.
    buildOutRow();
    buildInRow();

    // Needs both rows: it reaches into both button groups, both grids and the labels.
    languageChange();
    resize(QSize(682, 550).expandedTo(minimumSizeHint()));
    connect(dcag_in_buttonGroup, &QButtonGroup::idClicked, this, &DCA_Group_Assign::clear_Dca_InputGrid);
    connect(dcag_out_buttonGroup, &QButtonGroup::idClicked, this, &DCA_Group_Assign::clear_Dca_OutputGrid);
    // Runs last, since it measures the finished grids and labels and wraps them in scroll views.
    init();
}

DCA_Group_Assign::~DCA_Group_Assign() = default;

void DCA_Group_Assign::buildOutRow()
{
    // The two OUT editors are separate members, so a local array collects them first; the IN
    // editors go straight into their member array.
    CNameEditor_orbix *names[2] = {};
    dcag_out_group = nameColumn(layout12, "dcag_out_group", kOutRowHeight, "brev_dcamga_dcag_out_ver_left.png",
                                "dcag_out_name%d", names, 2);
    dcag_out_name1 = names[0];
    dcag_out_name2 = names[1];

    dcag_out_grid = gridFrame(layout12->parentWidget(), "dcag_out_grid", 346, 493, kOutRowHeight);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHorizontalStretch(200);
    dcag_out_grid->setSizePolicy(policy);
    textLabel1
        = pictureLabel(dcag_out_grid, "textLabel1", QRect(0, 61, 493, 3), "brev_dcamga_dca_out_btm_bak.png", 346);
    textLabel1_2
        = pictureLabel(dcag_out_grid, "textLabel1_2", QRect(491, 33, 2, 28), "brev_dcamga_dca_out_right_line.png");
    dcag_out_cGrid = assignGrid(dcag_out_grid, "dcag_out_cGrid", QRect(0, 33, 491, 28), 344, 2, kOutputs,
                                "brev_dcamga_mutg_bal_yellow.png");
    // The grid's first row stands for DCA 7 rather than DCA 1, in step with the number shown by
    // clear_Dca_OutputGrid().
    dcag_out_cGrid->setGroupIndexStart(kFirstOutputDCA);
    dcag_out_label
        = pictureLabel(dcag_out_grid, "dcag_out_label", QRect(0, 0, 493, 33), "brev_dcamga_dcag_out_hor_bak.png", 346);
    layout12->addWidget(dcag_out_grid);

    dcag_out_buttonGroup = clearColumn(layout12, "frame12", kOutRowHeight, "dcag_out_buttonGroup",
                                       "brev_dcamga_dca_out_right_bak.png", "dcag_out_clear", 2, &frame12);
    // The OUT grid is much narrower than the IN grid; 493 + 434 = 927 brings the row close to the
    // IN grid's 928.
    frame39 = rowFiller(layout12, "frame39", 434, kOutRowHeight);
}

void DCA_Group_Assign::buildInRow()
{
    // The editors are stored directly in the member array, which therefore needs room for kDCAs
    // pointers.
    dcag_in_group = nameColumn(layout6, "dcag_in_group", kInRowHeight, "brev_dcamga_dcag_in_ver_left_bak.png",
                               "dcag_in_name%d", dcag_in_name, kDCAs);

    dcag_in_grid = gridFrame(layout6->parentWidget(), "dcag_in_grid", 346, 928, kInRowHeight);
    dcag_in_label = NSFormControls::stateDisplay(dcag_in_grid, QStringLiteral("dcag_in_label"), QRect(0, 0, 928, 33),
                                                 QStringLiteral("brev_dcamga_dcag_in_hor_bak.png"), 2);
    dcag_in_label->setFixedSize(928, 33);
    dcag_in_cGrid = assignGrid(dcag_in_grid, "dcag_in_cGrid", QRect(0, 33, 926, 118), 344, kDCAs, kInputs,
                               "brev_dcamga_mutg_bal_yellow.png");
    textLabel3 = pictureLabel(dcag_in_grid, "textLabel3", QRect(0, 151, 928, 3), "brev_dcamga_dca_in_btm_bak.png", 346);
    textLabel4 = pictureLabel(dcag_in_grid, "textLabel4", QRect(926, 34, 2, 118), "brev_dcamga_dca_in_right_line.png");
    layout6->addWidget(dcag_in_grid);

    dcag_in_buttonGroup = clearColumn(layout6, "frame11", kInRowHeight, "dcag_in_buttonGroup",
                                      "brev_dcamga_dca_in_right_bak.png", "dcag_in_clear", kDCAs, &frame11);
}

void DCA_Group_Assign::init()
{
    // The keyboard starts in the IN grid, although the OUT row was built first and comes first in
    // the focus order.
    dcag_in_cGrid->setFocus();
    // The last 16 pixels of the row's height are left out: the bottom line ends at 151 + 3 = 154,
    // which is 170 - 16.
    inScrollView
        = wrapInScrollView(layout6, dcag_in_label->width(), dcag_in_grid->height() - 16, dcag_in_grid, {frame11});
    // The same reckoning for the OUT row: its bottom line ends at 61 + 3 = 64, which is 80 - 16.
    outScrollView = wrapInScrollView(layout12, dcag_out_label->width() + 1, dcag_out_grid->height() - 16, dcag_out_grid,
                                     {frame12, frame39});
    // Both grids share one slot, which tells them apart by the sender.
    connect(dcag_in_cGrid, &CGrid_orbix::kbCursorMoved, this, &DCA_Group_Assign::kbCursorMoved);
    connect(dcag_out_cGrid, &CGrid_orbix::kbCursorMoved, this, &DCA_Group_Assign::kbCursorMoved);
}

IMemAPI *DCA_Group_Assign::getMemAPI() const
{
    // Null here, so a caller has to allow for having no model.
    return nullptr;
}

void DCA_Group_Assign::bindDcaNameEditor(CNameEditor_orbix *editor, int n)
{
    if (!editor)
        return;
    editor->setMaxLength(CNameEditor_orbix::kMaxNameLength);
    // DCAs are numbered from 1 and addresses from 0: n = 7 gives "06kDCAName/kNameShort". The
    // fixed leading zero keeps the prefix at two digits only up to n = 10, enough for the eight
    // DCAs.
    TNameObserver_orbix::CreateAndConnect(editor, QStringLiteral("0%1kDCAName/kNameShort").arg(n - 1), false);
}

void DCA_Group_Assign::clear_Dca_InputGrid(int index)
{
    // The index counts rows from 0, so index 0 asks about DCA 1.
    confirmClearRow(this, dcag_in_cGrid, index, QString::asprintf("Clear DCA %d Assigns?", index + 1));
}

void DCA_Group_Assign::clear_Dca_OutputGrid(int index)
{
    // Only the question uses the DCA number, 1 + 7 = 8 for the second row; the grid itself is
    // given the plain row index.
    confirmClearRow(this, dcag_out_cGrid, index, QString::asprintf("Clear DCA %d Assigns?", index + kFirstOutputDCA));
}

void DCA_Group_Assign::setText(const QString &)
{ }

void DCA_Group_Assign::postInitialize(IMemAPI &)
{ }

void DCA_Group_Assign::updateDcaInputGrid(int)
{
    // The reported value is not used: the hop runs the redrawGrid() call given to it in the
    // constructor, for the whole grid.
    m_inGridHop.request();
}

void DCA_Group_Assign::updateDcaOutputGrid(int)
{
    m_outGridHop.request();
}

void DCA_Group_Assign::kbCursorMoved(int x, int y)
{
    // sender() is set only while a signal is being delivered; after a direct call it is null,
    // neither branch matches and nothing scrolls.
    if (sender() == dcag_in_cGrid)
        followKeyboardCursor(dcag_in_cGrid, inScrollView, x, y);
    else if (sender() == dcag_out_cGrid)
        followKeyboardCursor(dcag_out_cGrid, outScrollView, x, y);
}

void DCA_Group_Assign::languageChange()
{
    setWindowTitle(tr("DCA Group"));
    for (QButtonGroup *group : {dcag_in_buttonGroup, dcag_out_buttonGroup}) {
        for (QAbstractButton *button : group->buttons())
            button->setText(QString());
    }
    for (QLabel *label : {textLabel1, textLabel3, textLabel4})
        label->setText(QString());
    dcag_in_cGrid->setNamedAddress(QStringLiteral("FEkInputDCA/kDCAAssign"));
    // One grid spans three kinds of output: the semicolons separate the mix, matrix and stereo
    // addresses, in that order.
    dcag_out_cGrid->setNamedAddress(
        QStringLiteral("FEkMixDCA/kDCAAssign;08FEkMatrixDCA/kDCAAssign;04FEkStereoDCA/kDCAAssign"));
    dcag_in_label->setNamedAddress(QStringLiteral("00kSetupPairMode/kPairMode"));
}
