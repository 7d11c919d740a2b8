// The layered strip window on a small strip of its own: the first size, folding and
// unfolding (one layer, all, the send composite's layers), the layer menu, masks from
// another thread and the binding of the strips.
#include <tlayerwindow.h>

#include <appserveruse.h>
#include <fakememapi.h>

#include <ccompositeaux_orbix.h>
#include <clayerdata_orbix.h>
#include <clayerhandler.h>

#include <QApplication>
#include <QFrame>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <thread>

namespace {

// A strip of 40 x 200: Top (0, 10), Mid (10, 20), an unlisted Bar (30, 5), a composite of
// three layers (35: header 5 and 10 each), Pan (70, 30) and an unlisted Base (100, 100).
// Listed layers: Top 0, Mid 1, the composite's 2-4, Pan 5.
class TestStrip : public QWidget
{
    Q_OBJECT

public:
    // The sections are children of an outline at (0, 0), so a section's y is also its y in the
    // strip. The heights 10 + 20 + 5 + 35 + 30 + 100 fill the fixed 200 exactly, without a gap;
    // the expected positions in the folding tests rest on that.
    TestStrip(QWidget *parent, const char *name)
        : QWidget(parent)
    {
        setObjectName(QString::fromLatin1(name));
        setFixedSize(40, 200);
        auto *outline = new QFrame(this);
        outline->setObjectName(QStringLiteral("outline"));
        outline->setGeometry(0, 0, 40, 200);
        top = frame(outline, "Top", 0, 10);
        mid = frame(outline, "Mid", 10, 20);
        bar = frame(outline, "Bar", 30, 5);
        composite = new CCompositeAux_orbix(outline, "Sends");
        composite->setGeometry(0, 35, 40, 35);
        composite->setSendCount(6);
        composite->setHeaderHeight(5);
        // Three layers of 10 under a header of 5 make the 35 given as the composite's height
        // above. These numbers have to change together.
        composite->setLayerList(QStringLiteral("10;10;10"));
        pan = frame(outline, "Pan", 70, 30);
        base = frame(outline, "Base", 100, 100);
        // The order of these calls numbers the layers in two ways. Every entry, listed or not,
        // takes a widget index: Bar is 2, the composite's entries 3-5, Pan 6. The mask bits skip
        // the unlisted entries, so Pan is bit 5 there. The composite is entered three times, once
        // for each of its layers.
        m_layers.appendUILayer(top, true);
        m_layers.appendUILayer(mid, true, "Middle");
        m_layers.appendUILayer(bar, false);
        m_layers.appendUILayer(composite, true, "S 1-2");
        m_layers.appendUILayer(composite, true, "S 3-4");
        m_layers.appendUILayer(composite, true, "S 5-6");
        m_layers.appendUILayer(pan, true);
        m_layers.appendUILayer(base, false);
    }

    // Points into this strip, so the pointer is good for as long as the strip lives.
    virtual CLayerData_orbix *layerData() { return &m_layers; }
    void setLayerNumber(int n) { number = n; }
    // Agrees to whatever is asked, so the strip itself never changes the outcome of a fold.
    bool adjustLayerVisibility(int, bool visible, unsigned) { return visible; }

    // The windows here number their strips from 5, so a strip left at 0 was never given its
    // number.
    int number = 0;
    QFrame *top, *mid, *bar, *pan, *base;
    CCompositeAux_orbix *composite;

private:
    static QFrame *frame(QWidget *parent, const char *name, int y, int height)
    {
        auto *f = new QFrame(parent);
        f->setObjectName(QString::fromLatin1(name));
        f->setGeometry(0, y, 40, height);
        return f;
    }

