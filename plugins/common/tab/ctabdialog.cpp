/*
 * Shows a row of tabs over a stack of pages and makes each page's window late, when the page is
 * first asked for. A tab change switches the stack, whose signal calls showPage(); that posts an
 * action to the event loop, and its callback calls showPage() again with the complemented index to
 * do the work at once. m_ownPageChange marks the stack changes made here, so that they start no
 * new round. Opening a page's window may run events that destroy this one, so the code after it
 * checks guarded pointers before touching a member.
 */
#include "ctabdialog.h"

#include "nsformcommon.h"

#include <cappserver_orbix.h>
#include <cthtabwidget_orbix.h>
#include <guiduuid.h>
#include <iclientservices.h>
#include <tmarshallevent_orbix.h>

#include <QCloseEvent>
#include <QGridLayout>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVariant>

namespace NSTabCommon {

namespace {
const QColor kWindowBackground(102, 102, 102);
const QColor kPageBackground(67, 68, 78);
// The page stack's top left corner inside the tab widget; it fills the rest of it.
constexpr int kStackLeft = 19;
constexpr int kStackTop = 42;
constexpr int kStackRightMargin = 12;
} // namespace

ShowPageAction::ShowPageAction(CTabDialog *window)
    : window(window)
{
    // As a child of the window the action is deleted with it, and pendingActions() finds it among
    // the children.
    setParent(window);
}

CTabDialog::CTabDialog(unsigned char pageCount, IClientServices *services, QWidget *parent, const char *name,
                       Qt::WindowFlags flags)
    : QWidget(parent, flags)
    , m_pages(pageCount)
    , m_services(services)
{
    NSFormCommon::setFontFamily(this, "Tarnhold Dot Font 1");
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("MeterWindowLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);
    NSFormCommon::setBackgroundColour(this, kWindowBackground);
    if (name) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(objectName());
    }

    m_tabWidget = new CTHTabWidget_orbix(this, "TabWidget");
    NSFormCommon::setBackgroundColour(m_tabWidget, kPageBackground);
    m_tabWidget->setActiveTextColour(Qt::white);
    m_tabWidget->setInactiveTextColour(Qt::black);
    m_tabWidget->setTitleString(QString());
    m_tabWidget->setTabWidth(116);
    m_tabWidget->setFrameShown(true);
    m_tabWidget->setBoldCurrentTab(true);
    m_tabWidget->setTabBGColour(kWindowBackground);

    m_pageStack = new QStackedWidget(m_tabWidget);
    m_pageStack->setObjectName(QStringLiteral("pageStack"));
    NSFormCommon::setColours(m_pageStack, Qt::white, kPageBackground);
    m_pageStack->setAutoFillBackground(true);
    m_pageStack->setLineWidth(0);
    // A starting size only: the first resize of the tab widget replaces it through
    // placePageStack().
    m_pageStack->setGeometry(kStackLeft, kStackTop, 710, 530);
    // Installed once both widgets exist, since the filter's work uses the tab widget and the
    // stack.
    m_tabWidget->installEventFilter(this);

    layout->addWidget(m_tabWidget, 0, 0);
    resize(QSize(711, 601).expandedTo(minimumSizeHint()));

    // The tabs drive the stack and the stack alone drives showPage(), so a click and a tab changed
    // by code take the same path.
    connect(m_tabWidget, &CTHTabWidget_orbix::tabChanged, m_pageStack, &QStackedWidget::setCurrentIndex);
    connect(m_pageStack, &QStackedWidget::currentChanged, this, [this](int page) {
        if (!m_ownPageChange)
            showPage(page);
    });
}

CTabDialog::~CTabDialog() = default;

void CTabDialog::addPage(const V_GUID_orbix &pageClass, const QString &title)
{
    const int page = m_pagesAdded;
    if (page >= pageCapacity())
        return;
    auto *placeholder = new QWidget(m_pageStack);
    placeholder->setObjectName(QStringLiteral("page%1").arg(page));
    {
        // The first page added becomes the stack's current one: no request for it.
        QScopedValueRollback own(m_ownPageChange, true);
        m_pageStack->insertWidget(page, placeholder);
    }
    QString titles = m_tabWidget->titleString();
    // Titles are kept as one string joined by semicolons: "A" followed by "B" gives "A;B", with no
    // semicolon before the first.
    if (!titles.isEmpty())
        titles += QLatin1Char(';');
    m_tabWidget->setTitleString(titles + title);
    // The vector has its full size from the constructor and only m_pagesAdded grows, so entries
    // never move in memory.
    m_pages[size_t(page)] = tabDialogInfo{pageClass, placeholder, false};
    m_pagesAdded = page + 1;
}

const tabDialogInfo *CTabDialog::pageInfo(int page) const
{
    return page >= 0 && page < m_pagesAdded ? &m_pages[size_t(page)] : nullptr;
}

HRESULT CTabDialog::saveCurrentTab(QVariant *data) const
{
    if (!data)
        return E_FAIL;
    *data = QVariant(m_tabWidget->tabId());
    return S_OK;
}

HRESULT CTabDialog::restoreCurrentTab(const QVariant *data)
{
    if (!data)
        return E_FAIL;
    bool ok = false;
    const int tab = data->toInt(&ok);
    // A damaged layout names no tab: nothing changes.
    if (!ok || tab < 0 || tab >= m_tabWidget->count())
        return E_INVALIDARG;
    // Only the tab is changed here; the page's window follows from the stack's signal, on a later
    // pass of the event loop.
    m_tabWidget->changeTab(tab);
    return S_OK;
}

void CTabDialog::setTabBackgroundColor(const QColor &colour)
{
    if (m_tabWidget)
        m_tabWidget->setInactiveTextColour(colour);
}

void CTabDialog::showPage(int ipage)
{
    // The complement rather than the minus sign, so that page 0 has a negative form too: ~0 is -1,
    // and -3 stands for page 2.
    if (ipage < 0) {
        showPageNow(~ipage);
        return;
    }
    auto *action = new ShowPageAction(this);
    if (!CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(action, &CTabDialog::showPageCallback, ipage),
                                             action))
        delete action; // no GUI thread to reach now
}

