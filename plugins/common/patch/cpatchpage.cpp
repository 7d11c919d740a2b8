/*
 * Carries the behaviour the patch pages share, from building the editor to answering clicks in the
 * grid. A derived form calls buildPatchEditor first, since connectGrid and makeSlotDisplay work on
 * the editor it makes. The grid's signals then come straight to the slots here, which colour the
 * current row's labels, keep the cursor in view and ask before a patch changes. Reports from the
 * console go through hops instead, which run the matching show, repaint or relabel method. What
 * differs between pages, such as question texts, masks and the model, comes from virtual methods.
 */
#include "cpatchpage.h"

#include "cpatcheditor.h"
#include "patchconfirm.h"
#include "patchgrid.h"
#include "patchrowheader.h"

#include "nsformcommon.h"

#include <cgrid_orbix.h>
#include <conoffbutton_orbix.h>
#include <iclientservices.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QStringList>

namespace {
const QColor kRowForeground(167, 207, 211);
const QColor kRowBackground(31, 32, 42);
const QColor kHighlightForeground(51, 102, 214);
const QColor kHighlightBackground(204, 204, 204);
} // namespace

// The formClass pointer is kept, not copied, so the text has to outlive the page; a string literal
// does.
CPatchPage::CPatchPage(QWidget *parent, const char *formClass)
    : QWidget(parent)
    , m_formClass(formClass)
    , m_gridHop(this, &CPatchPage::repaintGrid)
    , m_effectHop(this, &CPatchPage::showEffectMasks)
    , m_cascadeHop(this, &CPatchPage::showCascadeState)
    , m_pairModeHop(this, &CPatchPage::relabelRows)
{ }

// The cells belong to the row header's frame.
CPatchPage::~CPatchPage() = default;

// Null until buildPatchEditor has run, which is why the slots check it before use.
CGrid_orbix *CPatchPage::grid() const
{
    return m_patchEditor ? m_patchEditor->grid() : nullptr;
}

void CPatchPage::buildPatchEditor(QFrame *patchSite, CPatchRowHeader *rowHeader, const char *address, int rows,
                                  int columns, const char *cornerImage, const char *columnHeaderImage,
                                  const char *rowHeaderImage)
{
    auto *siteLayout = new QGridLayout(patchSite);
    siteLayout->setContentsMargins(0, 0, 0, 0);
    // Connected before the editor is made: its constructor has the row header create its group,
    // and cells announced then would otherwise be missed.
    connect(rowHeader, &NS_Utilities::CGridLayout_orbix::widgetCreated, this, &CPatchPage::onRowHeaderCreate);
    // The editor is named after the page, so the page's object name has to be set before this. The
    // local array keeps the characters alive during the constructor call.
    const QByteArray name = objectName().toLatin1();
    // Columns 13 wide, 1 apart and 3 after every fourth: the pitch of the column headers.
    m_patchEditor = new CPatchEditor(patchSite, name.constData(), QString::fromLatin1(address), rows, columns,
                                     QString::fromLatin1(cornerImage), QString::fromLatin1(columnHeaderImage),
                                     QString::fromLatin1(rowHeaderImage), QStringLiteral("brev_ptch_bal_blue.png"),
                                     QStringLiteral("2224"), QStringLiteral("1113"), rowHeader, nullptr, 0);
}

