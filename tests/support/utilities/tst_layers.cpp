// Layered strip windows as the stereo input and effect return windows build them: the
// layer menu, folding and unfolding, and the default layer set kept in the settings.
#include <clayerdata_orbix.h>
#include <clayerhandler.h>
#include <layerbase_orbix.h>
#include <orbixsettings.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Describes one row of a strip. Listed rows can be folded from the menu and take the mask bits in
// order, as layOut counts them; unlisted rows take no bit and stay visible whatever the mask says.
struct LayerRow
{
    const char *name; // null: the widget's object name
    bool listed;
};

// Row numbers and mask bits differ here: A is row 0 and bit 0, B is row 1 and has no bit, C is row
// 2 but bit 1. Folding C therefore turns 0xFFFFFFFF into 0xFFFFFFFD.
const QList<LayerRow> kABC{{"A", true}, {"B", false}, {"C", true}};

// One channel strip: a column of coloured layer widgets.
class Strip : public QFrame
{
public:
    // Creates the labels as children of the strip and hands them to layers_ in row order, so up to
    // the limit of 32 rows a row's place in the list is also its index for layers_.widget().
    Strip(QWidget *parent, int number, const QList<LayerRow> &layers)
        : QFrame(parent)
    {
        setObjectName(QStringLiteral("ChannelStrip%1").arg(number));
        int hue = 0;
        for (const LayerRow &row : layers) {
            auto *label = new QLabel(this);
            label->setObjectName(QStringLiteral("widget_%1").arg(hue));
            label->setText(row.name ? QString::fromUtf8(row.name) : label->objectName());
            label->setAlignment(Qt::AlignCenter);
            // Without this a label would not paint its Window colour, and picture() compares a
            // grabbed pixel with exactly that colour.
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            // Steps of 40 degrees tell neighbouring rows apart: row 3 gets hue 120, and row 9
            // wraps round to 0. Unlisted rows are paler, with saturation 40 instead of 140.
            palette.setColor(QPalette::Window, QColor::fromHsv(hue * 40 % 360, row.listed ? 140 : 40, 200));
            label->setPalette(palette);
            label->setGeometry(0, 20 * hue, 64, 20);
            // A null name is passed on as null, which leaves the fallback to the object name to
            // the layer data; layerData() checks that fallback.
            layers_.appendUILayer(label, row.listed, row.name);
            ++hue;
        }
        // The counter has ended at the number of rows, so three rows give a height of 60.
        resize(64, 20 * hue);
    }
    CLayerData_orbix layers_;
};

// A window of strips side by side whose layers stack by the layer mask; folded layers
// take no room.
class StripWindow : public QWidget, public layerBase_orbix
{
public:
    // The name serves as the object name and also goes to the base class; the settings tests
    // expect a window named "Inputs" to keep its default under that group. The strips must exist
    // before layOut() runs, and that first pass already counts in layouts.
    StripWindow(const QList<LayerRow> &layers, int strips = 2, const QString &name = QString())
        : layerBase_orbix(name)
    {
        setObjectName(name);
        for (int i = 0; i < strips; ++i)
            m_strips.append(new Strip(this, i + 1, layers));
        // As a child of the window the handler is deleted along with it, which
        // windowClosedWhileMenuRuns() relies on.
        m_handler = new CLayerHandler(this);
        layOut();
    }

    const char *layerName(int *index) const override
    {
        // The strips are built from the same rows, so the first one can answer for the whole
        // window.
        return m_strips.isEmpty() ? nullptr : m_strips.first()->layers_.layerName(index);
    }
    // A layer outside 0 to 31 counts as folded. The range test has to come first, because shifting
    // a 32-bit value by 32 or more, or by a negative amount, is undefined.
    bool isLayerFolded(int k) const override { return k < 0 || k > 31 || !(m_mask & (1u << k)); }
    bool isLayerAvailable(int layer) const override
    {
        return !m_strips.isEmpty() && layer >= 0 && layer < 32 && (listedMask() & (1u << layer));
    }
    // Changes one bit and lays the strips out again even if the bit already had that value, unlike
    // applyLayerMask(). Indexes outside the mask are ignored.
    void setLayerFolded(int k, bool folded) override
    {
        if (k < 0 || k > 31)
            return;
        // A set bit means shown. Folding layer 1 of a full mask gives 0xFFFFFFFF & ~0x2 =
        // 0xFFFFFFFD.
        m_mask = folded ? m_mask & ~(1u << k) : m_mask | (1u << k);
        layOut();
    }
    int stripCount() const override { return int(m_strips.size()); }
    void applyLayerMask(unsigned int mask) override
    {
        // An unchanged mask must not cause a layout pass: the "all shown" and "all folded" rows of
        // wholeMask() expect layouts to stay as it was.
        if (mask == m_mask)
            return;
        m_mask = mask;
        layOut();
    }
    unsigned int layerMask() const override { return m_mask; }
    CLayerHandler *layerHandler() const override { return m_handler; }

