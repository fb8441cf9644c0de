#pragma once

// Vexlor's own artwork (drawn by assets/make_artwork.py). Each is made once
// per process and shared: a window that built its own copies would fill
// Qt's pixmap cache with them every time it opens.

#include <QIcon>
#include <QPixmap>

// 32 x 32, 256 colours, with whole-factor copies for HiDPI.
QIcon appIcon();
QPixmap appPicture();
// 32 x 32, 16 colours.
QPixmap splashLogo();
