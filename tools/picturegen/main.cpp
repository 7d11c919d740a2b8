// Draws the pictures of one manifest into a folder: the build runs it for every plug-in
// that has pictures. Built without the project's libraries and sanitizers; it paints on
// images only, so it needs no display (the build still runs it offscreen).

#include "cpicturemanifest.h"
#include "cpicturepainter.h"

#include <QDir>
#include <QCoreApplication>
#include <QImage>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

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
        if (!file.open(QIODevice::WriteOnly) || !CPicturePainter::paint(picture).save(&file, "PNG") || !file.commit()) {
            err << "orbix-picturegen: cannot write " << file.fileName() << '\n';
            return 1;
        }
    }
    return 0;
}
