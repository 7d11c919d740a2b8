/*
 * Offers the entries of a text table in a pop-up list and reports the user's choice. entries()
 * rebuilds the list on each call from the table or the fixed labels, less the removed ranges, so
 * raw values and list positions part as soon as a range is left out. showMenu() lays the list out
 * flat, in submenus or in columns, and a choice from there or by key ends in userPick(), which
 * asks, writes, stores and then announces. Changes from code go through setRawSelection(), which
 * itself only stores and repaints.
 */
#include "cpopup_orbix.h"

#include "controlpainting.h"

#include <iconfirmuseraction.h>
#include <imemapi.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QWidgetAction>

namespace {
// Value tables are short; the bound keeps a table without end from hanging the list.
constexpr int kMaxEntries = 4096;
// The width kept free for the mark when no label size is set.
constexpr int kDropMarkWidth = 10;

// The keys of a list in columns: arrows move between the entries as they stand, Return
// and Enter pick as Space does.
class ColumnKeys : public QObject
{
public:
    // The parent is the grid that also owns the buttons, so filter and buttons go together. rows
    // is the height of a column, and so the distance in the list between neighbours side by side.
    ColumnKeys(QObject *parent, const QList<QToolButton *> &entries, qsizetype rows)
        : QObject(parent)
        , m_entries(entries)
        , m_rows(rows)
    {
        for (QToolButton *entry : entries)
            entry->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const qsizetype at = m_entries.indexOf(static_cast<QToolButton *>(watched));
        if (at < 0)
            return false;
        // The list runs down the columns: with 3 rows, entry 4 has 3 above, 5 below, 1 to the left
        // and 7 to the right. Up from the top of a column goes on to the bottom of the one before,
        // as from 3 to 2.
        qsizetype to = -1;
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
            to = at - 1;
            break;
        case Qt::Key_Down:
            to = at + 1;
            break;
        case Qt::Key_Left:
            to = at - m_rows;
            break;
        case Qt::Key_Right:
            to = at + m_rows;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Takes the same path as the mouse: the clicked handler closes the menu and calls
            // userPick().
            m_entries[at]->click();
            return true;
        default:
            return false;
        }
        if (to >= 0 && to < m_entries.size())
            m_entries[to]->setFocus(Qt::TabFocusReason);
        // Consumed even when there is no entry that way, so the button's own arrow handling does
        // not run.
        return true;
    }

private:
    const QList<QToolButton *> m_entries;
    const qsizetype m_rows;
};

} // namespace

CPopup_orbix::CPopup_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setFocusPolicy(Qt::StrongFocus);
}

CPopup_orbix::~CPopup_orbix()
{
    // No report may reach the popup while its members go.
    unbind();
}

void CPopup_orbix::setNamedAddress(const QString &address)
{
    TBoundWidget_orbix::setNamedAddress(address);
    update();
}

void CPopup_orbix::setTableId(int table)
{
    m_tableId = table;
    update();
}

void CPopup_orbix::setLabelSize(const QSize &size)
{
    m_labelSize = size;
    update();
}

void CPopup_orbix::removeMenuRange(int first, int last)
{
    // Ranges hold raw values, not list positions, and may overlap. The ends are put in order, so
    // (7, 3) removes 3 to 7 as well.
    m_removed.append({std::min(first, last), std::max(first, last)});
}

void CPopup_orbix::setGroupOverride(const QString &sizes)
{
    // With no sizes left, after an empty text or a bad part, groups() falls back to matching the
    // texts' first letters.
    m_groups.clear();
    for (const QString &part : sizes.split(';', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        // A size that is no positive number would shift every group after it.
        if (!ok || size <= 0) {
            m_groups.clear();
            return;
        }
        m_groups.append(size);
    }
}

void CPopup_orbix::setButtonTextColor(const QColor &colour)
{
    m_textColour = colour;
    update();
}

void CPopup_orbix::setFocusColor(const QColor &colour)
{
    m_focusColour = colour;
    update();
}

void CPopup_orbix::setColumnsCount(int columns)
{
    m_columns = std::clamp(columns, 1, 64);
}

void CPopup_orbix::setLabels(const QStringList &labels)
{
    // Labels past the bound could not be reached, as tableText() refuses their values.
    m_labels = labels.mid(0, kMaxEntries);
    update();
}

void CPopup_orbix::setGroupMatchCount(int count)
{
    m_groupMatch = std::max(0, count);
}

void CPopup_orbix::forceDynamicListRecreation(int flags)
{
    // An open menu was built with the old flags and ranges, so it is closed. The signal comes
    // last: ranges that its receivers remove would be lost if the clearing followed it.
    m_listFlags = flags;
    m_removed.clear();
    if (m_menu)
        m_menu->close();
    update();
    emit dynamicListCreated(this);
}

void CPopup_orbix::setSelectText(int value, bool notify)
{
    // Stored before the signals go out, so a receiver that reads the popup finds the new value.
    setRawSelection(value);
    if (notify)
        announce(value);
}

int CPopup_orbix::positionOf(int value) const
{
    // With raw value 2 removed from 0 to 3, value 3 stands at position 2, and value 2 gives -1.
    const QList<QPair<int, QString>> list = entries();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].first == value)
            return int(i);
    }
    return -1;
}