    Strip *strip(int i) const { return m_strips.at(i); }
    // Counts the passes of layOut(), the constructor's included, so tests compare it with a value
    // taken earlier and not with zero.
    int layouts = 0;

protected:
    // The menu runs in a loop of its own, so this returns after the menu has closed, and a sender
    // of the event can check the mask straight away.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        setFocus();
        m_handler->executeLayerMenu(this, event->globalPos());
    }

private:
    // Needs at least one strip; isLayerAvailable() rules out an empty list before it calls this.
    unsigned int listedMask() const { return m_strips.first()->layers_.listedMask(); }
    // Restacks the strips from the mask with two counters: i walks the rows, k the listed rows,
    // which own the mask bits. With rows A, B, C and mask 0xFFFFFFFD, A lands at 0, unlisted B at
    // 20, and C, being bit 1, is hidden, so the strip ends up 40 high.
    void layOut()
    {
        ++layouts;
        int height = 0;
        for (int s = 0; s < m_strips.size(); ++s) {
            const CLayerData_orbix &layers = m_strips.at(s)->layers_;
            int y = 0;
            int k = 0;
            for (int i = 0; i < layers.count(); ++i) {
                // The listed mask goes by row number, unlike m_mask, which goes by place among the
                // listed rows.
                const bool listed = layers.listedMask() & (1u << i);
                QWidget *w = layers.widget(i);
                // The listed test comes first, so an unlisted row stays visible without the mask
                // being asked.
                if (!listed || (m_mask & (1u << k))) {
                    w->move(0, y);
                    w->show();
                    y += w->height();
                } else {
                    w->hide();
                }
                // Moves on for hidden rows too, as a folded layer keeps its bit; unlisted rows
                // leave the count alone.
                k += listed ? 1 : 0;
            }
            // Strips are 64 wide and start 66 apart, which leaves a gap of 2: the second begins at
            // 66, the third at 132.
            m_strips.at(s)->setGeometry(66 * s, 0, 64, y);
            // The last strip's height stands for the window, since equal rows and one common mask
            // give the strips equal heights.
            height = y;
        }
        resize(66 * int(m_strips.size()), height);
    }

    QList<Strip *> m_strips;
    CLayerHandler *m_handler = nullptr;
    // A new window starts with its layers shown.
    unsigned int m_mask = 0xFFFFFFFFu;
};

// A copy of what a test compares about a menu entry. For layer entries parameter holds the place
// among the listed layers, which is also the mask bit; for the other entries it stays an invalid
// QVariant.
struct MenuItem
{
    QString text;
    bool enabled;
    bool checked;
    QVariant parameter;
    bool operator==(const MenuItem &) const = default;
};

// Takes down the entries in menu order. Separators are written as "--" so that a missing or
// misplaced one shows up in the comparison.
QList<MenuItem> itemsOf(const QMenu &menu)
{
    QList<MenuItem> items;
    for (QAction *action : menu.actions())
        items.append({action->isSeparator() ? QStringLiteral("--") : action->text(), action->isEnabled(),
                      action->isChecked(), action->data()});
    return items;
}

