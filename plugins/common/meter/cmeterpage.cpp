/*
 * Builds the cells of the console's meter pages and keeps each meter on the address of the chosen
 * meter point. The layout factories place a cell by its number and emit it. The cells kept in
 * meterCells are later found by index, so their order decides which address a meter gets. A point
 * report stores the point, marks its kind and requests a hop, which re-addresses the cells of that
 * kind. Fader reports off the main thread are queued under a lock, and their hop shows each
 * notifier's current value on its label.
 */
#include "cmeterpage.h"

#include "nsformcommon.h"

#include <clabeldisplay_orbix.h>
#include <cmeter_orbix.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QGridLayout>

#include <algorithm>
#include <array>

namespace NSMeterCommon {

namespace {

// Indexed by MeterKind. The labels stand in the same order as the point names in the arrays below,
// so label n belongs to name n: the third input label, PRE FADER, goes with kMeterInPreFader. A
// new point needs an entry in both places.
constexpr std::array<const char *, 3> kPointLabels{
    "PRE ATT;PRE GATE;PRE FADER;POST FADER;POST ON;",
    "PRE EQ;PRE FADER;POST FADER;POST ON;POST DELAY;",
    "PRE DELAY;POST DELAY;",
};

constexpr std::array<const char *, 5> kInputPoints{
    "kMeterInputRaw/kMeterInPreAtt",    "kMeterInputRaw/kMeterInPreGate", "kMeterInputRaw/kMeterInPreFader",
    "kMeterInputRaw/kMeterInPostFader", "kMeterInputRaw/kMeterInPostOn",
};
// These carry no group prefix, unlike the input and cue names, because one point name serves mix,
// matrix and stereo alike; selectMeterPointAddresses puts each group's prefix in front.
constexpr std::array<const char *, 5> kOutputPoints{
    "kMeterOutPreEQ", "kMeterOutPreFader", "kMeterOutPostFader", "kMeterOutPostOn", "kMeterOutPostDelay",
};
constexpr std::array<const char *, 2> kCuePoints{
    "kMeterCueRaw/kMeterCuePreDelay",
    "kMeterCueRaw/kMeterCuePostDelay",
};

// The output cells share one list: 0 to 23 mix, 24 to 31 matrix, 32 to 35 stereo, 36 and 37 cue.
// Addresses are worked out from these bounds, so the list must keep that order.
constexpr int kMixCells = 24;
constexpr int kMatrixCells = 8;
constexpr int kFirstStereoCell = kMixCells + kMatrixCells;
constexpr int kFirstCueCell = 36;
constexpr int kCueCells = 2;

const char *const kLevelFont = "Tarnhold Dot Font 1";
constexpr int kLevelFontPoints = 8;
constexpr int kFaderTextTable = 3;

// Two lower-case hex digits, padded with a zero, begin an address: 5 gives "05" and 30 gives "1e".
QString element(int index)
{
    return QString::asprintf("%02x", index);
}

// The cell's n-th meter and its level label; null where the cell has none.
CMeter_orbix *meterOf(QWidget *cell, int n)
{
    if (!qobject_cast<QFrame *>(cell))
        return nullptr;
    // The search follows the parent's child list, which is in creation order unless a child is
    // raised or lowered. createLevelCell makes the level meter before the clip meter, hence 0 for
    // the level and 1 for the clip.
    const QList<CMeter_orbix *> meters = cell->findChildren<CMeter_orbix *>();
    return n < meters.size() ? meters.at(n) : nullptr;
}

void readdress(IMemAPI *model, CMeter_orbix *meter, const QString &address, int bindElement)
{
    // meterOf gives null for a cell that lacks the meter asked for; skipping it here spares the
    // callers the check.
    if (!meter)
        return;
    // The new address has to be in place before the bind, which ties the meter to the address it
    // carries.
    meter->setNamedAddress(address);
    model->bindWidgetTree(meter, bindElement);
}

void dress(StateDisplayWidget_orbix *state, const char *picture, const QSize &size, const QString &address)
{
    state->setFixedSize(size);
    state->setCombinedImage(NS_Utilities::loadPixmap(QLatin1String(picture)));
    state->setnSubImages(2);
    state->setNamedAddress(address);
}

CLabelDisplay_orbix *levelLabel(QWidget *cell, const QPoint &at, const char *name = nullptr)
{
    auto *label = new CLabelDisplay_orbix(cell, name);
    label->setGeometry(at.x(), at.y(), 20, 7);
    NSFormCommon::setColours(label, QColor(74, 94, 166), QColor(31, 32, 42));
    return label;
}

// A pair row of mono input channels 24r + 1 .. 24r + 24, with a heart between each pair.
QWidget *pairRow(QWidget *group, const QPoint &at, int r, bool named, int number)
{
    auto *row = new StateDisplayWidget_orbix(group);
    if (named)
        row->setObjectName(QStringLiteral("ingr_stateFrame%1").arg(number));
    row->move(at);
    dress(row, r == 0 ? "brev_metr_bak_ch_pair1.png" : "brev_metr_bak_ch_pair2.png", QSize(612, 7),
          QStringLiteral("00kSetupPairMode/kPairMode"));
    for (int k = 0; k < 12; ++k) {
        auto *heart = new StateDisplayWidget_orbix(row);
        // The twelve hearts of a named row share one object name, so a search by name for a single
        // child finds just one of them.
        if (named)
            heart->setObjectName(QStringLiteral("ingr_state%1").arg(number - 1));
        heart->move(19 + heartX(k), 0);
        // A pair is addressed by its left channel counted from 0: r = 1 and k = 3 give 24 + 6 =
        // 30, so "1ekInputPair/kPair" stands for channels 31 and 32.
        dress(heart, "brev_metr_bak_pairheart.png", QSize(8, 7), element(24 * r + 2 * k) + "kInputPair/kPair");
    }
    row->show();
    return row;
}

} // namespace

QString meterPointLabels(int kind)
{
    return kind >= 0 && kind < int(kPointLabels.size()) ? QLatin1String(kPointLabels[size_t(kind)]) : QString();
}

void selectMeterPointAddresses(IMemAPI *model, const QList<QWidget *> &cells, int point, int kind)
{
    if (!model)
        return;
    // A point outside the array yields an empty name instead of a read past the end. Input and cue
    // level meters then carry just their two hex digits as address.
    auto pick = [point](const auto &names) {
        return point >= 0 && point < int(names.size()) ? QLatin1String(names[size_t(point)]) : QLatin1String();
    };
    switch (kind) {
    case kInputMeters:
        assignInputMeterAddresses(model, cells, pick(kInputPoints));
        break;
    case kOutputMeters: {
        const QLatin1String name = pick(kOutputPoints);
        // Joining a prefix to an empty name would leave an address such as "00kMeterMixRaw/";
        // empty strings leave the digits alone, as for the other kinds.
        if (name.isEmpty()) {
            assignOutputMeterAddresses(model, cells, {}, {}, {});
            break;
        }
        assignOutputMeterAddresses(model, cells, "kMeterMixRaw/" + name, "kMeterMatrixRaw/" + name,
                                   "kMeterStereoRaw/" + name);
        break;
    }
    case kCueMeters:
        assignMonitorCueMeterAddresses(model, cells, pick(kCuePoints));
        break;
    default:
        break;
    }
}

void assignInputMeterAddresses(IMemAPI *model, const QList<QWidget *> &cells, const QString &name)
{
    if (!model)
        return;
    for (int i = 0; i < cells.size(); ++i) {
        readdress(model, meterOf(cells.at(i), 0), element(i) + name, i);
        // The level address counts through all input cells, while the clip address starts again at
        // 0 in each of three groups. Cell 30 has level element "1e" but clip element 6 of
        // kMeterInput25_48, and cell 50 has clip element 2 of kMeterStIn_FxRtn. The clip address
        // does not depend on the meter point.
        const char *clip = i < 24 ? "kMeterSigmaClip/kMeterInput1_24"
            : i < 48              ? "kMeterSigmaClip/kMeterInput25_48"
                                  : "kMeterSigmaClip/kMeterStIn_FxRtn";
        const int e = i < 24 ? i : i < 48 ? i - 24 : i - 48;
        readdress(model, meterOf(cells.at(i), 1), element(e) + QLatin1String(clip), e);
    }
}

void assignOutputMeterAddresses(IMemAPI *model, const QList<QWidget *> &cells, const QString &mix,
                                const QString &matrix, const QString &stereo)
{
    if (!model)
        return;
    // Cue cells are left to assignMonitorCueMeterAddresses, and a list shorter than 36 just ends
    // the loop sooner.
    const int last = std::min<int>(kFirstCueCell, cells.size());
    for (int i = 0; i < last; ++i) {
        const QString level = i < kMixCells ? element(i) + mix
            : i < kFirstStereoCell          ? element(i - kMixCells) + matrix
                                            : element(i - kFirstStereoCell) + stereo;
        readdress(model, meterOf(cells.at(i), 0), level, i);
        // Matrix and stereo have separate level groups but share one clip group. Cell 33 takes
        // stereo element 1 for its level and is bound with 33, while its clip takes 33 - 24 = 9
        // for both address and bind.
        if (i < kMixCells)
            readdress(model, meterOf(cells.at(i), 1), element(i) + "kMeterSigmaClip/kMeterMix", i);
        else
            readdress(model, meterOf(cells.at(i), 1), element(i - kMixCells) + "kMeterSigmaClip/kMeterMatrix_Stereo",
                      i - kMixCells);
    }
}

void assignMonitorCueMeterAddresses(IMemAPI *model, const QList<QWidget *> &cells, const QString &cue)
{
    if (!model)
        return;
    // The address counts the cues from 0 but the bind element stays the cell index: cell 37 gets
    // "01" and is bound with 37. Cue cells have no clip meter, so meter 0 is enough.
    for (int i = kFirstCueCell; i < kFirstCueCell + kCueCells && i < cells.size(); ++i)
        readdress(model, meterOf(cells.at(i), 0), element(i - kFirstCueCell) + cue, i);
}

QString levelLabelText(const QString &valueText)
{
    // Without this case a text of four characters would reach the last return and keep just one.
    if (valueText.size() == 4)
        return valueText.left(2);
    // chopped() must not be asked to remove more characters than there are, so shorter texts leave
    // first.
    if (valueText.size() < 3)
        return valueText;
    return valueText.chopped(3);
}

int inputCellX(int number)
{
    if (number <= 48) {
        // Channels 25 to 48 reuse the x positions of 1 to 24, with 8 extra pixels after each block
        // of eight: numbers 9 and 33 both give d = 8 and x = 200 + 8 = 208.
        const int d = (number - 1) % 24;
        return 25 * d + 8 * (d / 8);
    }
    const int k = number - 49;
    // From 49 on the cells stand in pairs, 30 apart with 10 more between pairs, and the ninth
    // starts a block moved by another 71: number 57 gives 240 + 40 + 71 = 351.
    return 30 * k + 10 * (k / 2) + (k >= 8 ? 71 : 0);
}

int outputCellX(int number)
{
    if (number <= 32) {
        const int d = number <= 24 ? number - 1 : number - 25;
        return 25 * d + 8 * (d / 8);
    }
    if (number <= 36)
        return 282 + 25 * (number - 33);
    // Numbers 37 to 39 are gaps, so number and list index part here: counting from 1, number 40 is
    // the 37th cell made, index 36, which is kFirstCueCell.
    if (number <= 39)
        return -1;
    return 566 + 25 * (number - 40);
}

int gainReductionCellX(int number)
{
    const int d = (number - 1) % 24;
    return 25 * d + 8 * (d / 8);
}

int heartX(int k)
{
    // Matches inputCellX for the left channel of the pair: k = 4 gives 200 + 8 = 208, as number 9
    // does.
    return 50 * k + 8 * (k / 4);
}

QFrame *meterPageBase(QWidget *page, const char *layoutName, const char *widgetName, const char *baseName,
                      const char *picture, QWidget **widget)
{
    NSFormCommon::setFontFamily(page, "Tarnhold Dot Font 1");
    auto *layout = new QGridLayout(page);
    layout->setObjectName(QString::fromLatin1(layoutName));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    *widget = new QWidget(page);
    (*widget)->setObjectName(QString::fromLatin1(widgetName));
    // The base is placed by fixed geometry and not by the layout, so it keeps its size when the
    // page is resized.
    auto *base = new QFrame(*widget);
    base->setObjectName(QString::fromLatin1(baseName));
    base->setGeometry(0, 0, 703, 576);
    NSFormCommon::setBackgroundPicture(base, picture);
    base->setFrameShape(QFrame::StyledPanel);
    base->setFrameShadow(QFrame::Raised);
    base->setLineWidth(0);
    layout->addWidget(*widget, 0, 0);
    return base;
}

CPopup_orbix *meterPointPopup(QWidget *base, const char *name, int x)
{
    auto *popup = new CPopup_orbix(base, name);
    popup->setGeometry(x, 31, 71, 9);
    NSFormCommon::setColours(popup, QColor(165, 207, 211), QColor(30, 20, 49));
    popup->setButtonTextColor(QColor(165, 207, 211));
    NSFormCommon::setBackgroundPicture(popup, "brev_metr_bak_inpop.png");
    NSFormCommon::setFontFamily(popup, "Tarnhold Dot Font 1", 8);
    popup->setColumnsCount(1);
    popup->setLabelSize(QSize(66, 16));
    popup->setTableId(-1);
    return popup;
}

QFrame *createLevelCell(QWidget *group, int x, int y, bool withClip)
{
    auto *cell = new QFrame(group);
    cell->setGeometry(x, y, 20, 137);
    auto *level = new CMeter_orbix(cell);
    level->setGeometry(5, 6, 11, 121);
    level->setMeterImage(NS_Utilities::loadPixmap(QStringLiteral("brev_metr_lmt_levelmeter.png")));
    level->setMeterBgndImage(NS_Utilities::loadPixmap(QStringLiteral("brev_metr_bak_meter.png")));
    if (withClip) {
        auto *clip = new CMeter_orbix(cell);
        clip->setGeometry(5, 0, 11, 3);
        clip->setMeterImage(NS_Utilities::loadPixmap(QStringLiteral("brev_metr_lmt_sigmameter.png")));
        clip->setMeterBgndImage(NS_Utilities::loadPixmap(QStringLiteral("brev_metr_bak_sigma.png")));
        clip->setMeterSelector(CMeter_orbix::kSelectorClip);
    }
    levelLabel(cell, QPoint(0, 130));
    // A child created after its parent became visible stays hidden until it is shown, so the
    // finished cell is shown explicitly.
    cell->show();
    return cell;
}

QFrame *createGainReductionCell(QWidget *group, int x, int y, int number)
{
    auto *cell = new QFrame(group);
    cell->setObjectName(QStringLiteral("ingr_meterFrame%1").arg(number));
    cell->setGeometry(x, y, 20, 121);
    auto *meter = new CMeter_orbix(cell, qPrintable(QStringLiteral("ingr_meter%1").arg(number)));
    meter->setGeometry(5, 0, 11, 111);
    meter->setMeterImage(NS_Utilities::loadPixmap(QStringLiteral("brev_metr_lmt_gr.png")));
    meter->setMeterSelector(CMeter_orbix::kSelectorGainReduction);
    meter->setMeterBgndImage(NS_Utilities::loadPixmap(QStringLiteral("brev_metr_lmt_comp_gr.png")));
    levelLabel(cell, QPoint(0, 114), qPrintable(QStringLiteral("ingr_level%1").arg(number)));
    cell->show();
    return cell;
}

CMeterPage::CMeterPage(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pointHop(this, &CMeterPage::applyMeterPoints)
    , m_faderHop(this, &CMeterPage::applyFaderReports)
{
    if (name)
        setObjectName(QLatin1String(name));
    // Before C++20 a default-constructed std::atomic holds no defined value, so each point gets
    // its start value here.
    for (std::atomic<int> &point : m_points)
        point.store(0);
}

CMeterPage::~CMeterPage() = default;

void CMeterPage::handle_faderValueChange(int value, CSimpleNotifier *notifier)
{
    if (!notifier)
        return;
    if (NS_Utilities::mainThreadRunning()) {
        showFaderValue(value, notifier);
        return;
    }
    {
        std::lock_guard lock(m_faderLock);
        // The value is not queued: applyFaderReports asks the notifier for its current one, so a
        // burst shows the latest level and not each step.
        m_faderReports.push_back(notifier);
    }
    m_faderHop.request();
}

void CMeterPage::meterPointChanged(int kind, int point)
{
    // Guards both the array index and the shift below.
    if (kind < 0 || kind >= int(std::size(m_points)))
        return;
    // The point is stored before its bit is set and the hop requested last, so a run that sees the
    // bit also sees this point or a newer one.
    m_points[kind].store(point);
    m_pointsChanged.fetch_or(1u << kind);
    m_pointHop.request();
}

void CMeterPage::applyMeterPoints()
{
    // Taking and clearing the bits in one step loses no change: a bit set after the exchange stays
    // for the run its own request asks for. Several changes of one kind before a run lead to a
    // single re-addressing.
    const unsigned changed = m_pointsChanged.exchange(0);
    for (int kind = 0; kind < int(std::size(m_points)); ++kind) {
        if (changed & (1u << kind))
            selectMeterPointAddresses(getMemAPI(), meterCells, m_points[kind].load(), kind);
    }
}

void CMeterPage::applyFaderReports()
{
    std::vector<CSimpleNotifier *> reports;
    {
        std::lock_guard lock(m_faderLock);
        // Swapping empties the queue at once, so the lock is not held while labels are updated and
        // reporting threads wait only briefly.
        reports.swap(m_faderReports);
    }
    // unique() drops only neighbouring duplicates, hence the sort: A, B, A becomes A, B and each
    // label is set once.
    std::sort(reports.begin(), reports.end());
    reports.erase(std::unique(reports.begin(), reports.end()), reports.end());
    for (CSimpleNotifier *notifier : reports) {
        // Only a notifier of ours still alive; it holds the latest value.
        if (m_faderNotifiers.contains(notifier))
            showFaderValue(notifier->currentValue(), notifier);
    }
}

void CMeterPage::showFaderValue(int value, CSimpleNotifier *notifier)
{
    // The cast relies on attachLevelLabels, which hands a CLabelDisplay_orbix to Create as the
    // notifier's user data; a notifier with another kind of user data must not come here.
    auto *label = static_cast<CLabelDisplay_orbix *>(notifier->userData());
    IMemAPI *model = getMemAPI();
    if (!label || !model)
        return;
    QString text;
    model->valueText(0, kFaderTextTable, &text, 0, value, 0, 0, 0);
    label->setText(levelLabelText(text));
}

void CMeterPage::attachLevelLabels(IMemAPI *model, int first, int count, const char *fader, int elementBase)
{
    for (int i = first; i < first + count && i < meterCells.size(); ++i) {
        auto *label = meterCells.at(i)->findChild<CLabelDisplay_orbix *>();
        if (!label)
            continue;
        NSFormCommon::setFontFamily(label, kLevelFont, kLevelFontPoints);
        // Known before it reports its first value, at once.
        auto *notifier = new CSimpleNotifier_orbix(this);
        m_faderNotifiers.append(notifier);
        // The leading 1 is the mark Qt's SLOT() macro puts before a slot signature. The slot is
        // found by this text, so it must change together with the declaration of
        // handle_faderValueChange. If Create fails, the notifier is taken off the list before it
        // is deleted, so no dead pointer stays there.
        if (!CSimpleNotifier_orbix::Create(*model, this, element(i - elementBase) + QLatin1String(fader), 0,
                                           "1handle_faderValueChange(int,CSimpleNotifier*)", notifier, label)) {
            m_faderNotifiers.removeOne(notifier);
            delete notifier;
        }
    }
}

QWidget *meterLayout1::createCell(QWidget *group, QPoint *cursor, int number, int)
{
    cursor->setX(inputCellX(number));
    QWidget *cell = createLevelCell(group, cursor->x(), cursor->y(), true);
    emit inputCreated(cell);
    return cell;
}

QWidget *meterLayout2::createCell(QWidget *group, QPoint *cursor, int number, int)
{
    // A number without a cell leaves before the cursor is moved and emits nothing, so no entry for
    // it reaches a receiver.
    const int x = outputCellX(number);
    if (x < 0)
        return nullptr;
    cursor->setX(x);
    // Numbers from 40 on are the cues, which get no clip meter.
    QWidget *cell = createLevelCell(group, x, cursor->y(), number < 40);
    emit outputCreated(cell);
    return cell;
}

QWidget *meterLayout3::createCell(QWidget *group, QPoint *cursor, int number, int)
{
    cursor->setX(gainReductionCellX(number));
    QWidget *cell = createGainReductionCell(group, cursor->x(), cursor->y(), number);
    emit ingrCreated(cell);
    return cell;
}

QWidget *inStatLayout::createCell(QWidget *group, QPoint *cursor, int, int firstIndex)
{
    // firstIndex picks the row of 24 channels; the number is not used because the widgets stay
    // unnamed.
    QWidget *row = pairRow(group, *cursor, firstIndex, false, 0);
    emit instateCreated(row);
    return row;
}

QWidget *ingrStatLayout::createCell(QWidget *group, QPoint *cursor, int number, int firstIndex)
{
    QWidget *row = pairRow(group, *cursor, firstIndex, true, number);
    emit ingrstateCreated(row);
    return row;
}

QWidget *outStatLayout::createCell(QWidget *group, QPoint *cursor, int number, int firstIndex)
{
    const int k = number - 1;
    cursor->setX(heartX(k));
    auto *frame = new QFrame(group);
    frame->setGeometry(cursor->x(), cursor->y(), 8, 7);
    auto *heart = new StateDisplayWidget_orbix(frame);
    heart->move(0, 0);
    dress(heart, "brev_metr_bak_pairheart.png", QSize(8, 7),
          element(2 * k) + (firstIndex != 0 ? "kMatrixPair/kPair" : "kMixPair/kPair"));
    frame->show();
    emit outstateCreated(frame);
    return frame;
}

} // namespace NSMeterCommon
