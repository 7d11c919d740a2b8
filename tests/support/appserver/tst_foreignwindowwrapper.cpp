/*
 * Runs a wrapper widget through its ways of being hosted and checks where it ends up. An id of a
 * host window, or one that names no Qt widget, puts the wrapper inside an intermediate main window
 * placed on the screen, while the id of a Qt widget makes that widget the direct parent. A zero id
 * means unhosted. The tests pass ids through the constructor or mySetParent, then compare parent,
 * geometry and stored id. Fixtures are declared before wrappers, so that the wrapper detaches
 * while its host window still exists.
 */
#include <cforeignwindowwrapper_orbix.h>
#include <hostwindows.h>

#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace NS_Platform;

namespace {

// A host window record that is disposed of with the test.
struct HostWindowFixture
{
    explicit HostWindowFixture(const Rect &content) { CreateHostWindow(content, &window); }
    ~HostWindowFixture() { DisposeHostWindow(window); }
    std::uintptr_t id() const { return GetHostWindowId(window); }
    WindowRef window = nullptr;
};

// Detaches before deleting, as the property page does.
struct WrapperDeleter
{
    void operator()(CForeignWindowWrapper_orbix *wrapper) const
    {
        // This removes the intermediate window of a hosted wrapper, so the delete below meets a
        // widget without that parent.
        wrapper->mySetParent(0, nullptr, nullptr, false);
        delete wrapper;
    }
};
using WrapperPtr = std::unique_ptr<CForeignWindowWrapper_orbix, WrapperDeleter>;

} // namespace

