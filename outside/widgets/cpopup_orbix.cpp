#include "cpopup_orbix.h"

#include "controlpainting.h"

#include <iconfirmuseraction.h>
#include <imemapi.h>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
// Value tables are short; the bound keeps a table without end from hanging the list.
constexpr int kMaxEntries = 4096;
constexpr int kDropMarkWidth = 10;
} // namespace

CPopup_orbix::CPopup_orbix(QWidget *parent, const char *name) : QWidget(parent), TBoundWidget_orbix(this)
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
    m_removed.append({std::min(first, last), std::max(first, last)});
}

void CPopup_orbix::setGroupOverride(const QString &sizes)
{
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

QList<QPair<int, QString>> CPopup_orbix::entries() const
{
    QList<QPair<int, QString>> list;
    IMemAPI *model = memAPI();
    if (!model || m_tableId < 0)
        return list;
    for (int value = 0; value < kMaxEntries; ++value) {
        QString text;
        if (model->valueText(short(value), m_tableId, &text, 0, value, 0, elementId(), parameterNumber()) != S_OK)
            break;
        if (!isRemoved(value))
            list.append({value, text});
    }
    return list;
}

QString CPopup_orbix::entryText(int value) const
{
    if (IMemAPI *model = memAPI(); model && m_tableId >= 0 && value >= 0 && value < kMaxEntries) {
        QString text;
        if (model->valueText(short(value), m_tableId, &text, 0, value, 0, elementId(), parameterNumber()) == S_OK)
            return text;
    }
    return QString::number(value);
}

QMenu *CPopup_orbix::openMenu() const
{
    return m_menu;
}

void CPopup_orbix::showMenu()
{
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
        action->setData(entry.first);
        action->setCheckable(true);
        if (entry.first == m_raw) {
            action->setChecked(true);
            current = action;
        }
    };
    qsizetype at = 0;
    for (int size : std::as_const(m_groups)) {
        if (at >= list.size())
            break;
        const qsizetype count = std::min<qsizetype>(size, list.size() - at);
        if (count == 1) {
            addEntry(menu, list[at]);
        } else {
            QMenu *group = menu->addMenu(
                QStringLiteral("%1 - %2").arg(list[at].second, list[at + count - 1].second));
            for (qsizetype i = at; i < at + count; ++i) {
                addEntry(group, list[i]);
                if (list[i].first == m_raw) {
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
    connect(menu, &QMenu::triggered, this, [this](QAction *action) { userPick(action->data().toInt()); });
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    m_menu = menu;
    if (current && current->parent() == menu)
        menu->setActiveAction(current);
    menu->popup(mapToGlobal(QPoint(0, height())));
}

void CPopup_orbix::userPick(int value)
{
    if (value == m_raw)
        return;
    // The question may run a modal dialog, during which the window may close.
    const QPointer<CPopup_orbix> alive(this);
    if (m_confirm && FAILED(m_confirm->confirm(this, m_raw, value)))
        return;
    if (!alive)
        return;
    if (isBound() && FAILED(writeUserValue(value)))
        return;
    m_raw = value;
    update();
    emit rawSelectionChanged(value, this);
}

void CPopup_orbix::showValue(const TParameterKey &, int value)
{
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
    const int labelWidth = m_labelSize.isValid() ? std::min(m_labelSize.width(), width() - 4)
                                                 : width() - kDropMarkWidth;
    const QRect label(1, 0, std::max(0, labelWidth - 1), height());
    const QColor text = m_textColour.isValid() ? m_textColour : pal.color(QPalette::ButtonText);
    painter.setPen(isEnabled() ? text : pal.color(QPalette::Disabled, QPalette::ButtonText));
    NS_ControlPainting::drawFittedText(painter, label, entryText(m_raw), Qt::AlignLeft | Qt::AlignVCenter);
    // The drop mark: a small triangle pointing down, centred in the rest.
    const int markWidth = std::min(6, std::max(4, width() - labelWidth - 2));
    const int x = labelWidth + (width() - labelWidth - markWidth) / 2;
    const int y = (height() - markWidth / 2) / 2;
    QPainterPath mark;
    mark.moveTo(x, y);
    mark.lineTo(x + markWidth, y);
    mark.lineTo(x + markWidth / 2.0, y + markWidth / 2.0);
    mark.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(mark, painter.pen().color());
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (hasFocus())
        NS_ControlPainting::drawFocusFrame(painter, this);
}
