// The window layout with the entries fixture: what is written and in which order, the
// round trips through memory (deactivation) and through the session document into a
// fresh component, requests from another thread, and layouts that are corrupt or cut.
#include <appserveruses.h>
#include <editorsession.h>
#include <fixtureids.h>
#include <fixtureplugins.h>
#include <fixturewindowtesting.h>

#include <compimpinitialise.h>
#include <consolememapi.h>
#include <cuserinterfaceserver.h>
#include <taddondescriptor.h>
#include <taddonlist.h>

#include <appserver.h>
#include <ieditorextensions_orbix.h>
#include <scalarvariantstream.h>

#include <QDataStream>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>

#include <climits>
#include <cstring>
#include <thread>

namespace {

using TestLib::frameOf;
using TestLib::pageOf;

QUuid entriesClassId()
{
    return TestLib::quuidOf(kFixtureEntriesClassId);
}

QString keyOf(int entryIndex)
{
    return CUserInterfaceServer::makeWindowKey(entriesClassId(), entryIndex);
}

void setPage(QWidget *window, int page)
{
    const QVariant data(page);
    if (auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(window))
        extensions->restorePrivateData(&data);
}

// One layout record as the layout writes it.
struct Record
{
    QVariant key = {};
    QVariant rect = {};
    QVariant data = {};
    QVariant state = QVariant(0u);
};

QByteArray layoutOf(const QList<Record> &records, bool endMarker = true)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    for (const Record &record : records)
        stream << record.key << record.rect << record.data << record.state;
    if (endMarker)
        stream << QVariant() << QVariant() << QVariant() << QVariant();
    return bytes;
}

// The keys of a written layout, in order; "end" after the end marker.
QStringList keysIn(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    QStringList keys;
    while (true) {
        QVariant values[4];
        for (QVariant &value : values) {
            if (!NS_Utilities::readScalarVariant(stream, &value))
                return keys << QStringLiteral("corrupt");
        }
        if (values[0].isNull())
            return keys << QStringLiteral("end");
        keys << values[0].toString();
    }
}

class LayoutSession : public TestLib::EditorSession
{
public:
    LayoutSession()
        : TestLib::EditorSession(TestLib::kFixtureEntriesFolder)
    {
        learnClassIds();
        descriptor = component->plugInList()->at(0);
        // No reopening has run yet: the first Show's would open the open-with-all entries.
        component->setReopenPending(false);
    }

    QWidget *open(int index, const QRect *geometry = nullptr)
    {
        QWidget *out = nullptr;
        server->openAddOnEntries(true, index, descriptor, &out, geometry, 0);
        return out;
    }
    QByteArray layout()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        server->saveWindowLayout(stream);
        return bytes;
    }
    HRESULT load(const QByteArray &bytes)
    {
        QDataStream stream(bytes);
        return server->loadWindowLayout(stream);
    }
    QWidget *window(int entryIndex) const { return server->registeredWindow(keyOf(entryIndex)); }
    QRect placeOf(int entryIndex) const
    {
        QWidget *w = window(entryIndex);
        return w && frameOf(w) ? QRect(frameOf(w)->pos(), w->size()) : QRect();
    }

    TAddOnDescriptor *descriptor = nullptr;
};

} // namespace

class tst_WindowLayout : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void emptyWorkspaceWritesFourInvalidValues();
    void stackingOrder();
    void dialogsHiddenAndEmbeddedWindowsAreNotWritten();
    void deactivationKeepsGeometryAndPrivateData();
    void flatRectangleReopensHundredHigh();
    void placesBeyondTheWorkspaceComeBackOntoIt_data();
    void placesBeyondTheWorkspaceComeBackOntoIt();
    void readingTwiceKeepsTheSecondLayout();
    void firstReopeningOpensTheOpenWithAllEntries();
    void requestFromAnotherThreadDuringAReopening();
    void writingOffTheGuiThreadGivesTheKeptLayout();
    void sessionDocumentCarriesTheLayout();
    void sessionSavedWhileDeactivatedCarriesTheKeptWindows();
    void sessionLoadedWhileShownOpensItsWindows();
    void sessionLoadedWhileDeactivatedOpensAtTheNextShow();
    void earlierSessionDocumentLoads();
    void sessionWithCorruptLayoutKeepsItsSettings();
    void recordsOfWindowsThatCouldNotOpenAreKept();
    void corruptLayouts_data();
    void corruptLayouts();