void CTabDialog::showPageCallback(QObject *target, int page)
{
    auto *action = dynamic_cast<ShowPageAction *>(target);
    if (!action)
        return;
    // The action can be deleted while it is being served, by the window's destructor or by
    // closeEvent(), so it is watched from before the call.
    const QPointer<ShowPageAction> guard(action);
    if (page >= 0 && action->window)
        action->window->showPage(~page);
    // Making the page may have taken the window, and the action with it.
    if (guard)
        guard->deleteLater();
}

void CTabDialog::showPageNow(int page)
{
    if (page < 0 || page >= m_pagesAdded)
        return;
    // False means this window is gone, so no member may be read after it. A page that got no
    // window still returns true, and its tab is selected all the same.
    if (!m_pages[size_t(page)].created && !embedPageWindow(page))
        return;
    // changeTab() can come back through the stack's currentChanged signal; the flag keeps that
    // from posting another request.
    QScopedValueRollback own(m_ownPageChange, true);
    m_tabWidget->changeTab(page);
}

bool CTabDialog::embedPageWindow(int page)
{
    if (!m_services)
        return true;
    const QUuid classId = uuidFromGuid(m_pages[size_t(page)].pageClass);
    const QPointer<CTabDialog> self(this);
    QWidget *window = nullptr;
    const HRESULT opened = m_services->openEditorWindow(&classId, 1, &window, nullptr, false);
    // Opening the page's window may have run events that closed this one.
    if (!self)
        return false;
    if (FAILED(opened) || !window)
        return true;
    // Taken after the check above, because the entry belongs to this window and would have gone
    // with it.
    tabDialogInfo &info = m_pages[size_t(page)];
    m_services->reparentEditorWindow(window, info.placeholder, QPoint(0, 0), true);
    auto *layout = new QGridLayout(info.placeholder);
    layout->setContentsMargins(0, 0, 0, 0);
    NSFormCommon::setBackgroundColour(window, kPageBackground);
    layout->addWidget(window, 0, 0);
    window->show();
    // Set only once the window is embedded; after a failed opening it stays false, and the next
    // visit tries again.
    info.created = true;
    return true;
}

void CTabDialog::placePageStack()
{
    const QSize area = m_tabWidget->size();
    // Never negative: a tab widget of 400 x 30 gives a width of 400 - 19 - 12 = 369, and a height
    // of 30 - 42 = -12 that becomes 0.
    m_pageStack->setGeometry(kStackLeft, kStackTop, std::max(0, area.width() - kStackLeft - kStackRightMargin),
                             std::max(0, area.height() - kStackTop));
}

bool CTabDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tabWidget && event->type() == QEvent::Resize)
        placePageStack();
    // The resize is not consumed, so the tab widget still handles it itself.
    return QWidget::eventFilter(watched, event);
}

void CTabDialog::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The constructor sets the font family before it makes the layout, so a font change can arrive
    // while there is no tab widget to measure; the missing layout tells.
    if (event->type() != QEvent::FontChange || !layout())
        return;
    const QMargins margins = layout()->contentsMargins();
    // The window only grows, never shrinks, and keeps its width when its maximum is below what the
    // tabs want.
    const int wanted = m_tabWidget->sizeHint().width() + margins.left() + margins.right();
    if (width() < wanted && maximumWidth() >= wanted)
        resize(wanted, height());
}

void CTabDialog::closeEvent(QCloseEvent *event)
{
    // The base class goes first, as it may refuse the close; the requests are dropped only when
    // the event stays accepted.
    QWidget::closeEvent(event);
    // A closed window makes no page windows: requests still queued go, undelivered.
    if (event->isAccepted())
        qDeleteAll(pendingActions());
}

QList<ShowPageAction *> CTabDialog::pendingActions() const
{
    // The actions have no meta object of their own: findChildren would take every child.
    QList<ShowPageAction *> actions;
    // Collected into a list of their own, because deleting an action while walking children()
    // would change the list being walked.
    for (QObject *child : children()) {
        if (auto *action = dynamic_cast<ShowPageAction *>(child))
            actions.append(action);
    }
    return actions;
}

} // namespace NSTabCommon
