#pragma once

#include <ccompositeaux_orbix.h>
#include <clayerdata_orbix.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QList>
#include <QString>
#include <QWidget>

// The row of channel strips of a layered window, side by side without gaps, and the
// window's layer masks: the expanded mask (bit j set while listed layer j is unfolded)
// and the listed mask of the first strip, which stands for every strip.
//
// The strip class T offers: T(QWidget *parent, const char *name), a virtual
// layerData() (its CLayerData_orbix), setLayerNumber(int) and
// adjustLayerVisibility(int widgetIndex, bool visible, unsigned expandedMask); its first
// QFrame descendant gives the strip's size.
template<class T>
class TStripGroup : public QWidget
{
public:
    explicit TStripGroup(QWidget *parent, const char *name = nullptr)
        : QWidget(parent)
    {
        if (name)
            setObjectName(QString::fromLatin1(name));
        setAttribute(Qt::WA_StaticContents);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
    }

    int stripCount() const { return m_stripCount; }
    void setStripCount(int count) { m_stripCount = count; }
    int stripWidth() const { return m_stripWidth; }
    int stripHeight() const { return m_stripHeight; }
    unsigned int expandedMask() const { return m_expandedMask; }
    void setExpandedMask(unsigned int mask) { m_expandedMask = mask; }
    unsigned int listedMask() const { return m_listedMask; }
    T *firstStrip() const { return m_firstStrip; }

    // Makes strip "ChannelStrip<number>" on parent (the group when null); the first strip
    // with a size is measured and gives the listed mask.
    T *createStrip(QWidget *parent, int number)
    {
        const QByteArray name = QStringLiteral("ChannelStrip%1").arg(number).toLatin1();
        T *strip = new T(parent ? parent : this, name.constData());
        if (strip->parentWidget() == this)
            static_cast<QHBoxLayout *>(layout())->addWidget(strip, 0, Qt::AlignLeft | Qt::AlignTop);
        if (m_stripWidth == 0 || m_stripHeight == 0) {
            measureStrip(strip);
            m_firstStrip = strip;
            m_listedMask = strip->layerData()->listedMask();
        }
        strip->setLayerNumber(number);
        return strip;
    }

    // The strip's size is that of its first QFrame descendant (depth-first, in child
    // order); a strip without one leaves the size alone.
    void measureStrip(T *strip)
    {
        const QList<QFrame *> frames = strip->template findChildren<QFrame *>();
        if (frames.isEmpty())
            return;
        m_stripWidth = frames.first()->geometry().width();
        m_stripHeight = frames.first()->geometry().height();
    }

    // Every strip under the group, depth-first in child order (so in creation order).
    QList<T *> strips() const { return findChildren<T *>(); }

    // Shows, hides and stacks the layer widgets of every strip by the expanded mask; the
    // group's maximum height becomes the stacked height.
    void layoutLayers()
    {
        int stacked = 0;
        for (T *strip : strips()) {
            const CLayerData_orbix *data = strip->layerData();
            int y = 0;
            int j = 0;
            bool compositeDone = false;
            for (int i = 0; i < data->count(); ++i) {
                const bool listed = (m_listedMask >> (i % 32)) & 1u;
                const bool visible = !listed || ((m_expandedMask >> (j % 32)) & 1u);
                const bool shown = strip->adjustLayerVisibility(i, visible, m_expandedMask);
                QWidget *widget = data->widget(i);
                auto *composite = qobject_cast<CCompositeAux_orbix *>(widget);
                if (composite && composite->hasLayering()) {
                    // One composite carries several layers: laid out once, from its first.
                    if (!compositeDone) {
                        composite->setLayerCollapsed(int((m_expandedMask >> (j % 32)) & 0xFFu));
                        composite->setLayerMoved(y);
                        y += composite->height();
                        compositeDone = true;
                    }
                } else if (widget) {
                    if (shown) {
                        if (widget->y() != y)
                            widget->move(0, y);
                        y += widget->height();
                        widget->show();
                    } else {
                        widget->hide();
                    }
                }
                if (listed)
                    ++j;
            }
            stacked = y;
        }
        setMaximumHeight(stacked);
        resize(width(), stacked);
    }

private:
    int m_stripCount = 0;
    int m_stripHeight = 0;
    int m_stripWidth = 0;
    unsigned int m_expandedMask = 0xFFFFFFFFu;
    unsigned int m_listedMask = 0;
    T *m_firstStrip = nullptr;
};