private:
    std::unique_ptr<LayoutSession> m_session;
};

void tst_WindowLayout::cleanup()
{
    if (m_session) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_session->model->busyBracket().depth, 0);
        QCOMPARE(m_session->model->busyBracket().imbalance, 0);
    }
    m_session.reset();
    QTRY_COMPARE(TestLib::appServerUses(), 0);
}

void tst_WindowLayout::emptyWorkspaceWritesFourInvalidValues()
{
    m_session = std::make_unique<LayoutSession>();
    // Type "invalid" and the null mark, four times, nothing else.
    QCOMPARE(m_session->layout().toHex(), QByteArray("0000000001").repeated(4));
}

void tst_WindowLayout::stackingOrder()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QWidget *a = s.open(3);
    QWidget *b = s.open(12);
    QVERIFY(a && b);
    // a comes to the top: b is written first.
    s.workspace->setActiveSubWindow(frameOf(a));
    QCOMPARE(keysIn(s.layout()), (QStringList{keyOf(12), keyOf(3), "end"}));
    s.workspace->setActiveSubWindow(frameOf(b));
    QCOMPARE(keysIn(s.layout()), (QStringList{keyOf(3), keyOf(12), "end"}));
}

void tst_WindowLayout::dialogsHiddenAndEmbeddedWindowsAreNotWritten()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QVERIFY(s.open(3));
    QWidget *kept = s.open(7);
    s.server->closeWindow(kept);
    QVERIFY(kept->isHidden());
    QWidget *host = s.open(12);
    QWidget *embedded = s.open(11);
    s.server->reparentEditorWindow(embedded, host, QPoint(0, 0), true);
    QWidget *dialog = nullptr;
    s.server->openAddOnEntries(true, 5, s.descriptor, &dialog, nullptr, 0);
    QVERIFY(dialog);
    QCOMPARE(keysIn(s.layout()), (QStringList{keyOf(3), keyOf(12), "end"}));
    delete dialog;
}

// The page's removal and the next Show: the same windows, places, sizes and pages, also
// for a window whose id is not its entry's index, and for one of an index above 0x3FFF.
void tst_WindowLayout::deactivationKeepsGeometryAndPrivateData()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    const QRect first(30, 20, 320, 200), second(200, 90, 280, 160), third(5, 300, 250, 120);
    QWidget *own = s.open(13, &first); // window id 14
    QWidget *paged = s.open(3, &second);
    // An index above 0x3FFF shares the window of its low bits, which keeps its first entry.
    QCOMPARE(s.open(0x4003, &third), paged);
    QVERIFY(own && paged);
    setPage(paged, 5);
    const QRect ownPlace = QRect(frameOf(own)->pos(), own->size());
    const QRect pagedPlace = QRect(frameOf(paged)->pos(), paged->size());

    QCOMPARE(s.server->saveLayoutToMemory(), S_OK);
    s.server->doCloseAllWindows();
    s.server->setUserInterface(nullptr, nullptr);
    QTRY_VERIFY(s.workspace->subWindowList().isEmpty());

    s.server->setUserInterface(nullptr, s.workspace);
    QCOMPARE(s.server->restoreLayoutFromMemory(), S_OK);
    QWidget *ownAgain = s.server->registeredWindow(CUserInterfaceServer::makeWindowKey(entriesClassId(), 14));
    QVERIFY(ownAgain);
    QCOMPARE(QRect(frameOf(ownAgain)->pos(), ownAgain->size()), ownPlace);
    QWidget *pagedAgain = s.window(3);
    QVERIFY(pagedAgain);
    QCOMPARE(QRect(frameOf(pagedAgain)->pos(), pagedAgain->size()), pagedPlace);
    QCOMPARE(pageOf(pagedAgain), 5);
    QCOMPARE(s.workspace->subWindowList().size(), 2);
    QVERIFY(s.server->savedRecords().isEmpty());
}

