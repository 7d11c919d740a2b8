#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

class CKeyWatchers;
class QIODevice;

// The mix sends of a channel in one block: "nChildren" send rows whose parameters its
// address names with "%1" for the send number ("FCkInputToMix/kMix%1Level": the level;
// the block's "kMix<n>On" and "kMix<n>Pre" give each send its on switch and whether it is
// taken before the fader). A send is drawn from one of four pictures (on or off, pre or
// post) lit up to its level, with its nail (post or pre) at the level.
//
// The rows stand in layers ("setLayerList": the layers' heights; "setHeaderList": the
// gap above each layer's rows) under a header of "setHeaderHeight", from x "setMargin"
// on. A layered window folds layers with setLayerCollapsed (bit k set: layer k shown;
// the block's height follows, 0 when none shows) and places the block with
// setLayerMoved(y). setFixed locks rows (a surround bus's sends): drawn locked, they
// take no edit.
//
// Dragging a send sets its level (one undo step per drag); meanwhile the block shows its
// level's text through alternativeDisplayBegin(), textualValueChange(text) and
// alternativeDisplayEnd() (the strip's pan labels show it). A double click switches the
// send on or off (one undo step).
class ORBIX_WIDGETS_EXPORT CCompositeAux_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int nChildren READ sendCount WRITE setSendCount)

public:
    explicit CCompositeAux_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CCompositeAux_orbix() override;

    // The address with "%1"; namedAddress() is the first send's, which binds the block.
    void setNamedAddress(const QString &address) override;
    QString addressTemplate() const { return m_template; }
    // 1: "%1" stands for the send number from 1 (the only mode the forms use).
    void setAddressingMode(int mode) { m_addressingMode = mode; }
    int addressingMode() const { return m_addressingMode; }

    int sendCount() const { return m_sendCount; }
    void setSendCount(int count);
    void setMargin(int pixels);
    void setHeaderHeight(int pixels);
    void setHeaderList(const QString &gaps);
    void setLayerList(const QString &heights);
    void setBackgroundPixmap(const QPixmap &pixmap);
    void setSendOnPostImage(const QPixmap &pixmap);
    void setSendOffPreImage(const QPixmap &pixmap);
    void setSendOnPreImage(const QPixmap &pixmap);
    void setSendOffPostImage(const QPixmap &pixmap);
    void setNailPostImage(const QPixmap &pixmap);
    void setNailPreImage(const QPixmap &pixmap);
    // The value table of the level texts (3, the fader levels, unless set).
    void setTableId(int table) { m_table = table; }

    // Rows first to first + count - 1 locked (fixed true) or free.
    void setFixed(bool fixed, int first, int count);
    bool isFixed(int send) const;

    bool hasLayering() const { return !m_layers.isEmpty(); }
    int layerCount() const { return int(m_layers.size()); }
    // Bit k of shown: layer k unfolded. Re-lays the block; its height follows.
    void setLayerCollapsed(int shown);
    void setLayerMoved(int y);

    // Send n (from 0): its row (empty while its layer is folded) and its parameters.
    QRect sendRect(int send) const;
    int sendLevel(int send) const;
    bool sendOn(int send) const;
    bool sendPre(int send) const;
    bool sendKey(int send, TParameterKey *level) const;

    QSize sizeHint() const override;

signals:
    void alternativeDisplayBegin();
    void alternativeDisplayEnd();
    void textualValueChange(const QString &text);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Send
    {
        TParameterKey level;
        TParameterKey on;
        TParameterKey pre;
        bool hasOn = false;
        bool hasPre = false;
        int minimum = 0;
        int maximum = 0;
    };
    struct Row
    {
        QRect shown;
        QRect source; // the row's place in the unfolded background
    };

    void relayout();
    void rebuildSends();
    int sendAt(const QPoint &point) const;
    int valueOf(const TParameterKey &key) const;
    void dragTo(int send, int x);
    void endDrag();
    QString levelText(int value) const;

    QString m_template;
    int m_addressingMode = 1;
    int m_sendCount = 24;
    int m_margin = 0;
    int m_headerHeight = 0;
    QList<int> m_headerGaps;
    QList<int> m_layers;
    int m_shownLayers = 0xFF;
    QPixmap m_background;
    QPixmap m_onPost, m_offPre, m_onPre, m_offPost, m_nailPost, m_nailPre;
    int m_table = 3;
    std::vector<bool> m_fixed;
    std::vector<Row> m_rows;
    std::vector<QRect> m_bands; // shown header and layers, with their background sources
    std::vector<QRect> m_bandSources;
    std::vector<Send> m_sends;
    std::unique_ptr<CKeyWatchers> m_watchers;
    TParameterKey m_sendsFor{-1, -1, -1};
    IMemAPI *m_sendsModel = nullptr;
    int m_dragged = -1;
    std::unique_ptr<QIODevice> m_dragRecord;
    int m_dragStartLevel = 0;
};