    // As a member it is destroyed before the QWidget base deletes the children, so it never
    // outlives the section widgets it was given.
    CLayerData_orbix m_layers;
};

using Window = TLayerWindow<TestStrip>;

std::unique_ptr<Window> newWindow(const char *name = nullptr)
{
    // Three strips numbered from 5, titled TEST. The tests rely on these values: the names end in
    // 5 to 7 and the width comes from three strips of 40.
    return std::make_unique<Window>(nullptr, name, Qt::WindowFlags(), 3, QStringLiteral("TEST"), 5);
}

// The y of every section of every strip, in the strip's order; -1 for a hidden one.
QList<int> sectionYs(const Window &window)
{
    // isHidden() tells whether the section itself was hidden. isVisible() would not do, as it is
    // false for every section while the window has not been shown, and most tests never show it.
    QList<int> ys;
    for (TestStrip *strip : window.stripGroup()->strips()) {
        for (QWidget *w : {static_cast<QWidget *>(strip->top), static_cast<QWidget *>(strip->mid),
                           static_cast<QWidget *>(strip->bar), static_cast<QWidget *>(strip->composite),
                           static_cast<QWidget *>(strip->pan), static_cast<QWidget *>(strip->base)})
            ys.append(w->isHidden() ? -1 : w->y());
    }
    return ys;
}

QList<int> times3(const QList<int> &ys)
{
    return ys + ys + ys;
}

// Keeps the calls in the order they arrive, so a test can check the order of the strips as well as
// their elements.
class BindRecorder : public TestLib::FakeMemAPI
{
public:
    HRESULT bindWidgetTree(QObject *root, int element) override
    {
        bound.append({root, element});
        return S_OK;
    }
    QList<QPair<QObject *, int>> bound;
};

} // namespace

class tst_LayerWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    // A failure here makes QTest skip all the test functions, so none of them runs without the
    // server.
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void newWindowShowsEveryLayerAtItsLargest();
    void showAllOnANewWindowLaysOutNothing();
    void folding_data();
    void folding();
    void foldingAFoldedLayerLaysOutAgain();
    void bitsAboveTheLastLayerStay();
    void layerNamesAndMenu();
    void maskFromAnotherThread();
    void maskForAWindowDeletedBeforeDelivery();
    void bindStrips();
};

void tst_LayerWindow::newWindowShowsEveryLayerAtItsLargest()
{
    const auto window = newWindow("Layers");
    QCOMPARE(window->windowTitle(), QStringLiteral("TEST"));
    QCOMPARE(window->layerWindowName(), QStringLiteral("Layers"));
    // Three strips of 40 plus 2 give 122, and the strip height of 200 plus 2 gives 202. The same 2
    // comes back in every window size below.
    QCOMPARE(window->size(), QSize(3 * 40 + 2, 202));
    QCOMPARE(window->maximumSize(), QSize(122, 202));
    QCOMPARE(window->stripCount(), 3);
    // All 32 bits start set, not just the six that stand for listed layers.
    QCOMPARE(window->layerMask(), 0xFFFFFFFFu);
    QVERIFY(window->layerHandler());
    QCOMPARE(window->layerHandler()->parent(), window.get());

    const QList<TestStrip *> strips = window->stripGroup()->strips();
    QCOMPARE(strips.size(), 3);
    QStringList names;
    QList<int> numbers;
    for (TestStrip *strip : strips) {
        names.append(strip->objectName());
        numbers.append(strip->number);
    }
    QCOMPARE(names, QStringList({"ChannelStrip5", "ChannelStrip6", "ChannelStrip7"}));
    QCOMPARE(numbers, QList<int>({5, 6, 7}));
    QCOMPARE(sectionYs(*window), times3({0, 10, 30, 35, 70, 100}));
    // Widget indices 0, 1, 3-6 are listed.
    for (int i = 0; i < 32; ++i)
        QCOMPARE(window->isLayerAvailable(i), i != 2 && i < 7);
}

void tst_LayerWindow::showAllOnANewWindowLaysOutNothing()
{
    const auto window = newWindow();
    // Mid moved to 99 serves as a mark: a layout would put it back at 10. Since every layer is
    // shown already, showAll() has to leave it where it is.
    window->stripGroup()->strips().first()->mid->move(0, 99);
    window->layerHandler()->showAll();
    QCOMPARE(window->stripGroup()->strips().first()->mid->y(), 99);
    QCOMPARE(window->size(), QSize(122, 202));
}

