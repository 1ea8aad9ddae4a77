#pragma once

#include <QString>
#include <string>

#include "png/shrink/shrink_options.h"

class QSettings;

namespace tavlo {

// What the user chooses for a run of the many-files window.
struct ManyFilesChoices {
    ShrinkOptions Shrink;
    // A GIF or BMP file gets a PNG file beside it; otherwise it is passed over.
    bool MakePngs = true;
    // The results go into this folder and the originals stay as they are;
    // empty: a smaller PNG file replaces its original.
    std::string OutFolder;
    // A PNG file that a smaller one replaces goes to the desktop's trash.
    bool OriginalsToTrash = false;
};

// One line that says what a run with the choices will do to the files.
QString RunNotice(const ManyFilesChoices& choices);

// The choices of the last run, or the smallest-files mode's defaults.
ManyFilesChoices LoadChoices(QSettings& settings);
void SaveChoices(QSettings& settings, const ManyFilesChoices& choices);

}  // namespace tavlo
