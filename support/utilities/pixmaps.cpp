/*
 * Loads pictures by name, recolours them pixel by pixel, draws cells out of picture strips and
 * covers widgets with a faded image of themselves. Covering builds on createDisabledImage(): the
 * widget is pictured first, the picture becomes the background of a cover child, and then the
 * other visible children are hidden. The state of a covered widget lives in the widget tree
 * itself, as the cover's object name and a property on each hidden child.
 */
#include "nsutilities.h"
#include "picturerepository.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>

namespace NS_Utilities {

namespace {

const char kCoverName[] = "1976_disabled_widget_name_1965";
// Marks the children that a cover hid, so that uncovering shows those and no others.
const char kHiddenByCover[] = "_orbix_hiddenByCover";

} // namespace

QPixmap loadPixmap(const QString &name)
{
    const QString registered = findPicture(name);
    if (!registered.isEmpty()) {
        // A registered file that does not decode as a picture falls through to the images folder.
        QPixmap pixmap(registered);
        if (!pixmap.isNull())
            return pixmap;
    }
    // Without a name the path below would be the images folder itself.
    if (name.isEmpty())
        return QPixmap();
    return QPixmap(QDir::currentPath() + QLatin1String("/images/") + name);
}

void createDisabledImage(QWidget *widget, QPixmap *out)
{
    if (!widget || !out)
        return;
    QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            const QRgb pixel = image.pixel(x, y);
            int h, s, v;
            QColor(qRed(pixel), qGreen(pixel), qBlue(pixel)).getHsv(&h, &s, &v);
            // Takes away 85% of the saturation and moves the brightness 65% of the way to white: s
            // 200 becomes 30, v 100 becomes 200. A grey pixel has hue -1, which fromHsv accepts.
            s = std::clamp(s - static_cast<int>(static_cast<float>(s) * 0.85f), 0, 255);
            v = std::clamp(v + static_cast<int>(static_cast<float>(255 - v) * 0.65f), 0, 255);
            const QColor faded = QColor::fromHsv(h, s, v);
            image.setPixel(x, y, qRgba(faded.red(), faded.green(), faded.blue(), 255));
        }
    }
    *out = QPixmap::fromImage(image);
}

QImage applyGreyTransformation(const QPixmap &pixmap)
{
    // Whatever depth the pixmap has, the pixel work is done on 32-bit pixels.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // The weights add up to 100, so white stays 255. Pure red gives 142; pure blue gives
            // 28 and is raised to 50.
            const int grey = std::max(50, (56 * qRed(p) + 33 * qGreen(p) + 11 * qBlue(p)) / 100);
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

void drawPartialPixmap(QPainter &painter, const QPoint &cell, const QPixmap &strip, const QSize &grid,
                       const QPoint *at)
{
    const int columns = grid.width();
    const int rows = grid.height();
    if (columns <= 0 || rows <= 0 || strip.isNull() || cell.y() < 0 || cell.y() >= rows)
        return;
    // Whole pixels: a strip 100 wide with 3 columns has cells of 33, and the pixel left over
    // belongs to no cell.
    const int cellWidth = strip.width() / columns;
    const int cellHeight = strip.height() / rows;
    const QPoint target = at ? *at : QPoint(0, 0);
    painter.drawPixmap(target.x(), target.y(), strip, cell.x() * cellWidth, cell.y() * cellHeight, cellWidth,
                       cellHeight);
}

void hideShowWidgets(bool hide, QWidget *widget, bool discard)
{
    if (!widget)
        return;
    QWidget *cover = widget->findChild<QWidget *>(QLatin1String(kCoverName));
    if (discard && cover) {
        delete cover;
        cover = nullptr;
    }
    if (hide && discard) {
        // Deferred to the event loop, so code further up the call stack can still finish with the
        // widget.
        widget->deleteLater();
        return;
    }
    if (!hide && discard) {
        widget->show();
        return;
    }
    // Listed before a new cover is made; an older cover is in the list, so both loops below skip
    // it.
    const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    if (hide) {
        if (!cover) {
            cover = new QWidget(widget);
            cover->setObjectName(QLatin1String(kCoverName));
        } else if (!cover->isHidden()) {
            // A cover that is up means the widget is already hidden; a second picture would show
            // the cover and fade it again.
            return;
        }
        QPixmap faded;
        // Must come before the children are hidden and the cover is shown, or the picture would
        // lack the children.
        createDisabledImage(widget, &faded);
        cover->setGeometry(0, 0, widget->width(), widget->height());
        QPalette palette = cover->palette();
        palette.setBrush(QPalette::Window, QBrush(faded));
        cover->setPalette(palette);
        cover->setAutoFillBackground(true);
        cover->raise();
        cover->show();
        for (QWidget *child : children) {
            // A child that was hidden beforehand gets no mark, so uncovering leaves it hidden.
            if (child == cover || child->isHidden())
                continue;
            child->setProperty(kHiddenByCover, true);
            child->hide();
        }
        return;
    }
    if (cover)
        cover->hide();
    for (QWidget *child : children) {
        if (child == cover || !child->property(kHiddenByCover).toBool())
            continue;
        // Setting an invalid value removes the dynamic property, so the next cover starts without
        // old marks.
        child->setProperty(kHiddenByCover, QVariant());
        child->show();
    }
}

} // namespace NS_Utilities