// Matches the text as the menu shows it, so a layer named HA_Gain has to be looked up as
// "HA-Gain". Returns null if nothing matches; of equal texts the first wins.
QAction *itemNamed(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Answers the next popup menu once it runs: act gets it, then it is closed if still open.
// Gives up after a few seconds, so that a menu that never ran leaves no poll behind.
void whenMenuRuns(std::function<void(QMenu *)> act)
{
    // Has no parent and so must delete itself, which the callback does both on finding a menu and
    // on giving up.
    auto *poll = new QTimer;
    poll->setInterval(5);
    // The callback is a const closure, so the count sits behind a pointer that it may change.
    auto polls = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, act, polls] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        // The count rises just while no menu is up. At 5 ms a turn, the 1000th miss comes after
        // about five seconds and falls through to the clean-up.
        if (!menu && ++*polls < 1000)
            return;
        // Stopped before act runs: act may process events, and another timeout would then answer
        // the same menu twice. The deletion is deferred because the timer is still emitting its
        // signal.
        poll->stop();
        poll->deleteLater();
        if (!menu)
            return;
        // act may delete the menu, for instance by deleting the window that owns it, so the plain
        // pointer must not be used after the call.
        QPointer<QMenu> guard = menu;
        act(menu);
        if (guard && guard->isVisible())
            guard->close();
    });
    poll->start();
}

// Clicks the middle of the entry with a real mouse event, which triggers the action and closes the
// menu as a user's click would. The menu must be visible. A failed QVERIFY leaves this helper, not
// the test that called it.
void clickItem(QMenu *menu, const QString &text)
{
    QAction *item = itemNamed(*menu, text);
    QVERIFY(item);
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
}

} // namespace

// Lets the expected entries travel through the data table as a QList<MenuItem> column.
Q_DECLARE_METATYPE(MenuItem)

class tst_Layers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layerData();
    void menuItems_data();
    void menuItems();
    void menuWithoutListedLayers();
    void itemTogglesItsLayer();
    void wholeMask_data();
    void wholeMask();
    void contextMenuRunsAndIsDeleted();
    void windowClosedWhileMenuRuns();
    void eventFilter();
    void findsTheWindow();
    void defaultFromHandWrittenFile_data();
    void defaultFromHandWrittenFile();
    void defaultWrittenAsSignedNumber();
    void picture();
};

// Covers what the layer data accepts and how it is searched. A null widget takes no row, a null
// name falls back to the object name, and the same widget may be added repeatedly.
void tst_Layers::layerData()
{
    QWidget strip;
    auto *eq = new QWidget(&strip);
    eq->setObjectName(QStringLiteral("eqFrame"));
    CLayerData_orbix layers;
    layers.appendUILayer(nullptr, true, "ghost");
    layers.appendUILayer(eq, false, nullptr);
    layers.appendUILayer(eq, true, "EQ");
    QCOMPARE(layers.names(), (QStringList{"eqFrame", "EQ"}));
    // The refused "ghost" left no gap, so eqFrame is row 0 and EQ row 1, which is the single bit
    // set.
    QCOMPARE(layers.listedMask(), 0b10u);
    // The warnings must be announced before the calls that cause them. Two rows are taken already,
    // so names 2 to 31 fill the strip and 32 to 39 give eight refusals.
    for (int i = 32; i < 40; ++i)
        QTest::ignoreMessage(
            QtWarningMsg,
            qPrintable(
                QStringLiteral("CLayerData_orbix: layer \"%1\" refused, a strip holds at most 32 layers").arg(i)));
    for (int i = 2; i < 40; ++i)
        layers.appendUILayer(eq, true, QByteArray::number(i).constData());
    QCOMPARE(layers.count(), 32);
    // With 32 rows every bit is set but bit 0, which belongs to the unlisted eqFrame.
    QCOMPARE(layers.listedMask(), 0xFFFFFFFEu);
    QCOMPARE(layers.names().last(), QStringLiteral("31"));

    // The search starts at the given row and goes on to the next listed one, storing where it
    // ended: from unlisted row 0 it reaches EQ and leaves 1 in index.
    int index = 0;
    QCOMPARE(QByteArray(layers.layerName(&index)), QByteArray("EQ"));
    QCOMPARE(index, 1);
    index = 31;
    QCOMPARE(QByteArray(layers.layerName(&index)), QByteArray("31"));
    index = 32;
    QVERIFY(!layers.layerName(&index));
    index = -1;
    QVERIFY(!layers.layerName(&index));
    QVERIFY(!layers.layerName(nullptr));
    // The layer data has to notice a widget deleted elsewhere and answer null for it.
    delete eq;
    QVERIFY(!layers.widget(0));
}

