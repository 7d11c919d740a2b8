#pragma once

// Whether the texts a person reads in a window show whole: each label, button, group
// title, name editor and value display, measured with the font it is drawn in, against
// the room its widget gives the text, and the widget against the parent it stands in.
// Pictures without text and hidden widgets are not looked at.
#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>

namespace TestLib {

namespace TextFitDetail {

// The ink of a line of text in font: its advance across, its glyphs' height up and down.
inline QSize inkSize(const QFont &font, const QString &text)
{
    const QFontMetrics metrics(font);
    return QSize(metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).height());
}

inline QString describe(const QWidget *widget, const QString &text, const QSize &needed, const QSize &room)
{
    return QStringLiteral("%1 (%2) \"%3\" in %4: needs %5 x %6, has %7 x %8")
        .arg(widget->objectName(), QString::fromLatin1(widget->metaObject()->className()), text,
             widget->window()->objectName())
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

// Qt's own buttons: the style gives their room, from their size hint.
inline bool laidOutByStyle(const QWidget *widget)
{
    return qobject_cast<const QPushButton *>(widget) || qobject_cast<const QRadioButton *>(widget)
        || qobject_cast<const QCheckBox *>(widget);
}

// The text a widget shows as a line of text and the room it draws the line in; false for
// a widget that shows no text of its own.
inline bool textAndRoom(const QWidget *widget, QString *text, QSize *room)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
            return false;
        *text = label->text();
        QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                      -label->margin());
        int indent = label->indent();
        if (indent < 0 && label->frameWidth() > 0)
            indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0 && !(label->alignment() & Qt::AlignHCenter))
            inside.setWidth(inside.width() - indent);
        *room = inside.size();
        return true;
    }
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget)) {
        *text = edit->text();
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                                            : 0;
        const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
        const QMargins margins = edit->textMargins();
        // QLineEdit keeps two pixels free on either side of its text.
        *room = QSize(contents.width() - margins.left() - margins.right() - 4,
                      contents.height() - margins.top() - margins.bottom());
        return true;
    }
    if (laidOutByStyle(widget)) {
        *text = static_cast<const QAbstractButton *>(widget)->text();
        *room = widget->size();
        return true;
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        // The console's buttons draw their text centred, a pixel in from either side.
        *text = button->text();
        *room = widget->rect().adjusted(1, 0, -1, 0).size();
        return true;
    }
    if (widget->inherits("CLabelDisplay_orbix")) {
        *text = widget->property("text").toString();
        *room = static_cast<const QFrame *>(widget)->contentsRect().adjusted(1, 0, -1, 0).size();
        return true;
    }
    return false;
}

inline QSize needed(const QWidget *widget, const QString &text)
{
    if (laidOutByStyle(widget))
        return widget->sizeHint();
    QSize size;
    for (const QString &line : text.split(QLatin1Char('\n')))
        size = size.expandedTo(inkSize(widget->font(), line));
    return size;
}

} // namespace TextFitDetail

// Each text of root and of the widgets in it that a person would see cut: wider or
// taller than its room, or standing out of its parent. Empty when all show whole.
inline QStringList textsThatDoNotFit(QWidget *root)
{
    using namespace TextFitDetail;
    QStringList misfits;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (widget != root && !widget->isVisibleTo(root))
            continue;
        if (const auto *group = qobject_cast<const QGroupBox *>(widget); group && !group->title().isEmpty()) {
            const QSize title = inkSize(group->font(), group->title());
            if (title.width() > group->width())
                misfits << describe(widget, group->title(), title, group->size());
        }
        QString text;
        QSize room;
        if (!textAndRoom(widget, &text, &room) || text.trimmed().isEmpty())
            continue;
        const QSize need = needed(widget, text);
        if (need.width() > room.width() || need.height() > room.height())
            misfits << describe(widget, text, need, room);
        else if (QWidget *parent = widget->parentWidget(); parent && widget != root && laidOutByStyle(widget)
                 && !parent->contentsRect().contains(widget->geometry()))
            // A layout may push a button past its group's edge.
            misfits << describe(widget, text, widget->size(), parent->contentsRect().intersected(widget->geometry()).size());
    }
    return misfits;
}

} // namespace TestLib
