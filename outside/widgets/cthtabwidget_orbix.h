#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QColor>
#include <QStringList>
#include <QWidget>

// A row of tabs along the top edge over the window's own page area: the form places
// its page stack as a child below the row (from y 26) and connects tabChanged(int) to
// it. A click or Left, Right, Home and End change the tab.
//
// A change emits aboutToShow(n), then makes tab n current and emits tabChanged(n). With
// an address the current tab is the parameter's value: a change writes it first (the
// user's with an undo record), and a console change turns the tabs too.
class ORBIX_WIDGETS_EXPORT CTHTabWidget_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(QString titleString READ titleString WRITE setTitleString)

public:
    explicit CTHTabWidget_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CTHTabWidget_orbix() override;

    // The tab titles joined by ";": one tab per title.
    virtual void setTitleString(const QString &titles);
    QString titleString() const { return m_titleString; }
    int count() const { return int(m_titles.size()); }
    int currentTab() const { return m_current; }
    // The index of the current tab.
    int tabId() const { return m_current; }

    // The fill of the tab row and of the tabs not current.
    void setTabBGColour(const QColor &colour);
    QColor tabBGColour() const { return m_tabBackground; }
    // Title colours of the current tab and of the others.
    virtual void setActiveTextColour(const QColor &colour);
    virtual void setInactiveTextColour(const QColor &colour);
    // A frame line round the page area, joined to the current tab.
    virtual void setFrameShown(bool shown);
    // The current tab's title in bold.
    virtual void setBoldCurrentTab(bool bold);
    // Pixels between two tabs.
    virtual void setTabSpacing(int pixels);
    // The least width of a tab (the tab window's 116); 0: as wide as its title.
    virtual void setTabWidth(int pixels);
    int tabWidth() const { return m_tabWidth; }

    // The tab at a point of the widget, or -1.
    int tabAt(const QPoint &point) const;
    QRect tabRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

public slots:
    // Makes tab n current and emits tabChanged(n), also when it is current already; an
    // n outside the tabs is ignored.
    void changeTab(int n);

signals:
    void tabChanged(int index);
    void aboutToShow(int index);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // bool user: the user's own change, recorded for undo.
    void switchTo(int n, bool user);
    void showTab(int n);
    QFont titleFont(bool current) const;

    QString m_titleString;
    QStringList m_titles;
    int m_current = 0;
    QColor m_tabBackground{102, 102, 102};
    QColor m_activeText{255, 255, 255};
    QColor m_inactiveText{170, 170, 170};
    bool m_frame = false;
    bool m_bold = false;
    int m_spacing = 2;
    int m_tabWidth = 0;
};