void tst_Layers::menuItems_data()
{
    QTest::addColumn<unsigned int>("mask");
    QTest::addColumn<QList<MenuItem>>("items");
    const MenuItem show{"Show All", true, false, {}};
    const MenuItem hide{"Hide All", true, false, {}};
    const MenuItem separator{"--", true, false, {}};
    QTest::newRow("all shown")
        << 0xFFFFFFFFu
        << QList<MenuItem>{show, hide, separator, {"A", true, true, 0}, {"C", true, true, 1}, {"MIX-1", true, true, 2}};
    // 0xFFFFFFFD lacks bit 1, which is C, the second listed layer. The entry loses its check mark
    // but stays enabled so that the layer can be brought back.
    QTest::newRow("C folded") << 0xFFFFFFFDu << QList<MenuItem>{show,
                                                                hide,
                                                                separator,
                                                                {"A", true, true, 0},
                                                                {"C", true, false, 1},
                                                                {"MIX-1", true, true, 2}};
    QTest::newRow("all folded") << 0u << QList<MenuItem>{show,
                                                         hide,
                                                         separator,
                                                         {"A", true, false, 0},
                                                         {"C", true, false, 1},
                                                         {"MIX-1", true, false, 2}};
}

void tst_Layers::menuItems()
{
    QFETCH(unsigned int, mask);
    QFETCH(QList<MenuItem>, items);
    // MIX_1 is row 4 but third among the listed layers, so its entry carries 2. Its underscore
    // appears as a hyphen in the menu.
    StripWindow window({{"A", true}, {"B", false}, {"C", true}, {"D", false}, {"MIX_1", true}});
    window.applyLayerMask(mask);
    QMenu menu;
    // An entry from before must be gone after filling; otherwise a reused menu would grow.
    menu.addAction(QStringLiteral("left over"));
    QVERIFY(window.layerHandler()->populateLayerMenu(&menu, &window));
    QCOMPARE(itemsOf(menu), items);
    // Filled again, it holds the same.
    QVERIFY(window.layerHandler()->populateLayerMenu(&menu, &window));
    QCOMPARE(itemsOf(menu), items);
}

// With nothing to list, filling reports false but still leaves the two disabled commands and the
// separator. Without a window the menu is left empty.
void tst_Layers::menuWithoutListedLayers()
{
    StripWindow window({{"Source", false}, {"Number", false}});
    CLayerHandler *handler = window.layerHandler();
    QMenu menu;
    QVERIFY(!handler->populateLayerMenu(&menu, &window));
    const QList<MenuItem> expected{
        {"Show All", false, false, {}}, {"Hide All", false, false, {}}, {"--", true, false, {}}};
    QCOMPARE(itemsOf(menu), expected);
    QVERIFY(!handler->populateLayerMenu(&menu, nullptr));
    QVERIFY(menu.actions().isEmpty());
    QVERIFY(!handler->populateLayerMenu(nullptr, &window));

    window.show();
    // Must return without opening a menu. No whenMenuRuns() is armed here, so an opened menu would
    // wait for someone to close it.
    QVERIFY(!handler->executeLayerMenu(&window, QPoint(5, 5)));
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(window.findChildren<QMenu *>().isEmpty());
}

// Triggers the actions directly, without running the menu, and follows the mask: C clears bit 1, C
// again restores it, and A then clears bit 0.
void tst_Layers::itemTogglesItsLayer()
{
    StripWindow window(kABC);
    QMenu menu;
    window.layerHandler()->populateLayerMenu(&menu, &window);
    const int layoutsBefore = window.layouts;
    itemNamed(menu, QStringLiteral("C"))->trigger();
    QCOMPARE(window.layerMask(), 0xFFFFFFFDu);
    QVERIFY(window.layouts > layoutsBefore);
    for (int s = 0; s < window.stripCount(); ++s) {
        // C is widget 2 by row number, although its mask bit is 1.
        QVERIFY(window.strip(s)->layers_.widget(2)->isHidden());
        QVERIFY(!window.strip(s)->layers_.widget(1)->isHidden()); // B is not listed
    }
    itemNamed(menu, QStringLiteral("C"))->trigger();
    QCOMPARE(window.layerMask(), 0xFFFFFFFFu);
    itemNamed(menu, QStringLiteral("A"))->trigger();
    QCOMPARE(window.layerMask(), 0xFFFFFFFEu);

    // Beyond the mask's 32 bits nothing changes.
    const int layouts = window.layouts;
    window.layerHandler()->changeLayer(32);
    window.layerHandler()->changeLayer(-1);
    QCOMPARE(window.layerMask(), 0xFFFFFFFEu);
    QCOMPARE(window.layouts, layouts);
}

