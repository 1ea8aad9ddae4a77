#pragma once

#include "png/shrink/shrink_options.h"

class QSettings;

namespace tavlo {

// What the user chooses for a run of the many-files window.
struct ManyFilesChoices {
    ShrinkOptions Shrink;
    // A GIF or BMP file gets a PNG file beside it; otherwise it is passed over.
    bool MakePngs = true;
};

// The choices of the last run, or the smallest-files mode's defaults.
ManyFilesChoices LoadChoices(QSettings& settings);
void SaveChoices(QSettings& settings, const ManyFilesChoices& choices);

}  // namespace tavlo