void tst_WindowLayout::flatRectangleReopensHundredHigh()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QCOMPARE(s.load(layoutOf({{keyOf(3), QRect(10, 20, 300, 1)}, {keyOf(12), QRect(40, 50, 260, 140)}})), S_OK);
    QCOMPARE(s.server->reopenEditorWindows(false), S_OK);
    QCOMPARE(s.placeOf(3), QRect(10, 20, 300, 100));
    QCOMPARE(s.window(12)->size(), QSize(260, 140));
}

void tst_WindowLayout::placesBeyondTheWorkspaceComeBackOntoIt_data()
{
    // Places kept from a larger workspace than this one of 900 x 700.
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QSize>("size");
    QTest::newRow("beyond the right and bottom") << QRect(1500, 1100, 300, 200) << QSize(300, 200);
    QTest::newRow("over the right edge") << QRect(800, 20, 300, 200) << QSize(300, 200);
    QTest::newRow("above and left of it") << QRect(-500, -300, 300, 200) << QSize(300, 200);
    QTest::newRow("larger than it") << QRect(100, 50, 1200, 1000) << QSize();
}

void tst_WindowLayout::placesBeyondTheWorkspaceComeBackOntoIt()
{
    QFETCH(QRect, saved);
    QFETCH(QSize, size);
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QCOMPARE(s.load(layoutOf({{keyOf(3), saved}})), S_OK);
    QCOMPARE(s.server->reopenEditorWindows(false), S_OK);
    QWidget *window = s.window(3);
    QVERIFY(window && frameOf(window));
    const QRect room = frameOf(window)->parentWidget()->rect();
    QVERIFY2(room.contains(frameOf(window)->geometry()),
             qPrintable(QStringLiteral("%1, %2 %3 x %4")
                            .arg(frameOf(window)->x())
                            .arg(frameOf(window)->y())
                            .arg(frameOf(window)->width())
                            .arg(frameOf(window)->height())));
    if (size.isValid())
        QCOMPARE(window->size(), size);
}

void tst_WindowLayout::readingTwiceKeepsTheSecondLayout()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QCOMPARE(s.load(layoutOf({{keyOf(3), QRect(10, 20, 300, 200)}})), S_OK);
    QCOMPARE(s.load(layoutOf({{keyOf(12), QRect(10, 20, 300, 200)}})), S_OK);
    QCOMPARE(s.server->savedRecords().size(), 4);
    s.server->reopenEditorWindows(true);
    QVERIFY(!s.window(3));
    QVERIFY(s.window(12));
}

void tst_WindowLayout::firstReopeningOpensTheOpenWithAllEntries()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    s.component->setReopenPending(true);
    s.server->restoreLayoutFromMemory();
    QVERIFY(s.server->registeredWindow(CUserInterfaceServer::makeWindowKey(entriesClassId(), 6)));
    QVERIFY(!s.component->reopenPending());
    // A later Show with nothing saved opens nothing.
    s.server->closeEditorWindow(nullptr);
    s.server->restoreLayoutFromMemory();
    QVERIFY(s.workspace->subWindowList().isEmpty());
}

// A session loaded on another thread while a reopening runs: its windows open once the
// running reopening is over.
void tst_WindowLayout::requestFromAnotherThreadDuringAReopening()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    const QByteArray layout = layoutOf({{keyOf(3), QRect(10, 20, 300, 200)}});
    CUserInterfaceServer *server = s.server;
    bool ran = false;
    // Runs inside the reopening below, when it lets queued work run.
    auto *hop = new TMarshallEvent_orbix(server, [](QObject *target) {
        auto *running = static_cast<CUserInterfaceServer *>(target);
        QVERIFY(running->reopening());
        const QByteArray bytes = qApp->property("layoutFromThread").toByteArray();
        std::thread session([running, bytes] {
            QDataStream stream(bytes);
            running->loadWindowLayout(stream);
            running->reopenEditorWindows(false);
        });
        session.join();
        qApp->setProperty("layoutThreadRan", true);
    });
    qApp->setProperty("layoutFromThread", layout);
    qApp->setProperty("layoutThreadRan", false);
    QVERIFY(CAppServer_orbix::postMarshallEvent(hop));
    // Nothing saved, asked for: the open-with-all entries open, and events run meanwhile.
    s.server->reopenEditorWindows(false);
    ran = qApp->property("layoutThreadRan").toBool();
    QVERIFY(ran);
    QTRY_VERIFY(s.window(3));
    QCOMPARE(s.placeOf(3), QRect(10, 20, 300, 200));
    QVERIFY(!s.server->reopening());
}

