#pragma once

#include <QByteArray>
#include <QList>

class QImage;

// Writes frames as one looping MNG animation. Qt reads MNG through its image format
// plug-in but writes none: the file is made here, chunk by chunk, each frame a FRAM
// chunk followed by that frame's PNG stream (IHDR, IDAT, IEND) without its signature.
class CMngWriter
{
public:
    // ticksPerFrame at 100 ticks a second. Empty when a frame cannot be encoded.
    static QByteArray write(const QList<QImage> &frames, int ticksPerFrame);
};