void tst_LayerWindow::folding_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<QList<int>>("ys");
    QTest::addColumn<int>("compositeHeight");
    QTest::addColumn<int>("stacked");

    // The unlisted Bar and Base cannot be folded: Bar moves to 0, and Base follows at 5, so 5 +
    // 100 gives 105. The composite is not hidden but shrinks to height 0, which is why it still
    // has a y.
    QTest::newRow("Hide All") << 0u << QList<int>{-1, -1, 0, 5, -1, 5} << 0 << 105;
    QTest::newRow("Mid folded") << 0xFFFFFFFDu << QList<int>{0, -1, 10, 15, 50, 80} << 35 << 180;
    // 0xFFFFFFF7 clears bit 3, the middle layer of the composite. Its height goes from 35 to 25,
    // so Pan and Base move up by 10 and the stack ends at 190.
    QTest::newRow("second send layer folded") << 0xFFFFFFF7u << QList<int>{0, 10, 30, 35, 60, 90} << 25 << 190;
    // 0xFFFFFFE3 clears bits 2 to 4. With its last layer gone the composite loses the header too:
    // height 0, not 5, so Pan starts at the composite's own y of 35.
    QTest::newRow("every send layer folded") << 0xFFFFFFE3u << QList<int>{0, 10, 30, 35, 35, 65} << 0 << 165;
    QTest::newRow("all unfolded again") << 0x7Fu << QList<int>{0, 10, 30, 35, 70, 100} << 35 << 200;
}

void tst_LayerWindow::folding()
{
    QFETCH(unsigned, mask);
    QFETCH(QList<int>, ys);
    QFETCH(int, compositeHeight);
    QFETCH(int, stacked);

    const auto window = newWindow();
    window->show();
    // A new window already has everything unfolded, so this row first folds all. Otherwise its
    // expected positions would hold even if unfolding did nothing.
    if (mask == 0x7Fu)
        window->applyLayerMask(0);
    window->applyLayerMask(mask);
    QCOMPARE(window->layerMask(), mask);
    QCOMPARE(sectionYs(*window), times3(ys));
    for (TestStrip *strip : window->stripGroup()->strips())
        QCOMPARE(strip->composite->height(), compositeHeight);
    QCOMPARE(window->stripGroup()->maximumHeight(), stacked);
    QCOMPARE(window->maximumHeight(), stacked + 2);
    QCOMPARE(window->size(), QSize(122, stacked + 2));
}

void tst_LayerWindow::foldingAFoldedLayerLaysOutAgain()
{
    const auto window = newWindow();
    window->setLayerFolded(1, true);
    QCOMPARE(window->layerMask(), 0xFFFFFFFDu);
    TestStrip *strip = window->stripGroup()->strips().at(1);
    QCOMPARE(strip->pan->y(), 50);
    // Again a mark: the second fold leaves the mask as it was, yet Pan must return to 50, its 70
    // less the 20 of Mid. So a repeated fold lays out, unlike showAll() on a new window.
    strip->pan->move(0, 3);
    window->setLayerFolded(1, true);
    QVERIFY(window->isLayerFolded(1));
    QCOMPARE(strip->pan->y(), 50);
    window->setLayerFolded(1, false);
    QVERIFY(!window->isLayerFolded(1));
    QCOMPARE(strip->pan->y(), 70);
    QCOMPARE(window->size(), QSize(122, 202));
    // The changer of the layer handler toggles.
    window->layerHandler()->changeLayer(5);
    QVERIFY(window->isLayerFolded(5));
    QVERIFY(strip->pan->isHidden());
}

void tst_LayerWindow::bitsAboveTheLastLayerStay()
{
    const auto window = newWindow();
    // Only bits 0 to 5 belong to listed layers. The upper half is kept in the mask but has no
    // effect on the strips: with 0xABCD0000 the window is as high as after Hide All, 105 + 2.
    window->applyLayerMask(0xABCD0000u | 0x7Fu);
    QCOMPARE(window->layerMask(), 0xABCD007Fu);
    QCOMPARE(sectionYs(*window), times3({0, 10, 30, 35, 70, 100}));
    window->applyLayerMask(0xABCD0000u);
    QCOMPARE(window->layerMask(), 0xABCD0000u);
    QCOMPARE(window->size(), QSize(122, 107));
}