// A session saved on the host's thread while the page is down: the windows are read on
// the GUI thread only, so the layout kept for them is written.
void tst_WindowLayout::writingOffTheGuiThreadGivesTheKeptLayout()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QVERIFY(s.open(3));
    const auto writtenOnAThread = [&] {
        QByteArray bytes;
        std::thread host([&] {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            s.server->saveWindowLayout(stream);
        });
        host.join();
        return keysIn(bytes);
    };
    QCOMPARE(writtenOnAThread(), QStringList{"end"});
    s.server->saveLayoutToMemory();
    s.server->closeEditorWindow(nullptr);
    QCOMPARE(writtenOnAThread(), (QStringList{keyOf(3), "end"}));
}

void tst_WindowLayout::sessionDocumentCarriesTheLayout()
{
    QByteArray document;
    QRect firstPlace, secondPlace;
    {
        LayoutSession s;
        const QRect first(30, 20, 320, 200), second(200, 90, 280, 160);
        QVERIFY(s.open(3, &first));
        QWidget *paged = s.open(13, &second);
        setPage(paged, 2);
        firstPlace = s.placeOf(3);
        secondPlace = QRect(frameOf(paged)->pos(), paged->size());
        QDataStream out(&document, QIODevice::WriteOnly);
        QCOMPARE(s.model->writeDocument(out), S_OK);
    }
    QTRY_COMPARE(TestLib::appServerUses(), 0);

    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QDataStream in(document);
    QCOMPARE(s.model->readDocument(in), S_OK);
    QCOMPARE(s.server->savedRecords().size(), 8);
    // As the session command does after opening a session.
    QCOMPARE(s.server->reopenEditorWindows(true), S_OK);
    QCOMPARE(s.placeOf(3), firstPlace);
    QWidget *paged = s.server->registeredWindow(CUserInterfaceServer::makeWindowKey(entriesClassId(), 14));
    QVERIFY(paged);
    QCOMPARE(QRect(frameOf(paged)->pos(), paged->size()), secondPlace);
    QCOMPARE(pageOf(paged), 2);
}

// The page is down when the host saves (on the GUI thread): the session carries the
// windows that were open, and a fresh start opens them at its first Show.
void tst_WindowLayout::sessionSavedWhileDeactivatedCarriesTheKeptWindows()
{
    QByteArray document;
    QRect place;
    {
        LayoutSession s;
        const QRect geometry(30, 20, 320, 200);
        QVERIFY(s.open(3, &geometry));
        place = s.placeOf(3);
        s.server->saveLayoutToMemory();
        s.server->doCloseAllWindows();
        s.server->setUserInterface(nullptr, nullptr);
        QCOMPARE(keysIn(s.layout()), (QStringList{keyOf(3), "end"}));
        QDataStream out(&document, QIODevice::WriteOnly);
        QCOMPARE(s.model->writeDocument(out), S_OK);
    }
    QTRY_COMPARE(TestLib::appServerUses(), 0);

    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    s.server->setUserInterface(nullptr, nullptr);
    QDataStream in(document);
    QCOMPARE(s.model->readDocument(in), S_OK);
    s.server->setUserInterface(nullptr, s.workspace);
    s.server->restoreLayoutFromMemory();
    QCOMPARE(s.placeOf(3), place);
}

