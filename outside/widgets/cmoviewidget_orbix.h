#pragma once

#include "widgets_global.h"

#include <QStringList>
#include <QWidget>

class QMovie;

// An animation strip (the tape deck's turning reels) played from one of a list of files
// in a folder: setPathPrefix gives the folder, setImageFileNameList the files ("a.mng;
// b.mng"), toggleMovie(on) picks the second (on) or the first, playBackSpeed(fast) plays
// it at twice the speed. It plays only while shown. A missing or unreadable file, or a
// platform without a reader for it, shows a still strip instead.
class ORBIX_WIDGETS_EXPORT CMovieWidget_orbix : public QWidget
{
    Q_OBJECT

public:
    explicit CMovieWidget_orbix(QWidget *parent = nullptr, const char *name = nullptr);
    ~CMovieWidget_orbix() override;

    void setPathPrefix(const QString &folder);
    QString pathPrefix() const { return m_prefix; }
    void setImageFileNameList(const QString &names);
    QStringList imageFileNames() const { return m_names; }
    // The file shown now (empty when none), and whether it plays.
    QString currentFile() const;
    bool isPlaying() const;
    bool isFast() const { return m_fast; }
    int frameNumber() const;

    QSize sizeHint() const override;

public slots:
    void toggleMovie(bool second);
    void playBackSpeed(bool fast);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void load();

    QString m_prefix;
    QStringList m_names;
    int m_index = 0;
    bool m_fast = false;
    QMovie *m_movie = nullptr;
};