class tst_ForeignWindowWrapper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placedOverHostWindow()
    {
        // Rect lists top, left, bottom, right, while QRect takes x, y, width, height. Top 40 and
        // left 30 therefore become the intermediate window's origin (30, 40) below.
        HostWindowFixture host(Rect{40, 30, 640, 830});
        const QPoint position(5, 7);
        const QSize size(400, 300);
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(host.id(), &position, &size));
        QCOMPARE(wrapper->hostWindowId(), host.id());
        QMainWindow *intermediate = wrapper->intermediateWindow();
        QVERIFY(intermediate);
        QVERIFY(intermediate->isWindow());
        // It is the host window on the desktop: framed, so that a person can resize it.
        QVERIFY(!(intermediate->windowFlags() & Qt::FramelessWindowHint));
        QCOMPARE(intermediate->geometry(), QRect(30, 40, 400, 300));
        QCOMPARE(wrapper->parentWidget(), intermediate);
        // The requested position is an offset inside the intermediate window and does not move
        // that window: (5, 7) stays with the wrapper, and both get the size 400 by 300.
        QCOMPARE(wrapper->geometry(), QRect(5, 7, 400, 300));
        QVERIFY(wrapper->isVisible());
        QVERIFY(wrapper->acceptDrops());
    }

    void sameIdChangesNothing()
    {
        HostWindowFixture host(Rect{0, 0, 100, 100});
        const QSize size(50, 60);
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(host.id(), nullptr, &size));
        QMainWindow *intermediate = wrapper->intermediateWindow();
        const QPoint elsewhere(20, 20);
        const QSize bigger(90, 90);
        // Repeating the current id returns without applying the other arguments: position (20, 20)
        // and size 90 by 90 are dropped, and the wrapper stays at (0, 0) with 50 by 60.
        wrapper->mySetParent(host.id(), &elsewhere, &bigger, true);
        QCOMPARE(wrapper->intermediateWindow(), intermediate);
        QCOMPARE(wrapper->geometry(), QRect(0, 0, 50, 60));
    }

    void nullPositionAndSizeCountAsZero()
    {
        HostWindowFixture host(Rect{10, 10, 100, 100});
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(host.id(), nullptr, nullptr));
        QCOMPARE(wrapper->pos(), QPoint(0, 0));
        // The content lines up with the host window's; the frame lies around it.
        QCOMPARE(wrapper->intermediateWindow()->geometry().topLeft(), QPoint(10, 10));
    }

    void movingToAnotherHostWindowKeepsTheWrapper()
    {
        HostWindowFixture first(Rect{0, 0, 100, 100});
        HostWindowFixture second(Rect{200, 300, 400, 500});
        const QSize size(80, 70);
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(first.id(), nullptr, &size));
        // Guarded pointers turn null once their object is deleted, which shows after the move that
        // the old intermediate window went and the wrapper, its former child, did not go with it.
        QPointer<QMainWindow> oldIntermediate = wrapper->intermediateWindow();
        QPointer<CForeignWindowWrapper_orbix> guard = wrapper.get();
        wrapper->mySetParent(second.id(), nullptr, &size, false);
        QVERIFY(guard);
        QVERIFY(!oldIntermediate);
        QCOMPARE(wrapper->hostWindowId(), second.id());
        // The second window has top 200 and left 300, hence the origin (300, 200).
        QCOMPARE(wrapper->intermediateWindow()->geometry(), QRect(300, 200, 80, 70));
        QCOMPARE(wrapper->parentWidget(), wrapper->intermediateWindow());
    }

    void detachLeavesWrapperUnhosted()
    {
        HostWindowFixture host(Rect{0, 0, 100, 100});
        const QSize size(80, 70);
        auto *wrapper = new CForeignWindowWrapper_orbix(host.id(), nullptr, &size);
        QPointer<QMainWindow> intermediate = wrapper->intermediateWindow();
        wrapper->mySetParent(0, nullptr, nullptr, false);
        // The intermediate window is gone as soon as the call returns, with no event processing in
        // between. The wrapper must have left it first, or it would have been deleted as a child.
        QVERIFY(!intermediate);
        QVERIFY(!wrapper->parentWidget());
        QVERIFY(wrapper->isHidden());
        QCOMPARE(wrapper->hostWindowId(), std::uintptr_t(0));
        delete wrapper;
    }

    void qtWidgetBecomesParent()
    {
        QWidget hostWidget;
        hostWidget.resize(300, 200);
        const std::uintptr_t id = hostWidget.winId();
        const QPoint position(9, 9);
        // A plain pointer is enough, because hostWidget becomes the parent and deletes the wrapper
        // when it goes out of scope.
        auto *wrapper = new CForeignWindowWrapper_orbix(id, &position, nullptr);
        QCOMPARE(wrapper->parentWidget(), &hostWidget);
        // Inside a Qt widget the position (9, 9) is not applied, and the stored id stays zero
        // because no host window is involved.
        QCOMPARE(wrapper->pos(), QPoint(0, 0));
        QCOMPARE(wrapper->hostWindowId(), std::uintptr_t(0));
        QVERIFY(!wrapper->intermediateWindow());
        // Detaching a wrapper that sits directly in a Qt widget leaves it there.
        wrapper->mySetParent(0, nullptr, nullptr, false);
        QCOMPARE(wrapper->parentWidget(), &hostWidget);
    }

    void fromHostWindowIntoQtWidgetLeavesNoEmptyWindow()
    {
        HostWindowFixture host(Rect{0, 0, 100, 100});
        QWidget hostWidget;
        const QSize size(40, 40);
        auto *wrapper = new CForeignWindowWrapper_orbix(host.id(), nullptr, &size);
        QPointer<QMainWindow> intermediate = wrapper->intermediateWindow();
        // Switching to a Qt parent has to delete the intermediate window as well, or an empty
        // frame would remain on the screen.
        wrapper->mySetParent(hostWidget.winId(), nullptr, nullptr, false);
        QCOMPARE(wrapper->parentWidget(), &hostWidget);
        QVERIFY(!intermediate);
    }

    void ownWindowOrUnknownIdIsForeign_data()
    {
        QTest::addColumn<bool>("ownWindow");
        QTest::newRow("the wrapper's own window") << true;
        QTest::newRow("an id that names nothing") << false;
    }

    void ownWindowOrUnknownIdIsForeign()
    {
        QFETCH(bool, ownWindow);
        const QSize size(30, 20);
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(0, nullptr, &size));
        QVERIFY(!wrapper->intermediateWindow());
        // The wrapper's own window id does belong to a Qt widget, but a widget cannot be its own
        // parent. It must take the same path as the unknown id and get an intermediate window.
        const std::uintptr_t id = ownWindow ? std::uintptr_t(wrapper->winId()) : std::uintptr_t(0x5eed);
        wrapper->mySetParent(id, nullptr, &size, false);
        QVERIFY(wrapper->intermediateWindow());
        // At the screen's corner, where the platform keeps the window's frame on the
        // screen: the frame takes the corner, the content the size.
        QCOMPARE(wrapper->intermediateWindow()->frameGeometry().topLeft(), QPoint(0, 0));
        QCOMPARE(wrapper->intermediateWindow()->geometry().size(), QSize(30, 20));
        QCOMPARE(wrapper->parentWidget(), wrapper->intermediateWindow());
    }

    void resizeKeepsPlaceOverHostWindow()
    {
        HostWindowFixture host(Rect{50, 60, 150, 160});
        const QSize size(100, 100);
        WrapperPtr hosted(new CForeignWindowWrapper_orbix(host.id(), nullptr, &size));
        // Resizing the wrapper resizes the intermediate window too, while its origin stays at left
        // 60, top 50.
        hosted->resize(QSize(640, 480));
        QCOMPARE(hosted->intermediateWindow()->geometry(), QRect(60, 50, 640, 480));
        QCOMPARE(hosted->size(), QSize(640, 480));

        WrapperPtr unhosted(new CForeignWindowWrapper_orbix(0, nullptr, nullptr));
        unhosted->resize(320, 240);
        QCOMPARE(unhosted->size(), QSize(320, 240));
        QVERIFY(!unhosted->intermediateWindow());
    }

    void hideAnnouncesItselfEveryTime()
    {
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(0, nullptr, nullptr));
        QSignalSpy spy(wrapper.get(), &CForeignWindowWrapper_orbix::aboutToHide);
        wrapper->hide();
        // The widget is already hidden here, yet the signal has to come again, giving a count of
        // 2. A signal tied to an actual change of visibility would be missed.
        wrapper->hide();
        QCOMPARE(spy.count(), 2);
        QVERIFY(wrapper->isHidden());
    }

    void keyPressesAreIgnored()
    {
        WrapperPtr wrapper(new CForeignWindowWrapper_orbix(0, nullptr, nullptr));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        // Starting from accepted makes the final check meaningful: the flag can turn false only
        // while the event is being handled.
        press.accept();
        QCoreApplication::sendEvent(wrapper.get(), &press);
        QVERIFY(!press.isAccepted());
    }

    void deletedWhileHostedLeavesNothing()
    {
        HostWindowFixture host(Rect{0, 0, 100, 100});
        auto *wrapper = new CForeignWindowWrapper_orbix(host.id(), nullptr, nullptr);
        QPointer<QMainWindow> intermediate = wrapper->intermediateWindow();
        // Deletes without detaching first, bypassing WrapperDeleter, so the destructor itself has
        // to get rid of the intermediate window.
        delete wrapper;
        // Runs pending deleteLater calls, so the test holds whether the window is deleted at once
        // or deferred.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!intermediate);
    }
};

QTEST_MAIN(tst_ForeignWindowWrapper)
#include "tst_foreignwindowwrapper.moc"