int CPopup_orbix::valueAt(int position) const
{
    const QList<QPair<int, QString>> list = entries();
    return position >= 0 && position < list.size() ? list[position].first : -1;
}

void CPopup_orbix::setSelection(int position)
{
    const int value = valueAt(position);
    // Entries have raw values from 0 up, so a negative result can only mean a position off the
    // list.
    if (value >= 0)
        setRawSelection(value);
}

void CPopup_orbix::announce(int value)
{
    emit rawSelectionChanged(value, this);
    emit rawSelectionChanged(value);
    // Carries -1 when the value is not on the list, for example because its range was removed.
    emit selectionChanged(positionOf(value));
}

void CPopup_orbix::setUserConfirmAction(NS_Utilities::IConfirmUserAction *confirm)
{
    m_confirm = confirm;
}

void CPopup_orbix::setRawSelection(int value)
{
    m_raw = value;
    update();
}

bool CPopup_orbix::isRemoved(int value) const
{
    for (const QPair<int, int> &range : m_removed) {
        if (value >= range.first && value <= range.second)
            return true;
    }
    return false;
}

QString CPopup_orbix::tableText(int value, bool *found) const
{
    *found = false;
    // The upper bound also keeps the cast to short below from losing anything.
    if (value < 0 || value >= kMaxEntries)
        return QString();
    if (IMemAPI *model = memAPI(); model && m_tableId >= 0) {
        QString text;
        *found = model->valueText(short(value), m_tableId, &text, 0, value, m_listFlags, elementId(), parameterNumber())
            == S_OK;
        return text;
    }
    // Labels count only without a table id. With an id but no model nothing is found, and the list
    // stays empty.
    if (m_tableId < 0 && value < m_labels.size()) {
        *found = true;
        return m_labels[value];
    }
    return QString();
}

QList<QPair<int, QString>> CPopup_orbix::entries() const
{
    QList<QPair<int, QString>> list;
    // The end of the table is found by asking: the first value without a text stops the loop,
    // while a removed one is merely skipped.
    for (int value = 0; value < kMaxEntries; ++value) {
        bool found = false;
        const QString text = tableText(value, &found);
        if (!found)
            break;
        if (!isRemoved(value))
            list.append({value, text});
    }
    return list;
}

void CPopup_orbix::setText(const QString &text)
{
    m_text = text;
    // A flag of its own, so that an empty text set here still replaces the number in paintEvent().
    m_hasText = true;
    update();
}

QString CPopup_orbix::entryText(int value) const
{
    bool found = false;
    // Asks the table and not entries(), so a removed value still shows its text when it is the
    // current one.
    const QString text = tableText(value, &found);
    return found ? text : QString::number(value);
}

QMenu *CPopup_orbix::openMenu() const
{
    return m_menu;
}

