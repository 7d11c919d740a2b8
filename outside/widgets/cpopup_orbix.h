#pragma once

#include "tboundwidget_orbix.h"
#include "widgets_global.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

class QMenu;
class CPopup_orbix;
namespace NS_Utilities {
class IConfirmUserAction;
}

// The name under which the windows' slots take a popup ("...(int,CPopup*)").
using CPopup = CPopup_orbix;

// A choice among the entries of one of the console model's value tables, shown as the
// chosen entry's text with a drop mark. A click, Space, Return, Enter or Alt+Down opens
// the list (long lists in the groups setGroupOverride gives, as submenus); Up and Down
// pick the neighbouring entry directly.
//
// A pick runs: the confirmation object (a refusal leaves display and model as they
// were), then, for a popup with an address, the undo record and the write, then
// rawSelectionChanged(value, popup), rawSelectionChanged(value) and selectionChanged(position),
// the position being the entry's place on the list. A popup without address writes
// nothing: its window writes the value from those signals. setRawSelection and
// setSelection show a value without any of that.
//
// The list is made anew by forceDynamicListRecreation(flags): the flags go to the value
// table (the pair-mode form of channel names), the left-out ranges are forgotten, and
// dynamicListCreated(popup) lets the window leave its ranges out again.
class ORBIX_WIDGETS_EXPORT CPopup_orbix : public QWidget, public TBoundWidget_orbix
{
    Q_OBJECT
    Q_PROPERTY(QString namedAddress READ namedAddress WRITE setNamedAddress)
    Q_PROPERTY(int groupMatchCnt READ groupMatchCount WRITE setGroupMatchCount)

public:
    explicit CPopup_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CPopup_orbix() override;

    void setNamedAddress(const QString &address) override;
    // The element the popup's binding reached (a strip's channel), or -1 unbound.
    int boundIndex() const { return isBound() ? int(elementIndex()) : -1; }

    // The value table whose texts are the entries (entry n is raw value n); -1: none.
    void setTableId(int table);
    int tableId() const { return m_tableId; }
    // The area the entry's text takes; the rest of the width holds the drop mark.
    void setLabelSize(const QSize &size);
    QSize labelSize() const { return m_labelSize; }
    // Leaves the entries first to last (both included) out of the list.
    void removeMenuRange(int first, int last);
    // Sizes of consecutive groups of the remaining entries, joined by ";".
    void setGroupOverride(const QString &sizes);
    void setButtonTextColor(const QColor &colour);
    QColor buttonTextColor() const { return m_textColour; }
    // The colour of the keyboard focus frame.
    void setFocusColor(const QColor &colour);
    // The list in this many columns (1: a plain list with its groups).
    void setColumnsCount(int columns);
    int columnsCount() const { return m_columns; }
    // Entry texts for a popup without value table: entry k is raw value k.
    void setLabels(const QStringList &labels);
    // Without group override: consecutive entries whose texts start with the same
    // letters (up to this many, before the first digit) form one submenu. 0: none.
    void setGroupMatchCount(int count);
    int groupMatchCount() const { return m_groupMatch; }
    // Asked before a pick applies; not owned. Null: no question.
    void setUserConfirmAction(NS_Utilities::IConfirmUserAction *confirm);
    NS_Utilities::IConfirmUserAction *userConfirmAction() const { return m_confirm; }

    // What the popup shows while no model gives it its entries (a form's text); without
    // one it shows the value's text or number.
    void setText(const QString &text);
    QString text() const { return m_text; }

    // Shows the value; writes nothing and emits nothing.
    void setRawSelection(int value);
    int currentRawSelection() const { return m_raw; }
    // The value's text on the button; with notify, announced as a pick would be (without
    // question or write).
    void setSelectText(int value, bool notify);
    // The place of a raw value on the list, or -1; the raw value at a place, or -1.
    int positionOf(int value) const;
    int valueAt(int position) const;
    int currentSelection() const { return positionOf(m_raw); }

    // The entries offered, in order, as (raw value, text); empty without a table.
    QList<QPair<int, QString>> entries() const;
    // The text shown for a raw value: the table's, else the number.
    QString entryText(int value) const;
    // The list while it is open, else null.
    QMenu *openMenu() const;
    // Opens the list below the popup.
    void showMenu();

    QSize sizeHint() const override;

public slots:
    // Shows the entry at position on the list; writes nothing and emits nothing. A
    // position off the list is ignored.
    void setSelection(int position);
    void forceDynamicListRecreation(int flags);

signals:
    void rawSelectionChanged(int value, CPopup *popup);
    void rawSelectionChanged(int value);
    void selectionChanged(int position);
    void dynamicListCreated(CPopup *popup);

protected:
    void showValue(const TParameterKey &key, int value) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isRemoved(int value) const;
    QString tableText(int value, bool *found) const;
    void announce(int value);
    // The list as a grid of columns inside the menu.
    void addColumns(QMenu *menu, const QList<QPair<int, QString>> &list, QAction **current);
    // Groups by setGroupOverride, else by the group match count: (first, count) on list.
    QList<QPair<qsizetype, qsizetype>> groups(const QList<QPair<int, QString>> &list) const;
    // The user picked value from the list or by key.
    void userPick(int value);

    int m_tableId = -1;
    QSize m_labelSize;
    QList<QPair<int, int>> m_removed;
    QList<int> m_groups;
    QColor m_textColour;
    QColor m_focusColour;
    int m_columns = 1;
    QStringList m_labels;
    int m_groupMatch = 0;
    int m_listFlags = 0;
    NS_Utilities::IConfirmUserAction *m_confirm = nullptr;
    int m_raw = 0;
    QString m_text;
    bool m_hasText = false;
    QPointer<QMenu> m_menu;
};
