#include "Artwork.h"

#include <QCoreApplication>

namespace {

struct Artwork {
    QPixmap picture{QStringLiteral(":/assets/vexlor.png")};
    QPixmap logo{QStringLiteral(":/assets/splash-logo.png")};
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
