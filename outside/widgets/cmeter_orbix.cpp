/*
 * Draws a meter and keeps its peak mark. The base class hands values to takeValue on the GUI
 * thread; it moves the mark, then lets the base store the value and compare imageKey, so a value
 * repaints the meter only when the picture would differ. A one-shot timer lets the mark fall
 * unless the console's hold setting, watched by one shared object per model, keeps it up. Whatever
 * paintEvent draws from the value or the mark must also be in imageKey.
 */
#include "cmeter_orbix.h"

#include <appserver.h>
#include <consolecatalogue.h>
#include <imemapi.h>
#include <nsutilities.h>

#include <QHash>
#include <QPainter>

#include <atomic>

namespace {
const QString kPeakHoldAddress = QStringLiteral("00kSetupMeterSetup/kMeterSetupPeakHold");

// "FCkMeterInputRaw" or "FCkMeterInputRaw/": an element and a block, no parameter.
bool namesBlockOnly(const QString &address)
{
    return address.size() > 3 && address.at(2) == u'k' && !address.contains(u';') && address.section(u'/', 1).isEmpty();
}
} // namespace

// The console's peak hold setting, watched once per model for all its meters.
class CPeakHoldWatcher : public QObject, public TMemProxy_orbix
{
    Q_OBJECT

public:
    // The registry holds weak pointers, so the meters own the watcher and it dies with the last of
    // them. The model must not be null.
    static std::shared_ptr<CPeakHoldWatcher> forModel(IMemAPI *model)
    {
        QHash<IMemAPI *, std::weak_ptr<CPeakHoldWatcher>> &all = registry();
        if (std::shared_ptr<CPeakHoldWatcher> known = all.value(model).lock()) {
            // A watcher whose model went (and another took its place) is made anew.
            if (!known->m_bound || known->memAPI() == model)
                return known;
        }
        auto watcher = std::make_shared<CPeakHoldWatcher>();
        watcher->setNamedAddress(kPeakHoldAddress);
        model->bindProxy(watcher.get(), 0);
        // takeValue asks again while the watcher's model differs from the meter's. A watcher that
        // failed to bind is then handed out as it is, not replaced at each value.
        watcher->m_bound = watcher->memAPI() == model;
        all.insert(model, watcher);
        return watcher;
    }

    static int count()
    {
        int live = 0;
        for (const std::weak_ptr<CPeakHoldWatcher> &watcher : std::as_const(registry()))
            live += watcher.expired() ? 0 : 1;
        return live;
    }

    ~CPeakHoldWatcher() override { unbind(); }

    bool on() const { return m_on.load(); }
    bool bindsWithTree() const override { return false; }

    void parameterChanged(const TParameterKey &, int value) override
    {
        const bool now = value != 0;
        if (m_on.exchange(now) == now)
            return;
        // Reports may come from another thread, but holdChanged starts a QTimer, which only the
        // timer's own thread may do.
        if (NS_Utilities::mainThreadRunning())
            emit changed(now);
        else
            CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(this, &CPeakHoldWatcher::deliver));
    }

signals:
    void changed(bool on);

private:
    static QHash<IMemAPI *, std::weak_ptr<CPeakHoldWatcher>> &registry()
    {
        static QHash<IMemAPI *, std::weak_ptr<CPeakHoldWatcher>> watchers;
        return watchers;
    }

    static void deliver(QObject *target)
    {
        // Sends the state at delivery, not at posting: a quick on and off can both arrive as off.
        if (auto *watcher = static_cast<CPeakHoldWatcher *>(target))
            emit watcher->changed(watcher->on());
    }

    std::atomic<bool> m_on{false};
    bool m_bound = false;
};

CMeter_orbix::CMeter_orbix(QWidget *parent, const char *name)
    : CMeterBase_orbix(parent, name)
    , m_peakTimer(this)
{
    m_peakTimer.setObjectName(QStringLiteral("peakFall"));
    m_peakTimer.setSingleShot(true);
    m_peakTimer.setInterval(kPeakFallMs);
    connect(&m_peakTimer, &QTimer::timeout, this, &CMeter_orbix::peakTimeout);
}

CMeter_orbix::~CMeter_orbix()
{
    // Needed before the base unbinds too: after this destructor, takeValue and imageKey no longer
    // lead to this class.
    unbind();
}

int CMeter_orbix::peakHoldWatcherCount()
{
    return CPeakHoldWatcher::count();
}

void CMeter_orbix::setNamedAddress(const QString &address)
{
    m_givenAddress = address;
    applyAddress();
}

void CMeter_orbix::applyAddress()
{
    // "FCkMeterInputRaw" or "FCkMeterInputRaw/": the selector names the parameter.
    QString address = m_givenAddress;
    const qsizetype slash = address.indexOf(u'/');
    if (m_selector >= 0 && namesBlockOnly(address)) {
        // For "FCkMeterInputRaw/" the slash is at 16 and mid(2, 14) gives "kMeterInputRaw";
        // without a slash, -1 takes the rest. An unknown block or parameter leaves the address as
        // given.
        const QString blockName = address.mid(2, slash < 0 ? -1 : slash - 2);
        if (const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(blockName)) {
            if (const TCatalogueParameter *parameter = CConsoleCatalogue_orbix::parameter(*block, m_selector))
                address = address.left(2) + blockName + u'/' + QLatin1StringView(parameter->name);
        }
    }
    CMeterBase_orbix::setNamedAddress(address);
}

void CMeter_orbix::setMeterImage(const QPixmap &pixmap)
{
    m_meter = pixmap;
    updateGeometry();
    update();
}

