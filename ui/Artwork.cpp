#include "Artwork.h"

#include <QCoreApplication>
#include <QImageReader>

namespace {

// Read as the PNG they are: left to find the format, Qt loads every image
// format plugin there is to ask it, a tenth of the time to the first paint.
QPixmap png(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

struct Artwork {
    QPixmap picture = png(QStringLiteral(":/assets/vexlor.png"));
    QPixmap logo = png(QStringLiteral(":/assets/splash-logo.png"));
    QIcon icon{picture};

    Artwork()
    {
        for (int factor : {2, 3, 4})
            icon.addPixmap(picture.scaled(picture.size() * factor, Qt::IgnoreAspectRatio,
                                          Qt::FastTransformation));
    }
};

Artwork *shared = nullptr;

const Artwork &artwork()
{
    if (!shared) {
        shared = new Artwork;
        // Pixmaps must go before the application that made them.
        qAddPostRoutine([] {
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}

} // namespace

QIcon appIcon()
{
    return artwork().icon;
}

QPixmap appPicture()
{
    return artwork().picture;
}

QPixmap splashLogo()
{
    return artwork().logo;
}