void tst_Layers::wholeMask_data()
{
    QTest::addColumn<unsigned int>("start");
    QTest::addColumn<QString>("slot");
    QTest::addColumn<unsigned int>("mask");
    QTest::addColumn<bool>("laidOut");
    QTest::newRow("show all") << 0x1u << "showAll" << 0xFFFFFFFFu << true;
    QTest::newRow("show all, all shown") << 0xFFFFFFFFu << "showAll" << 0xFFFFFFFFu << false;
    QTest::newRow("hide all") << 0xFFFFFFFFu << "foldAll" << 0u << true;
    QTest::newRow("hide all, all folded") << 0u << "foldAll" << 0u << false;
    // Bits 28 to 31 match no layer of the three rows. Folding must clear them as well and not
    // leave 0xF0000000 behind.
    QTest::newRow("hide all keeps no bit above the layers") << 0xF0000000u << "foldAll" << 0u << true;
}

void tst_Layers::wholeMask()
{
    QFETCH(unsigned int, start);
    QFETCH(QString, slot);
    QFETCH(unsigned int, mask);
    QFETCH(bool, laidOut);
    StripWindow window(kABC);
    window.applyLayerMask(start);
    // Taken after the start mask is in place, so that just the slot's own layout passes count.
    const int layouts = window.layouts;
    // The slot is called by name through the meta-object, so a renamed slot fails here at run
    // time, not when compiling.
    QVERIFY(QMetaObject::invokeMethod(window.layerHandler(), slot.toLatin1().constData()));
    QCOMPARE(window.layerMask(), mask);
    QCOMPARE(window.layouts > layouts, laidOut);
    QCOMPARE(CLayerHandler::getBitMask(&window), mask);
    if (mask == 0) // unlisted layers stay shown
        QCOMPARE(window.height(), 20);
}

void tst_Layers::contextMenuRunsAndIsDeleted()
{
    StripWindow window(kABC);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QPointer<QMenu> ran;
    QWidget *parent = nullptr;
    // Armed before the event is sent, because sendEvent() does not return until the menu has
    // closed.
    whenMenuRuns([&ran, &parent](QMenu *menu) {
        ran = menu;
        parent = menu->parentWidget();
        clickItem(menu, QStringLiteral("C"));
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), window.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&window, &event);
    // The menu belongs to the window it was opened for; that ownership is what removes it when the
    // window is deleted while the menu runs.
    QCOMPARE(parent, &window);
    QCOMPARE(window.layerMask(), 0xFFFFFFFDu);
    QVERIFY(ran.isNull()); // deleted once it had run
    QVERIFY(window.findChildren<QMenu *>().isEmpty());
    QVERIFY(window.strip(0)->layers_.widget(2)->isHidden());
}

void tst_Layers::windowClosedWhileMenuRuns()
{
    // The window, its handler and the running menu all go from inside the menu's loop.
    auto *window = new StripWindow(kABC);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QPointer<QMenu> running;
    // Deleting the window takes its handler with it, and the menu as its child, while
    // executeLayerMenu() is still on the stack.
    whenMenuRuns([window, &running](QMenu *menu) {
        running = menu;
        delete window;
    });
    // The call must still return true, so it may not touch the handler or the menu once the loop
    // has ended. Afterwards window dangles, and just the guarded pointer is read.
    QVERIFY(window->layerHandler()->executeLayerMenu(window, QPoint(20, 20)));
    QVERIFY(running.isNull());
}