// A session the host loads while the page is shown: its windows open beside the open
// ones, and they stay over the next deactivation.
void tst_WindowLayout::sessionLoadedWhileShownOpensItsWindows()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QVERIFY(s.open(3));
    QCOMPARE(s.load(layoutOf({{keyOf(12), QRect(40, 50, 260, 140)}})), S_OK);
    QTRY_VERIFY(s.window(12));
    QCOMPARE(s.placeOf(12), QRect(40, 50, 260, 140));
    QVERIFY(s.window(3));

    s.server->saveLayoutToMemory();
    s.server->doCloseAllWindows();
    s.server->setUserInterface(nullptr, nullptr);
    QTRY_VERIFY(s.workspace->subWindowList().isEmpty());
    s.server->setUserInterface(nullptr, s.workspace);
    s.server->restoreLayoutFromMemory();
    QVERIFY(s.window(3));
    QCOMPARE(s.placeOf(12), QRect(40, 50, 260, 140));
}

// Loaded while the page is down, the session's windows replace the kept ones.
void tst_WindowLayout::sessionLoadedWhileDeactivatedOpensAtTheNextShow()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QVERIFY(s.open(3));
    s.server->saveLayoutToMemory();
    s.server->doCloseAllWindows();
    s.server->setUserInterface(nullptr, nullptr);
    QCOMPARE(s.load(layoutOf({{keyOf(12), QRect(40, 50, 260, 140)}})), S_OK);
    QCOMPARE(keysIn(s.layout()), (QStringList{keyOf(12), "end"}));
    QTRY_VERIFY(s.workspace->subWindowList().isEmpty());
    s.server->setUserInterface(nullptr, s.workspace);
    s.server->restoreLayoutFromMemory();
    QCOMPARE(s.placeOf(12), QRect(40, 50, 260, 140));
    QVERIFY(!s.window(3));
}

void tst_WindowLayout::earlierSessionDocumentLoads()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QVERIFY(s.open(3));
    QCOMPARE(s.load(layoutOf({{keyOf(12), QRect(10, 20, 300, 200)}})), S_OK);
    // A document of the first version: no values, no names, and no layout after them.
    QByteArray firstVersion;
    {
        QDataStream out(&firstVersion, QIODevice::WriteOnly);
        out << quint32(0x4F524258) << quint16(1) << quint32(0) << quint32(0);
    }
    QDataStream in(firstVersion);
    QCOMPARE(s.model->readDocument(in), S_OK);
    // No layout came with it: what was saved before stays.
    QCOMPARE(s.server->savedRecords().size(), 4);
}

void tst_WindowLayout::sessionWithCorruptLayoutKeepsItsSettings()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QVERIFY(s.open(3));
    QByteArray document;
    {
        QDataStream out(&document, QIODevice::WriteOnly);
        QCOMPARE(s.model->writeDocument(out), S_OK);
    }
    // The layout's key of the one window turns into a type no layout writes.
    const qsizetype keyAt = document.indexOf(QByteArray("\x00\x00\x00\x0a\x00", 5));
    QVERIFY(keyAt > 0);
    document[keyAt + 3] = 0x1c;
    const QList<QVariant> before = s.server->savedRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("window layout not read"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("session document read without its window layout"));
    QDataStream in(document);
    QCOMPARE(s.model->readDocument(in), S_FALSE);
    QCOMPARE(s.server->savedRecords(), before);
}

// A window whose plug-in did not load this time (or whose entry is gone) opens nothing,
// and its record goes back into the layout as it was read: once the plug-in loads again,
// the window comes back. A deactivation and a second reading neither lose nor double it.
void tst_WindowLayout::recordsOfWindowsThatCouldNotOpenAreKept()
{
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    const QString missing
        = CUserInterfaceServer::makeWindowKey(QUuid(QStringLiteral("{5a1d0c3e-7b2f-4e11-9c44-0d6e8f2a1b37}")), 4);
    const Record absent{missing, QRect(30, 40, 500, 300), QVariant(2), QVariant(2u)};
    const Record gone{keyOf(99), QRect(5, 6, 200, 100), QVariant(), QVariant(0u)};
    const Record opened{keyOf(12), QRect(40, 50, 260, 140)};
    QCOMPARE(s.load(layoutOf({absent, opened, gone})), S_OK);
    QTRY_VERIFY(s.window(12));
    QTRY_VERIFY(s.server->savedRecords().isEmpty());

    // After the open window, each as it was read.
    const QByteArray kept = layoutOf({absent, gone});
    const QStringList keys{keyOf(12), missing, keyOf(99), "end"};
    QCOMPARE(keysIn(s.layout()), keys);
    QVERIFY(s.layout().endsWith(kept));

    s.server->saveLayoutToMemory();
    s.server->doCloseAllWindows();
    s.server->setUserInterface(nullptr, nullptr);
    QCOMPARE(keysIn(s.layout()), keys);
    QTRY_VERIFY(s.workspace->subWindowList().isEmpty());
    s.server->setUserInterface(nullptr, s.workspace);
    s.server->restoreLayoutFromMemory();
    QTRY_VERIFY(s.window(12));
    QCOMPARE(keysIn(s.layout()), keys);
    QVERIFY(s.layout().endsWith(kept));

    // Another session's layout replaces them.
    QCOMPARE(s.load(layoutOf({})), S_OK);
    QCOMPARE(keysIn(s.layout()), (QStringList{keyOf(12), "end"}));
}