void tst_LayerWindow::layerNamesAndMenu()
{
    const auto window = newWindow();
    QStringList names;
    int index = 0;
    // The index goes in by pointer, so the call may change it. The loop therefore adds one to
    // whatever came back and ends at the first null name.
    for (const char *name = window->layerName(&index); name; name = window->layerName(&index)) {
        names.append(QString::fromUtf8(name));
        ++index;
    }
    // Only listed layers are named: neither "Bar" nor "Base".
    QCOMPARE(names, QStringList({"Top", "Middle", "S 1-2", "S 3-4", "S 5-6", "Pan"}));
    index = 7;
    QCOMPARE(window->layerName(&index), nullptr);

    // Folds by mask bit, not by widget index: 3 is "S 3-4", whose entry is the only layer left
    // unchecked in the menu below. The three entries before the layers are never checked.
    window->setLayerFolded(3, true);
    QMenu menu;
    QVERIFY(window->layerHandler()->populateLayerMenu(&menu, window.get()));
    QStringList texts;
    QList<bool> checks;
    for (QAction *action : menu.actions()) {
        texts.append(action->text());
        checks.append(action->isChecked());
    }
    QCOMPARE(texts, QStringList({"Show All", "Hide All", "", "Top", "Middle", "S 1-2", "S 3-4", "S 5-6", "Pan"}));
    QCOMPARE(checks, QList<bool>({false, false, false, true, true, true, false, true, true}));

    // The context menu runs the handler's menu on the window; Hide All folds everything.
    window->show();
    // Has to be queued before the event is sent, because the menu runs inside sendEvent() and the
    // lambda can only reach it from the menu's own event loop. Entry 1 is Hide All, as the texts
    // above show. Closing the popup lets sendEvent() return.
    QTimer::singleShot(0, this, [] {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(popup);
        popup->actions().at(1)->trigger();
        popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), window->mapToGlobal(QPoint(5, 5)));
    // The event goes to the viewport, the widget that a real right click inside the scroll area
    // would hit.
    QApplication::sendEvent(window->viewport(), &event);
    QCOMPARE(window->layerMask(), 0u);
}

void tst_LayerWindow::maskFromAnotherThread()
{
    const auto window = newWindow();
    // The first mask would fold Top and the second folds Mid, so the end state shows which one
    // won. join() comes before any check, and no events are processed until QTRY_COMPARE runs the
    // event loop.
    std::thread worker([&window] {
        window->setLayerMask(0xFFFFFFFEu);
        window->setLayerMask(0xFFFFFFFDu);
    });
    worker.join();
    // Nothing of the window changes off the GUI thread; the latest mask arrives.
    QCOMPARE(window->layerMask(), 0xFFFFFFFFu);
    QTRY_COMPARE(window->layerMask(), 0xFFFFFFFDu);
    QCOMPARE(window->stripGroup()->strips().first()->mid->isHidden(), true);
    // On the GUI thread at once.
    window->setLayerMask(0u);
    QCOMPARE(window->layerMask(), 0u);
}

void tst_LayerWindow::maskForAWindowDeletedBeforeDelivery()
{
    auto window = newWindow();
    std::thread worker([&window] { window->setLayerMask(0u); });
    worker.join();
    // The mask is still waiting when the window goes. There is nothing left to compare afterwards;
    // the test passes if delivering the remaining events does not touch the deleted window.
    window.reset();
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are asked for by type, since the plain call above may leave them in the
    // queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_LayerWindow::bindStrips()
{
    const auto window = newWindow();
    BindRecorder model;
    // A null model has to be accepted and must leave no trace: the recorder below holds just the
    // three calls of the next line.
    window->bindStrips(nullptr, "TestStrip", 0, 2);
    // Each strip's element is the one before plus 2. 0xFFFE arrives as -2 because it is read as a
    // signed 16-bit number, and 0xFFFE + 2 wraps to 0.
    window->bindStrips(&model, "TestStrip", 0xFFFE, 2);
    const QList<TestStrip *> strips = window->stripGroup()->strips();
    // 16-bit arithmetic: 0xFFFE, then 0, then 2.
    QCOMPARE(model.bound, (QList<QPair<QObject *, int>>{{strips[0], -2}, {strips[1], 0}, {strips[2], 2}}));
    model.bound.clear();
    // The class name selects the strips to bind. With one that fits no strip the model is not
    // called at all, which is why the record was cleared first.
    window->bindStrips(&model, "NoSuchStrip", 0, 2);
    QVERIFY(model.bound.isEmpty());
}

QTEST_MAIN(tst_LayerWindow)
#include "tst_layerwindow.moc"
