// Draws the pictures of one manifest into a folder: the build runs it for every plug-in
// that has pictures. Built without the project's libraries and sanitizers; it paints on
// images only, so it needs no display (the build still runs it offscreen).

#include "cmngwriter.h"
#include "cpicturemanifest.h"
#include "cpicturepainter.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace {
// 8 hundredths of a second: 12.5 frames a second.
constexpr int kFilmTicksPerFrame = 8;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3) {
        err << "usage: orbix-picturegen <manifest> <output folder>\n";
        return 2;
    }
    CPictureManifest manifest;
    QString error;
    if (!manifest.read(args[1], &error)) {
        err << "orbix-picturegen: " << args[1] << ": " << error << '\n';
        return 1;
    }
    QDir out(args[2]);
    if (!out.mkpath(QStringLiteral("."))) {
        err << "orbix-picturegen: cannot make " << args[2] << '\n';
        return 1;
    }
    for (const TPictureDefinition &picture : manifest.pictures()) {
        // Written whole or not at all, so that an interrupted build leaves no half picture.
        QSaveFile file(out.filePath(picture.name));
        bool written = file.open(QIODevice::WriteOnly);
        if (written && picture.kind == TPictureDefinition::Film) {
            QList<QImage> frames;
            for (int frame = 0; frame < picture.states; ++frame)
                frames.append(CPicturePainter::paintFilmFrame(picture, frame));
            const QByteArray film = CMngWriter::write(frames, kFilmTicksPerFrame);
            written = !film.isEmpty() && file.write(film) == film.size();
        } else if (written) {
            written = CPicturePainter::paint(picture).save(&file, "PNG");
        }
        if (!written || !file.commit()) {
            err << "orbix-picturegen: cannot write " << file.fileName() << '\n';
            return 1;
        }
    }
    return 0;
}