void tst_WindowLayout::corruptLayouts_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray good = layoutOf({{keyOf(3), QRect(10, 20, 300, 200)}, {keyOf(12), QRect(40, 50, 260, 140)}});
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in a record") << good.left(good.size() / 2);
    QTest::newRow("cut in the end marker") << good.left(good.size() - 2);
    QTest::newRow("no end marker") << layoutOf({{keyOf(3), QRect(10, 20, 300, 200)}}, false);
    QTest::newRow("key of another type") << layoutOf({{QVariant(3), QRect(10, 20, 300, 200)}});
    QTest::newRow("key without class id") << layoutOf({{QStringLiteral("3"), QRect(10, 20, 300, 200)}});
    QTest::newRow("key without number") << layoutOf(
        {{QStringLiteral("x;") + entriesClassId().toString(), QRect(10, 20, 300, 200)}});
    QTest::newRow("key of index 0") << layoutOf({{keyOf(0), QRect(10, 20, 300, 200)}});
    QTest::newRow("key of the null class id")
        << layoutOf({{CUserInterfaceServer::makeWindowKey(QUuid(), 3), QRect(10, 20, 300, 200)}});
    QTest::newRow("place of another type") << layoutOf({{keyOf(3), QSize(300, 200)}});
    QTest::newRow("place beyond any screen")
        << layoutOf({{keyOf(3), QRect(QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX))}});
    QTest::newRow("negative size") << layoutOf({{keyOf(3), QRect(QPoint(100, 100), QPoint(10, 10))}});
    QTest::newRow("state of another type") << layoutOf({{keyOf(3), QRect(10, 20, 300, 200), QVariant(), QVariant(1)}});
    QTest::newRow("private data of a container") << good.left(good.indexOf(QByteArray("\x00\x00\x00\x00\x01", 5)))
            + QByteArray("\x00\x00\x00\x09\x00\x7f\xff\xff\xff", 9);
    QByteArray longKey;
    {
        QDataStream stream(&longKey, QIODevice::WriteOnly);
        stream << quint32(QMetaType::QString) << qint8(0) << quint32(0x7FFFFFFE);
    }
    QTest::newRow("key longer than the stream") << longKey;
    QByteArray unknownType = good;
    unknownType[3] = char(0x7f);
    QTest::newRow("unknown type") << unknownType;
}

// Nothing opens, nothing saved before is lost, and the layout is refused.
void tst_WindowLayout::corruptLayouts()
{
    QFETCH(QByteArray, bytes);
    m_session = std::make_unique<LayoutSession>();
    LayoutSession &s = *m_session;
    QCOMPARE(s.load(layoutOf({{keyOf(3), QRect(1, 2, 250, 150)}})), S_OK);
    const QList<QVariant> before = s.server->savedRecords();
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("window layout not read"));
    QCOMPARE(s.load(bytes), E_FAIL);
    QCOMPARE(s.server->savedRecords(), before);
    QVERIFY(s.workspace->subWindowList().isEmpty());
    s.server->reopenEditorWindows(true);
    QCOMPARE(s.workspace->subWindowList().size(), 1);
    QCOMPARE(s.placeOf(3), QRect(1, 2, 250, 150));
}

QTEST_MAIN(tst_WindowLayout)
#include "tst_windowlayout.moc"
