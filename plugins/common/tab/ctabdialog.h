#pragma once

#include <cmarshallreceiver_orbix.h>
#include <guid.h>
#include <hresult.h>

#include <QPointer>
#include <QWidget>

#include <vector>

class CTHTabWidget_orbix;
class IClientServices;
class QColor;
class QStackedWidget;
class QVariant;

namespace NSTabCommon {

class CTabDialog;

// One page of a tab window: the editor window of another plug-in, named by its class id,
// embedded in a placeholder of the page stack the first time the page is shown.
struct tabDialogInfo
{
    V_GUID_orbix pageClass; // textual byte order
    QWidget *placeholder = nullptr;
    bool created = false;
};

// One deferred page request. The posted call goes to the action itself, a child of the
// window it asks: a window that goes first takes the action and its call with it, so
// nothing of the plug-in runs for a window that is gone.
class ShowPageAction final : public CMarshallReceiver_orbix
{
public:
    explicit ShowPageAction(CTabDialog *window);

    QPointer<CTabDialog> window;
};

// A row of tabs over a stack of pages, each page the window of another plug-in. A page's
// window is made the first time its page is shown, through the editor's services; a page
// whose plug-in is missing stays an empty placeholder and is asked for again at its next
// visit. Every request to show a page, from the plug-in, a tab click or a restored
// layout, reaches showPage(), which does the work on a later pass of the event loop.
class CTabDialog : public QWidget
{
    Q_OBJECT

public:
    CTabDialog(unsigned char pageCount, IClientServices *services, QWidget *parent = nullptr,
               const char *name = nullptr, Qt::WindowFlags flags = {});
    ~CTabDialog() override;

    // Appends a page; one beyond the page count given to the constructor is refused.
    void addPage(const V_GUID_orbix &pageClass, const QString &title);

    // The current tab's index, as an int.
    HRESULT saveCurrentTab(QVariant *data) const;
    // Selects the tab the data names; a value that is no tab index is ignored.
    HRESULT restoreCurrentTab(const QVariant *data);
    // The title colour of the tabs that are not current.
    void setTabBackgroundColor(const QColor &colour);

    int pageCount() const { return m_pagesAdded; }
    int pageCapacity() const { return int(m_pages.size()); }
    // Null outside the pages added.
    const tabDialogInfo *pageInfo(int page) const;
    CTHTabWidget_orbix *tabWidget() const { return m_tabWidget; }
    QStackedWidget *pageStack() const { return m_pageStack; }
    // Requests posted and not yet done with.
    int pendingPageRequests() const { return int(pendingActions().size()); }

public slots:
    // page >= 0: shows that page once the current event has been handled. A negative
    // value, the complement of a page index, shows the page at once: its window is made
    // when it has none yet, and its tab is selected.
    void showPage(int ipage);

protected:
    void closeEvent(QCloseEvent *event) override;
    // A larger font widens the tabs: the window grows so that every tab stays in sight.
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void showPageCallback(QObject *target, int page);
    void showPageNow(int page);
    // Makes the page's window and embeds it; false when this window went meanwhile.
    bool embedPageWindow(int page);
    void placePageStack();
    QList<ShowPageAction *> pendingActions() const;

    std::vector<tabDialogInfo> m_pages;
    int m_pagesAdded = 0;
    QStackedWidget *m_pageStack = nullptr;
    CTHTabWidget_orbix *m_tabWidget = nullptr;
    IClientServices *m_services = nullptr;
    // While set, a page change of the stack is the window's own doing and asks for no
    // further request: otherwise two queued requests for different pages would re-queue
    // each other for ever.
    bool m_ownPageChange = false;
};

} // namespace NSTabCommon
