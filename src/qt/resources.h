#pragma once
#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's icon "PROGRAM": a 32 x 32 picture in a 16-colour palette,
// drawn here rather than loaded.
QPixmap ProgramPixmap();
QIcon ProgramIcon();

// The bitmap "B3": 2 x 2 pixels, top row white, bottom row light grey
// (210, 210, 210). Stretched over a strip it makes a white-over-grey band.
QImage B3Bitmap();