void tst_Layers::eventFilter()
{
    StripWindow window(kABC);
    // A plain child of a strip, neither a layer nor the window, so the filter has to find the
    // layered window through the parents.
    auto *inside = new QWidget(window.strip(0));
    inside->installEventFilter(window.layerHandler());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool ran = false;
    whenMenuRuns([&ran](QMenu *menu) {
        ran = itemNamed(*menu, QStringLiteral("A")) != nullptr;
        clickItem(menu, QStringLiteral("A"));
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1), inside->mapToGlobal(QPoint(1, 1)));
    // True means the event was used up, so the widget itself does not get it. The call blocks
    // until the menu has closed, hence ran and the mask can be checked next.
    QVERIFY(window.layerHandler()->eventFilter(inside, &event));
    QVERIFY(ran);
    QCOMPARE(window.layerMask(), 0xFFFFFFFEu);
    QVERIFY(inside->findChildren<QMenu *>().isEmpty());

    QEvent other(QEvent::MouseButtonPress);
    QVERIFY(!window.layerHandler()->eventFilter(inside, &other));
    // Outside a layered window the event passes.
    QWidget loose;
    QVERIFY(!window.layerHandler()->eventFilter(&loose, &event));
}

void tst_Layers::findsTheWindow()
{
    StripWindow window(kABC);
    QCOMPARE(window.layerHandler()->getCurrentLayerBase(), static_cast<layerBase_orbix *>(&window));
    // The search begins at a layer label in the second strip and climbs through the strip to the
    // window.
    QCOMPARE(CLayerHandler::findLayer(window.strip(1)->layers_.widget(0)), static_cast<layerBase_orbix *>(&window));
    QWidget plain;
    CLayerHandler stray(&plain);
    QVERIFY(!stray.getCurrentLayerBase());
    QVERIFY(!CLayerHandler::findLayer(&plain));
    QVERIFY(!CLayerHandler::findLayer(nullptr));
    // Slots of a handler without a layered window do nothing.
    stray.showAll();
    stray.changeLayer(0);
    stray.setDefault();
    CLayerHandler::setBitMask(nullptr, 1);
    QCOMPARE(CLayerHandler::getBitMask(nullptr), 0u);
}

void tst_Layers::defaultFromHandWrittenFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("windowName");
    QTest::addColumn<unsigned int>("mask");
    QTest::addColumn<bool>("warns");
    // The mask set before the default is applied. Finding it unchanged shows that the entry was
    // absent or passed over.
    const unsigned int untouched = 0x5u;
    // The number is read as signed 32 bits, so -1 stands for a mask with all bits set.
    QTest::newRow("show all") << QByteArray("[Preferences]\nLayerDefault=-1\n") << QString() << 0xFFFFFFFFu << false;
    QTest::newRow("fold all") << QByteArray("[Preferences]\nLayerDefault=0\n") << QString() << 0u << false;
    QTest::newRow("some") << QByteArray("[Preferences]\nLayerDefault=6\n") << QString() << 6u << false;
    // An unsigned spelling is accepted too: 4294967294 is 2^32 - 2, that is 0xFFFFFFFE.
    QTest::newRow("unsigned") << QByteArray("[Preferences]\nLayerDefault=4294967294\n") << QString() << 0xFFFFFFFEu
                              << false;
    // The backslash is how the settings file writes a subgroup: the key is
    // Preferences/LayerDefault inside the group named after the window.
    QTest::newRow("named window") << QByteArray("[Inputs]\nPreferences\\LayerDefault=3\n") << "Inputs" << 3u << false;
    // A named window does not fall back to the entry without a window name.
    QTest::newRow("named window, shared entry only")
        << QByteArray("[Preferences]\nLayerDefault=3\n") << "Inputs" << untouched << false;
    QTest::newRow("no entry") << QByteArray("[Preferences]\nLayerDefaults=0\n") << QString() << untouched << false;
    QTest::newRow("no file") << QByteArray() << QString() << untouched << false;
    QTest::newRow("not a number") << QByteArray("[Preferences]\nLayerDefault=all\n") << QString() << untouched << true;
    QTest::newRow("empty") << QByteArray("[Preferences]\nLayerDefault=\n") << QString() << untouched << true;
    QTest::newRow("fraction") << QByteArray("[Preferences]\nLayerDefault=1.5\n") << QString() << untouched << true;
    // QSettings reads a value with a comma as a string list, not as one number.
    QTest::newRow("list") << QByteArray("[Preferences]\nLayerDefault=1, 2\n") << QString() << untouched << true;
    // 4294967296 is 2^32, one more than 32 bits can hold. The next row tests the other end with
    // -2^31 - 1.
    QTest::newRow("beyond 32 bits") << QByteArray("[Preferences]\nLayerDefault=4294967296\n") << QString() << untouched
                                    << true;
    QTest::newRow("below the smallest int")
        << QByteArray("[Preferences]\nLayerDefault=-2147483649\n") << QString() << untouched << true;
}

