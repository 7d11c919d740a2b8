/*
 * Plays one of several animation files as a strip, or paints a still strip when there is nothing
 * to play. The setters for folder, file list and choice all go through load(), which replaces the
 * movie, so they may be called in any order. The movie's frameChanged signal schedules repaints,
 * and paintEvent draws its current pixmap. Show and hide events start, pause and resume it.
 */
#include "cmoviewidget_orbix.h"

#include <QDir>
#include <QFileInfo>
#include <QMovie>
#include <QPainter>

CMovieWidget_orbix::CMovieWidget_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CMovieWidget_orbix::~CMovieWidget_orbix() = default;

void CMovieWidget_orbix::setPathPrefix(const QString &folder)
{
    m_prefix = folder;
    load();
}

void CMovieWidget_orbix::setImageFileNameList(const QString &names)
{
    // Skipping empty parts keeps the indexes dense: "a.mng;;b.mng" gives two names, with b.mng at
    // index 1.
    m_names = names.split(u';', Qt::SkipEmptyParts);
    load();
}

void CMovieWidget_orbix::toggleMovie(bool second)
{
    const int index = second ? 1 : 0;
    // The same choice plays on undisturbed, but with no movie loaded the file is tried again.
    if (index == m_index && m_movie)
        return;
    m_index = index;
    load();
}

void CMovieWidget_orbix::playBackSpeed(bool fast)
{
    m_fast = fast;
    if (m_movie)
        m_movie->setSpeed(fast ? 200 : 100);
}

QString CMovieWidget_orbix::currentFile() const
{
    // A choice past the end of the list gives no file, so a list of one name shows the still strip
    // once the second is picked.
    if (m_index >= m_names.size() || m_prefix.isEmpty())
        return QString();
    // Joined by QDir: a folder given with or without its closing "/" alike.
    return QDir(m_prefix).filePath(m_names[m_index].trimmed());
}

void CMovieWidget_orbix::load()
{
    delete m_movie;
    m_movie = nullptr;
    const QString file = currentFile();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        auto *movie = new QMovie(file, QByteArray(), this);
        if (movie->isValid()) {
            m_movie = movie;
            m_movie->setCacheMode(QMovie::CacheAll);
            // A new QMovie starts at 100 percent, so the stored speed has to be applied again
            // after a reload.
            m_movie->setSpeed(m_fast ? 200 : 100);
            connect(m_movie, &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
            // Hidden, it loads the first frame without running; showEvent later finds NotRunning
            // and starts it.
            if (isVisible())
                m_movie->start();
            else
                m_movie->jumpToFrame(0);
        } else {
            delete movie;
        }
    }
    update();
}

bool CMovieWidget_orbix::isPlaying() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

int CMovieWidget_orbix::frameNumber() const
{
    return m_movie ? m_movie->currentFrameNumber() : -1;
}

void CMovieWidget_orbix::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_movie) {
        if (m_movie->state() == QMovie::Paused)
            m_movie->setPaused(false);
        else if (m_movie->state() == QMovie::NotRunning)
            m_movie->start();
    }
}

void CMovieWidget_orbix::hideEvent(QHideEvent *event)
{
    if (m_movie && m_movie->state() == QMovie::Running)
        m_movie->setPaused(true);
    QWidget::hideEvent(event);
}

QSize CMovieWidget_orbix::sizeHint() const
{
    return QSize(530, 37);
}

void CMovieWidget_orbix::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap frame = m_movie ? m_movie->currentPixmap() : QPixmap();
    if (!frame.isNull()) {
        painter.drawPixmap(0, 0, frame);
        return;
    }
    // The still strip: the deck's track without reels that turn.
    painter.fillRect(rect(), QColor(0x1a, 0x1b, 0x22));
    painter.setPen(QColor(0x3c, 0x40, 0x50));
    painter.drawLine(0, height() - 4, width() - 1, height() - 4);
}