void CMeter_orbix::setMeterBgndImage(const QPixmap &pixmap)
{
    m_background = pixmap;
    update();
}

void CMeter_orbix::setMeterSelector(int selector)
{
    // Applying the same selector again would drop a working binding for nothing.
    if (selector == m_selector)
        return;
    m_selector = selector;
    // A block address binds another parameter now; the window binds it again.
    if (namesBlockOnly(m_givenAddress))
        applyAddress();
    update();
}

CMeter_orbix::Drawing CMeter_orbix::drawing() const
{
    const bool blockAddress = namesBlockOnly(m_givenAddress);
    if (!blockAddress && m_selector == kSelectorClip)
        return Drawing::Clip;
    if (!blockAddress && m_selector == kSelectorGainReduction)
        return Drawing::GainReduction;
    return Drawing::Level;
}

bool CMeter_orbix::peakHeld() const
{
    return m_hold && m_hold->on();
}

void CMeter_orbix::takeValue(int value, int burstPeak)
{
    if (drawing() == Drawing::Level) {
        IMemAPI *model = memAPI();
        if (model && (!m_hold || m_hold->memAPI() != model)) {
            m_hold = CPeakHoldWatcher::forModel(model);
            // forModel may return the watcher already connected; the unique connection keeps
            // holdChanged from running twice per change.
            connect(m_hold.get(), &CPeakHoldWatcher::changed, this, &CMeter_orbix::holdChanged, Qt::UniqueConnection);
        }
        // The highest value of a burst counts, though only the last is shown.
        const int candidate = std::max(value, burstPeak);
        // With the mark at 100, a burst that reaches 300 and ends at 50 sets it to 300 and
        // restarts the full interval.
        if (candidate > m_peak) {
            m_peak = candidate;
            m_peakTimer.start();
        } else if (!m_peakTimer.isActive() && !peakHeld()) {
            // With the timer run out and no hold, the mark goes down with the level.
            m_peak = value;
        }
    }
    // Comes last because the base compares imageKey, which reads m_peak.
    CMeterBase_orbix::takeValue(value, burstPeak);
}

void CMeter_orbix::peakTimeout()
{
    // The timer is not restarted here; holdChanged starts it when the hold ends, so the mark falls
    // one interval later.
    if (peakHeld())
        return;
    m_peak = value();
    refreshImage();
}

void CMeter_orbix::holdChanged(bool on)
{
    if (!on && !m_peakTimer.isActive())
        m_peakTimer.start();
}

void CMeter_orbix::bindingDropped()
{
    // resetMeter calls this just before it takes the lowest value; with the mark already there,
    // that value does not start the timer.
    m_peakTimer.stop();
    m_peak = minimum();
}

int CMeter_orbix::litPixels(int value) const
{
    // Rounds to the nearest row: 2048 in 0 to 4095 at height 121 is 60.51, so 61 rows.
    return int(fraction(value) * height() + 0.5);
}

quint64 CMeter_orbix::imageKey() const
{
    switch (drawing()) {
    case Drawing::Clip:
        return (quint64(3) << 40) | (value() > minimum() ? 1 : 0);
    case Drawing::GainReduction:
        return (quint64(2) << 40) | quint64(litPixels(value()));
    case Drawing::Level:
        break;
    }
    // The drawing kind sits from bit 40 up, the mark's rows from bit 16, the level's rows below;
    // heights under 65536 keep them apart. A mark not above the level counts as 0, since
    // paintEvent leaves it out.
    const int peakPixels = m_peak > value() ? litPixels(m_peak) : 0;
    return (quint64(1) << 40) | (quint64(peakPixels) << 16) | quint64(litPixels(value()));
}

QSize CMeter_orbix::sizeHint() const
{
    if (!m_meter.isNull())
        return m_meter.deviceIndependentSize().toSize();
    return !m_background.isNull() ? m_background.deviceIndependentSize().toSize() : QSize(11, 121);
}

void CMeter_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect all = rect();
    // The base sets WA_OpaquePaintEvent, so Qt clears nothing first and the whole rectangle has to
    // be filled here.
    if (!m_background.isNull())
        painter.drawPixmap(all, m_background);
    else
        painter.fillRect(all, QColor(18, 19, 26));

    // Part of the lit picture, scaled like the whole picture is to the widget.
    const auto lit = [&](int top, int rows) {
        if (rows <= 0)
            return;
        const QRect target(0, top, width(), rows);
        if (m_meter.isNull()) {
            painter.fillRect(target, isEnabled() ? QColor(90, 210, 110) : QColor(120, 120, 120));
            return;
        }
        // A 242-row picture on a 121-row widget gives 2, so widget rows 61 to 120 show picture
        // rows 122 to 241.
        const double sy = double(m_meter.height()) / std::max(1, height());
        const QRectF source(0, top * sy, m_meter.width(), rows * sy);
        painter.drawPixmap(QRectF(target), m_meter, source);
    };
    switch (drawing()) {
    case Drawing::Clip:
        if (value() > minimum())
            lit(0, height());
        break;
    case Drawing::GainReduction:
        lit(0, litPixels(value()));
        break;
    case Drawing::Level: {
        const int pixels = litPixels(value());
        lit(height() - pixels, pixels);
        if (m_peak > value()) {
            const int peakTop = height() - litPixels(m_peak);
            // The mark is two rows of the lit picture at its own height; a peak of one row leaves
            // only one to draw.
            lit(peakTop, std::min(2, height() - peakTop));
        }
        break;
    }
    }
}

#include "cmeter_orbix.moc"