void CPopup_orbix::showMenu()
{
    // The pointer clears itself when the menu is deleted, which is a little after it closes; until
    // then a second call does nothing.
    if (m_menu)
        return;
    const QList<QPair<int, QString>> list = entries();
    if (list.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("CPopup_orbix_menu"));
    QAction *current = nullptr;
    const auto addEntry = [this, &current](QMenu *into, const QPair<int, QString> &entry) {
        QAction *action = into->addAction(entry.second);
        // The raw value travels with the action, so entries with equal texts stay distinct.
        action->setData(entry.first);
        action->setCheckable(true);
        if (entry.first == m_raw) {
            action->setChecked(true);
            current = action;
        }
    };
    if (m_columns > 1) {
        addColumns(menu, list, &current);
    } else {
        // The place of the next entry not yet in the menu. With 10 entries and sizes 4 and 3, two
        // submenus take places 0 to 6, and 7 to 9 follow as plain entries.
        qsizetype at = 0;
        for (const auto &[first, count] : groups(list)) {
            for (; at < first; ++at)
                addEntry(menu, list[at]);
            // A group of one becomes a plain entry, since a submenu would only add a step.
            if (count == 1) {
                addEntry(menu, list[at]);
            } else {
                // The two-argument arg() fills both places in one pass, so a "%2" within the first
                // text is left as it is.
                QMenu *group
                    = menu->addMenu(QStringLiteral("%1 - %2").arg(list[at].second, list[at + count - 1].second));
                for (qsizetype i = at; i < at + count; ++i) {
                    addEntry(group, list[i]);
                    if (list[i].first == m_raw) {
                        // The check mark is hidden until the submenu opens, so the submenu's title
                        // is made bold to lead to it.
                        QFont bold = group->menuAction()->font();
                        bold.setBold(true);
                        group->menuAction()->setFont(bold);
                    }
                }
            }
            at += count;
        }
        for (; at < list.size(); ++at)
            addEntry(menu, list[at]);
    }
    // QMenu also emits triggered for actions in its submenus, so one connection serves the grouped
    // entries too. The buttons of a column list call userPick() themselves.
    connect(menu, &QMenu::triggered, this, [this](QAction *action) { userPick(action->data().toInt()); });
    // Deletion is deferred because aboutToHide is emitted from the menu's own code, which still
    // runs afterwards.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    m_menu = menu;
    // An entry inside a submenu has that submenu as parent and cannot be the active action of the
    // top menu.
    if (current && current->parent() == menu)
        menu->setActiveAction(current);
    // Returns at once, unlike exec(); the pick arrives later through the connections.
    menu->popup(mapToGlobal(QPoint(0, height())));
}

QList<QPair<qsizetype, qsizetype>> CPopup_orbix::groups(const QList<QPair<int, QString>> &list) const
{
    QList<QPair<qsizetype, qsizetype>> found;
    if (!m_groups.isEmpty()) {
        // Sizes 6 and 6 on 10 entries give (0, 6) and (6, 4): the last group is cut to what is
        // left, and further sizes are dropped.
        qsizetype at = 0;
        for (int size : m_groups) {
            if (at >= list.size())
                break;
            const qsizetype count = std::min<qsizetype>(size, list.size() - at);
            found.append({at, count});
            at += count;
        }
        return found;
    }
    if (m_groupMatch <= 0)
        return found;
    // The letters a text starts with, up to the first digit, at most groupMatchCnt.
    const auto stem = [this](const QString &text) {
        // With a match count of 3, "Ch12" gives "Ch" and "Bus1" gives "Bus". "Main 1" gives
        // nothing, as no digit has come after three letters.
        qsizetype n = 0;
        while (n < text.size() && n < m_groupMatch && !text[n].isDigit())
            ++n;
        return n < text.size() && text[n].isDigit() ? text.left(n) : QString();
    };
    for (qsizetype at = 0; at < list.size();) {
        // Only neighbours join: "Ch1", "Ch2", "Main", "Ch3" give (0, 2), (2, 1) and (3, 1). An
        // empty stem matches nothing, so that entry stands alone.
        const QString key = stem(list[at].second);
        qsizetype end = at + 1;
        while (!key.isEmpty() && end < list.size() && stem(list[end].second) == key)
            ++end;
        found.append({at, end - at});
        at = end;
    }
    return found;
}

