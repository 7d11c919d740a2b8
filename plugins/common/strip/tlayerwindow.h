#pragma once

#include "cguithreadhop_orbix.h"
#include "tstripgroup.h"

#include <clayerhandler.h>
#include <imemapi.h>
#include <layerbase_orbix.h>

#include <QContextMenuEvent>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <atomic>

// A window of channel strips side by side whose sections (layers) the user folds and
// unfolds from the layer menu (its context menu, or the editor's View menu): a folded
// layer disappears from every strip and the layers below move up, so the window gets
// shorter. The whole state is one 32-bit mask, bit j set while listed layer j is shown.
//
// A new window shows every layer where the strips' forms put them, at its largest size;
// the first change of the mask lays the strips out.
template<class T>
class TLayerWindow : public QScrollArea, public layerBase_orbix
{
public:
    // Strips numbered firstNumber to firstNumber + stripCount - 1; name is also the
    // window's layer name.
    TLayerWindow(QWidget *parent, const char *name, Qt::WindowFlags flags, int stripCount, const QString &caption,
                 int firstNumber)
        : QScrollArea(parent)
        , layerBase_orbix(name ? QString::fromLatin1(name) : QString())
        , m_maskHop(this, &TLayerWindow::applyPendingMask)
    {
        if (name)
            setObjectName(QString::fromLatin1(name));
        if (flags)
            setWindowFlags(windowFlags() | flags);
        setAttribute(Qt::WA_StaticContents);
        setWindowTitle(caption);
        setWidgetResizable(false);
        // A strip row shorter than the view stays at the top.
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setFrameStyle(QFrame::NoFrame);
        setLineWidth(0);

        m_group = new TStripGroup<T>(nullptr);
        m_group->setStripCount(stripCount);
        for (int k = 0; k < stripCount; ++k)
            m_group->createStrip(nullptr, firstNumber + k);
        m_group->resize(m_group->stripWidth() * stripCount, m_group->stripHeight());
        setWidget(m_group);

        const int width = m_group->stripWidth() * stripCount + 2;
        const int height = m_group->stripHeight() + 2;
        setMaximumSize(width, height);
        resize(width, height);
        m_layerHandler = new CLayerHandler(this);
    }

    ~TLayerWindow() override
    {
        delete takeWidget();
        delete m_layerHandler;
    }

    TStripGroup<T> *stripGroup() const { return m_group; }

    // --- layerBase_orbix ---------------------------------------------------------------
    // Only listed layers are named: past the last one there is no name, which ends the menu.
    const char *layerName(int *index) const override
    {
        T *first = m_group->firstStrip();
        return first ? first->layerData()->layerName(index) : nullptr;
    }
    bool isLayerFolded(int layer) const override { return !((m_group->expandedMask() >> (layer & 31)) & 1u); }
    bool isLayerAvailable(int index) const override { return (m_group->listedMask() >> (index & 31)) & 1u; }
    void setLayerFolded(int layer, bool fold) override
    {
        const unsigned int bit = 1u << (layer & 31);
        const unsigned int mask = m_group->expandedMask();
        m_group->setExpandedMask(fold ? mask & ~bit : mask | bit);
        m_group->layoutLayers();
        fitHeight();
    }
    int stripCount() const override { return m_group->stripCount(); }
    void applyLayerMask(unsigned int mask) override
    {
        if (mask == m_group->expandedMask())
            return;
        m_group->setExpandedMask(mask);
        m_group->layoutLayers();
        // One repaint for the new height.
        setUpdatesEnabled(false);
        fitHeight();
        setUpdatesEnabled(true);
    }
    unsigned int layerMask() const override { return m_group->expandedMask(); }
    CLayerHandler *layerHandler() const override { return m_layerHandler; }

    // Any thread: on the GUI thread the mask applies at once, elsewhere on the GUI thread
    // later (the latest mask asked for; nothing once the window is gone).
    void setLayerMask(unsigned int mask)
    {
        m_pendingMask.store(mask);
        m_maskHop.request();
    }

    // Binds every strip (objects inheriting className under the group, in creation
    // order) with element first, first + step, ... in 16-bit arithmetic.
    void bindStrips(IMemAPI *model, const char *className, unsigned short first, unsigned short step)
    {
        if (!model)
            return;
        // Found first: binding a strip may replace objects below it.
        QList<QPointer<QObject>> strips;
        for (QObject *object : m_group->template findChildren<QObject *>()) {
            if (object->inherits(className))
                strips.append(object);
        }
        unsigned short element = first;
        for (const QPointer<QObject> &strip : std::as_const(strips)) {
            if (!strip)
                continue;
            model->bindWidgetTree(strip, short(element));
            element = static_cast<unsigned short>(element + step);
        }
    }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        if (!event || !m_layerHandler)
            return;
        setFocus();
        // Nothing of the window may be used after this: closing it meanwhile deletes it.
        m_layerHandler->executeLayerMenu(this, event->globalPos());
    }

private:
    void applyPendingMask() { applyLayerMask(m_pendingMask.load()); }

    void fitHeight()
    {
        const int height = m_group->maximumHeight() + 2;
        const int change = height - this->height();
        setMaximumHeight(height);
        resize(width(), height);
        // In the workspace the frame decides the window's size: it follows the change.
        if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
            frame->resize(frame->width(), frame->height() + change);
    }

    TStripGroup<T> *m_group = nullptr;
    CLayerHandler *m_layerHandler = nullptr;
    std::atomic<unsigned int> m_pendingMask{0xFFFFFFFFu};
    CGuiThreadHop_orbix m_maskHop;
};