void tst_Layers::defaultFromHandWrittenFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, windowName);
    QFETCH(unsigned int, mask);
    QFETCH(bool, warns);
    QTemporaryDir config;
    // Sends the user's settings to a temporary folder, so the test neither reads nor changes real
    // ones. It has to happen before the settings are opened.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    const QString path = config.filePath(
        QStringLiteral("%1/%2.conf")
            .arg(QLatin1String(kOrbixSettingsOrganisation), QLatin1String(kOrbixLayerSettingsProduct)));
    // A null array, as in the "no file" row, means that no file is written at all.
    if (!file.isNull()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile ini(path);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(file);
    }
    StripWindow window(kABC, 2, windowName);
    window.applyLayerMask(0x5u);
    // The test fails if an announced warning does not come, so the rows marked true prove that a
    // bad value is reported as well as skipped.
    if (warns)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("are no mask and were passed over$")));
    window.layerHandler()->applyDefaultLayering(&window);
    QCOMPARE(window.layerMask(), mask);
    window.layerHandler()->applyDefaultLayering(nullptr);
}

void tst_Layers::defaultWrittenAsSignedNumber()
{
    QTemporaryDir config;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    StripWindow inputs(kABC, 2, QStringLiteral("Inputs"));
    inputs.layerHandler()->setDefault(); // all shown
    StripWindow unnamed(kABC);
    // Read as signed, 0x80000001 is -2^31 + 1 = -2147483647, the number expected in the file
    // below.
    unnamed.applyLayerMask(0x80000001u);
    unnamed.layerHandler()->setDefault();

    QSettings settings(QSettings::UserScope, QLatin1String(kOrbixSettingsOrganisation),
                       QLatin1String(kOrbixLayerSettingsProduct));
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY2(text.contains("[Inputs]\nPreferences\\LayerDefault=-1\n"), text.constData());
    QVERIFY2(text.contains("[Preferences]\nLayerDefault=-2147483647\n"), text.constData());

    // A second window of the same name reads the stored -1 back and goes from a zero mask to a
    // full one.
    StripWindow later(kABC, 2, QStringLiteral("Inputs"));
    later.applyLayerMask(0);
    later.layerHandler()->applyDefaultLayering(&later);
    QCOMPARE(later.layerMask(), 0xFFFFFFFFu);
}

void tst_Layers::picture()
{
    // Three strips with their second listed layer folded, and the layer menu.
    StripWindow window({{"Source", false}, {"+48V", true}, {"HA_Gain", true}, {"HPF", true}, {"Pan", true}}, 3);
    // Source is unlisted, so layer 1 is HA_Gain, which is row 2. Four rows of 20 remain in each of
    // the three strips.
    window.layerHandler()->changeLayer(1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(3 * 66, 4 * 20));
    const QImage shot = window.grab().toImage();
    QMenu menu;
    window.layerHandler()->populateLayerMenu(&menu, &window);
    menu.adjustSize();
    const QImage menuShot = menu.grab().toImage();
    // The pictures are written to disk just when this variable names a file; the checks run either
    // way.
    const QByteArray path = qgetenv("ORBIX_LAYERS_PNG");
    if (!path.isEmpty()) {
        QVERIFY(shot.save(QString::fromLocal8Bit(path)));
        QVERIFY(menuShot.save(QString::fromLocal8Bit(path).replace(QLatin1String(".png"), QLatin1String("-menu.png"))));
    }
    // HPF (widget 3) has moved up into the folded layer's place in every strip.
    const QColor hpf = window.strip(0)->layers_.widget(3)->palette().color(QPalette::Window);
    // HPF now fills the third place, from y 40 to 59. The sample lies 2 pixels inside the label's
    // corner, away from its centred text.
    for (int s = 0; s < 3; ++s)
        QCOMPARE(shot.pixelColor(66 * s + 2, 2 * 20 + 2).rgb(), hpf.rgb());
    QCOMPARE(itemNamed(menu, QStringLiteral("HA-Gain"))->isChecked(), false);
}

QTEST_MAIN(tst_Layers)
#include "tst_layers.moc"