void CPopup_orbix::addColumns(QMenu *menu, const QList<QPair<int, QString>> &list, QAction **current)
{
    auto *grid = new QWidget(menu);
    grid->setObjectName(QStringLiteral("CPopup_orbix_columns"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    // Rounded up: 10 entries in 4 columns need 13 / 4 = 3 rows, filled 3, 3, 3 and 1. Fewer
    // columns may result, as 5 entries in 4 columns make 2 rows and so 3 columns.
    const qsizetype rows = (list.size() + m_columns - 1) / m_columns;
    QList<QToolButton *> entries;
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto *entry = new QToolButton(grid);
        entries << entry;
        entry->setText(list[i].second);
        entry->setCheckable(true);
        entry->setChecked(list[i].first == m_raw);
        entry->setAutoRaise(true);
        entry->setProperty("rawValue", list[i].first);
        entry->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Down the columns, as a list reads.
        layout->addWidget(entry, int(i % rows), int(i / rows));
        // The value is copied into the handler, because the list is gone by the time of a click.
        // The menu as context ends the connection with it.
        connect(entry, &QToolButton::clicked, menu, [this, menu, value = list[i].first] {
            menu->close();
            userPick(value);
        });
        // The arrow keys then start from the current entry.
        if (list[i].first == m_raw)
            entry->setFocus();
    }
    new ColumnKeys(grid, entries, rows);
    auto *action = new QWidgetAction(menu);
    // Hands the grid to the action, which belongs to the menu, so closing the menu frees them all.
    action->setDefaultWidget(grid);
    menu->addAction(action);
    *current = nullptr;
}

void CPopup_orbix::userPick(int value)
{
    // Choosing the current value again asks, writes and announces nothing.
    if (value == m_raw)
        return;
    // The question may run a modal dialog, during which the window may close.
    const QPointer<CPopup_orbix> alive(this);
    if (m_confirm && FAILED(m_confirm->confirm(this, m_raw, value)))
        return;
    if (!alive)
        return;
    // m_raw still holds the old value here, so a failed write leaves the display as it was and
    // sends no signal.
    if (isBound() && FAILED(writeUserValue(value)))
        return;
    m_raw = value;
    update();
    announce(value);
}

void CPopup_orbix::showValue(const TParameterKey &, int value)
{
    // A value reported by the binding is only shown; the selection signals are kept for picks and
    // setSelectText().
    setRawSelection(value);
}

void CPopup_orbix::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        showMenu();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CPopup_orbix::keyPressEvent(QKeyEvent *event)
{
    // Tested before the plain arrows below, otherwise Alt+Down would step to the next entry and
    // not open the list.
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4
        || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showMenu();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        // The next entry on the list in that direction, whether or not the value shown
        // now is on it.
        const QList<QPair<int, QString>> list = entries();
        // Relies on the ascending order of entries(). At raw value 5 with entries 2, 4 and 8, Down
        // stops at the first greater one, 8, and Up keeps the last smaller one, 4. The pointer
        // refers into list, so it is valid only in this block.
        const QPair<int, QString> *next = nullptr;
        for (const QPair<int, QString> &entry : list) {
            if (key == Qt::Key_Down && entry.first > m_raw) {
                next = &entry;
                break;
            }
            if (key == Qt::Key_Up && entry.first < m_raw)
                next = &entry;
        }
        if (next)
            userPick(next->first);
        return;
    }
    QWidget::keyPressEvent(event);
}

QSize CPopup_orbix::sizeHint() const
{
    return QSize(58, 11);
}

void CPopup_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.color(backgroundRole()));
    const int labelWidth
        = m_labelSize.isValid() ? std::min(m_labelSize.width(), width() - 4) : width() - kDropMarkWidth;
    const QRect label(1, 0, std::max(0, labelWidth - 1), height());
    const QColor text = m_textColour.isValid() ? m_textColour : pal.color(QPalette::ButtonText);
    painter.setPen(isEnabled() ? text : pal.color(QPalette::Disabled, QPalette::ButtonText));
    const QString shown = m_hasText && !memAPI() ? m_text : entryText(m_raw);
    NS_ControlPainting::drawFittedText(painter, label, shown, Qt::AlignLeft | Qt::AlignVCenter);
    // The drop mark: a small triangle pointing down, centred in the rest.
    const int markWidth = std::min(6, std::max(4, width() - labelWidth - 2));
    // At 58 by 11 without a label size, the label takes 48 and the mark 6, so x is 48 + 4 / 2 = 50
    // and y is (11 - 3) / 2 = 4.
    const int x = labelWidth + (width() - labelWidth - markWidth) / 2;
    const int y = (height() - markWidth / 2) / 2;
    QPainterPath mark;
    mark.moveTo(x, y);
    mark.lineTo(x + markWidth, y);
    mark.lineTo(x + markWidth / 2.0, y + markWidth / 2.0);
    mark.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    // Uses the pen's colour, so the mark turns to the disabled colour together with the text.
    painter.fillPath(mark, painter.pen().color());
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (hasFocus()) {
        if (m_focusColour.isValid()) {
            painter.setPen(m_focusColour);
            painter.setBrush(Qt::NoBrush);
            // drawRect() reaches one pixel past the rectangle's width and height, so without the
            // shrinking the right and bottom edges would be cut off.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        } else {
            NS_ControlPainting::drawFocusFrame(painter, this);
        }
    }
}
