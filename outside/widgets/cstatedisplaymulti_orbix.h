#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QPixmap>
#include <QWidget>

#include <memory>
#include <vector>

class CKeyWatchers;

// A column of lamps, each lit or dark, from several parameters of one channel: the lamps
// of the off picture ("pixImgOffList") lit where the on picture ("pixImgOnList") shows
// through. "iTtlNumber" lamps fall into groups: "strItemGroups" the lamp numbers at which
// the next group begins ("8;16"), "strItemStarts" the pixel rows at which it begins
// ("80;161"); within a group the lamps share its height evenly.
//
// The lamps take their states in order: the bits of the control's own parameter (the
// first group), then each part of the extra info ("00kInputMute/kMuteAssign;0100kSetup
// RecallSafeIn/kRecallSafeOn;..."): a part without count gives as many bits as the group
// it begins, a part with a count (the two hex digits in front, as in composite
// addresses) that many, one lamp being its parameter on or off. The parts' elements
// count from the channel the control's own address reached (a strip's FC): "00" is that
// channel, FE too.
class ORBIX_WIDGETS_EXPORT CStateDisplayMulti_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QPixmap pixImgOnList READ onImage WRITE setOnImage)
    Q_PROPERTY(QPixmap pixImgOffList READ offImage WRITE setOffImage)
    Q_PROPERTY(int iTtlNumber READ itemCount WRITE setItemCount)
    Q_PROPERTY(QString strItemGroups READ itemGroups WRITE setItemGroups)
    Q_PROPERTY(QString strItemStarts READ itemStarts WRITE setItemStarts)

public:
    explicit CStateDisplayMulti_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CStateDisplayMulti_orbix() override;

    void setNamedAddress(const QString &address) override;
    void setXtraInfo(const QString &info);
    QString xtraInfo() const { return m_info; }

    QPixmap onImage() const { return m_on; }
    void setOnImage(const QPixmap &pixmap);
    QPixmap offImage() const { return m_off; }
    void setOffImage(const QPixmap &pixmap);
    int itemCount() const { return m_count; }
    void setItemCount(int count);
    QString itemGroups() const { return m_groupsText; }
    void setItemGroups(const QString &groups);
    QString itemStarts() const { return m_startsText; }
    void setItemStarts(const QString &starts);

    // Lamp i lit; its rectangle.
    bool isLit(int item) const;
    QRect itemRect(int item) const;
    // The parameter of extra part n (0 the first after the own one), false when it has none.
    bool partKey(int part, TParameterKey *key) const;

    QSize sizeHint() const override;

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Source
    {
        TParameterKey key;
        int first;
        int count;
        bool bits;
    };
    void rebuildSources();
    int groupSize(int firstItem) const;

    QPixmap m_on;
    QPixmap m_off;
    int m_count = 0;
    QString m_groupsText;
    QString m_startsText;
    QList<int> m_groups;
    QList<int> m_starts;
    QString m_info;
    std::vector<Source> m_sources;
    std::vector<bool> m_lit;
    std::unique_ptr<CKeyWatchers> m_watchers;
    TParameterKey m_sourcesFor{-1, -1, -1};
    IMemAPI *m_sourcesModel = nullptr;
};