QFrame *CPatchPage::pictureGroup(QWidget *parent, const char *name, const QSize &size, const char *picture)
{
    auto *group = new QFrame(parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    group->setFixedSize(size);
    group->setFrameShape(QFrame::NoFrame);
    group->setFrameShadow(QFrame::Raised);
    if (picture)
        NSFormCommon::setBackgroundPicture(group, picture);
    return group;
}

COnOffButton_orbix *CPatchPage::setupButton(QWidget *parent, const char *name, int x, const char *picture)
{
    auto *button = new COnOffButton_orbix(parent, name);
    button->setGeometry(x, 8, 52, 15);
    // A click on the button leaves the keyboard focus where it is, for example in the grid.
    button->setFocusPolicy(Qt::NoFocus);
    button->setLatching(false);
    button->setOnStateTrigger(kOnOffTriggerNone);
    button->setnSubImages(3);
    button->setCombinedImage(NS_Utilities::loadPixmap(QString::fromLatin1(picture)));
    return button;
}

QFrame *CPatchPage::newPatchSite(QWidget *parent)
{
    auto *site = new QFrame(parent);
    site->setObjectName(QStringLiteral("patchSite"));
    site->setFrameShape(QFrame::NoFrame);
    site->setFrameShadow(QFrame::Plain);
    site->setLineWidth(0);
    return site;
}

void CPatchPage::makeSlotDisplay(const char *image, const QPoint &position)
{
    m_slotDisplay = NSPatchGrid::createSlotDisplay(m_patchEditor, QString::fromLatin1(image), 3, position, QString());
}

// Meant to run once, after buildPatchEditor: a second call would connect the slots twice, and one
// click would then reach confirmPatch two times.
void CPatchPage::connectGrid()
{
    CGrid_orbix *patchGrid = grid();
    if (!patchGrid)
        return;
    patchGrid->installEventFilter(this);
    connect(patchGrid, &CGrid_orbix::cursorMoved, this, &CPatchPage::cursorMoved);
    connect(patchGrid, &CGrid_orbix::kbCursorMoved, this, &CPatchPage::kbCursorMoved);
    connect(patchGrid, qOverload<CGrid *, int, int, int>(&CGrid_orbix::aboutToChangeValue), this,
            &CPatchPage::confirmPatch);
    setFocusProxy(patchGrid);
}

void CPatchPage::onRowHeaderCreate(QWidget *cell)
{
    // Cells are kept in the order they are created; the index in this list serves as the row
    // number in cursorMoved and relabelRows.
    if (cell)
        m_rowCells.append(cell);
}

QColor CPatchPage::rowForeground(int) const
{
    return kRowForeground;
}

void CPatchPage::cursorMoved(int, int row)
{
    // Moves within one row, where only the column changes, need no recolouring.
    if (row == m_currentRow)
        return;
    // The old row gets its colour from rowForeground, so a page that overrides it has its own
    // colour back. Going from row 4 to row -1 restores row 4 and leaves no row current.
    if (m_currentRow >= 0 && m_currentRow < m_rowCells.size())
        NSPatchGrid::colourRowLabels(m_rowCells[m_currentRow], rowForeground(m_currentRow), kRowBackground, true);
    // A row outside the cells only takes the highlight away.
    m_currentRow = -1;
    if (row >= 0 && row < m_rowCells.size()) {
        NSPatchGrid::colourRowLabels(m_rowCells[row], kHighlightForeground, kHighlightBackground, true);
        m_currentRow = row;
    }
}

void CPatchPage::kbCursorMoved(int column, int row)
{
    CGrid_orbix *patchGrid = grid();
    if (!patchGrid || !m_patchEditor->scrollView())
        return;
    const QRect cell = patchGrid->index2PixelRect(QPoint(column, row));
    // The margins count from the cell's centre: a cell 13 wide asks for 26 pixels on either side,
    // so its neighbours come into view too.
    m_patchEditor->scrollView()->ensureVisible(cell.center().x(), cell.center().y(), 2 * cell.width(),
                                               2 * cell.height());
}

// Runs while the grid is about to change a value and hands the answer back through the grid's
// cancel flag, as a signal has no result. When no question is asked, the flag is left as it
// stands.
void CPatchPage::confirmPatch(CGrid *patchGrid, int row, int column, int value)
{
    using NSOutputPatchPairs::PatchQuestionMode;
    if (!patchGrid)
        return;
    const PatchQuestionMode mode = NSOutputPatchPairs::patchQuestionMode(pageModel());
    if (mode == PatchQuestionMode::Never)
        return;
    // Fetched before the OnReplace test, because only the page can tell whether the destination
    // already has a patch.
    const PatchQuestion question = patchQuestion(patchGrid, row, column, value);
    if (mode == PatchQuestionMode::OnReplace && !question.replaces)
        return;
    // The question runs a loop of its own: the page or its grid may be closed meanwhile.
    const QPointer<CPatchPage> self(this);
    const QPointer<CGrid_orbix> guardedGrid(patchGrid);
    const bool yes = NSOutputPatchPairs::askPatchChange(parentWidget(), question.destination, question.oldSource,
                                                        question.newSource);
    if (!self || !guardedGrid)
        return;
    guardedGrid->setChangeOperationCancelled(!yes);
    // The question took the focus; the grid gets it back so that the keyboard works on as before.
    guardedGrid->setFocus();
}

void CPatchPage::updateGrid(int)
{
    m_gridHop.request();
}

void CPatchPage::repaintGrid()
{
    if (CGrid_orbix *patchGrid = grid())
        patchGrid->update();
}

void CPatchPage::slotUpdateEffectNums(int count)
{
    // Stored before the request: the other way round, the hop could run with the old count and
    // leave the new one unshown. If 2, 3 and 5 arrive in one burst, 5 is shown.
    m_effectCount.store(count, std::memory_order_relaxed);
    m_effectHop.request();
}

void CPatchPage::showEffectMasks()
{
    const int count = m_effectCount.load(std::memory_order_relaxed);
    CGrid_orbix *patchGrid = grid();
    const std::array<const char *, 9> *masks = effectMasks();
    // The count starts at -1, so nothing is masked before the first report. The table has nine
    // entries, which makes 0 to 8 the valid counts.
    if (!patchGrid || !masks || count < 0 || count >= int(masks->size()))
        return;
    patchGrid->clearMaskedRects(false);
    // One setting: the grid takes a new one in place of the old.
    QStringList rects{QString::fromLatin1((*masks)[size_t(count)]), fixedMasks()};
    // Empty entries go, so the joined text has no stray separator. If neither the table nor the
    // page gives a mask, the grid just stays cleared.
    rects.removeAll(QString());
    if (!rects.isEmpty())
        patchGrid->setMaskedRects(rects.join(QLatin1Char(';')));
    patchGrid->update();
}

void CPatchPage::slotCascadeConnectionChanged(int)
{
    // The reported value is not passed on: showCascadeState works from the model when the hop
    // runs.
    m_cascadeHop.request();
}

void CPatchPage::showCascadeState()
{
    NSPatchGrid::showCascadeState(pageModel(), m_slotDisplay, cascadeSide());
}

void CPatchPage::onVerticalPairModeChange(int mode)
{
    // Unlike the other hops, this one carries the value itself to relabelRows.
    m_pairModeHop.report(mode);
}

void CPatchPage::relabelRows(int pairMode)
{
    // Only mode 1 labels the rows as pairs; any other value gives single labels.
    const bool pairFlag = pairMode == 1;
    for (int i = 0; i < m_rowCells.size(); ++i)
        NSPatchGrid::relabelRowCell(pageModel(), m_rowCells[i], i, pairFlag);
}

void CPatchPage::handFocusTo(QWidget *target)
{
    if (!target || target->hasFocus())
        return;
    // Taking the focus from a name editor would end its edit half way.
    auto *editing = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    // An editor that is read-only or has no changed text may lose the focus; only a started edit
    // holds it.
    if (editing && !editing->isReadOnly() && editing->isModified())
        return;
    target->setFocus();
}

// Lets the focus follow the mouse: entering the grid gives it the focus, leaving it gives the
// focus to the active editor window. These events are never swallowed, so the grid still handles
// them itself.
bool CPatchPage::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    CGrid_orbix *patchGrid = grid();
    if (!patchGrid || watched != patchGrid || (type != QEvent::Enter && type != QEvent::Leave))
        return QWidget::eventFilter(watched, event);
    IClientServices *services = pageServices();
    // Without a focus widget the application has no keyboard focus to hand over, and the mouse
    // passing by must not claim it.
    if (!qApp || !QApplication::focusWidget() || !services)
        return false;
    QWidget *active = nullptr;
    if (FAILED(services->getActiveEditorWindow(&active)) || !active)
        return false;
    // Only while this page is the one the active window shows.
    QWidget *page = nullptr;
    for (QWidget *child : active->findChildren<QWidget *>()) {
        // The first descendant of the form's class counts as the shown page. If that is another
        // page, or there is none, the focus stays where it is.
        if (child->inherits(m_formClass)) {
            page = child;
            break;
        }
    }
    if (page != this)
        return false;
    handFocusTo(type == QEvent::Enter ? static_cast<QWidget *>(patchGrid) : active);
    return false;
}
