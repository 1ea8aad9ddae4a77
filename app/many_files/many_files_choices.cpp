#include "app/many_files/many_files_choices.h"

#include <QSettings>
#include <algorithm>

namespace tavlo {

namespace {

const char* const kGroup = "ManyFiles";

}  // namespace

ManyFilesChoices LoadChoices(QSettings& settings) {
    const ManyFilesChoices defaults;
    ManyFilesChoices choices;
    settings.beginGroup(kGroup);
    // A hand-edited value out of range falls back to the nearest effort.
    choices.Shrink.Effort =
        std::clamp(settings.value("Effort", defaults.Shrink.Effort).toInt(), 1, 3);
    choices.Shrink.Zopfli = settings.value("Zopfli", defaults.Shrink.Zopfli).toBool();
    choices.Shrink.Strip = MetadataPolicyNamed(settings.value("Metadata").toString().toStdString())
                               .value_or(MetadataPolicy::Safe);
    choices.Shrink.KeepInterlace =
        settings.value("KeepInterlace", defaults.Shrink.KeepInterlace).toBool();
    choices.MakePngs = settings.value("MakePngs", defaults.MakePngs).toBool();
    choices.OutFolder = settings.value("OutFolder").toString().toStdString();
    choices.OriginalsToTrash =
        choices.OutFolder.empty() && settings.value("OriginalsToTrash").toBool();
    settings.endGroup();
    return choices;
}

void SaveChoices(QSettings& settings, const ManyFilesChoices& choices) {
    settings.beginGroup(kGroup);
    settings.setValue("Effort", choices.Shrink.Effort);
    settings.setValue("Zopfli", choices.Shrink.Zopfli);
    settings.setValue("Metadata", NameOf(choices.Shrink.Strip));
    settings.setValue("KeepInterlace", choices.Shrink.KeepInterlace);
    settings.setValue("MakePngs", choices.MakePngs);
    settings.setValue("OutFolder", QString::fromStdString(choices.OutFolder));
    settings.setValue("OriginalsToTrash", choices.OriginalsToTrash);
    settings.endGroup();
}

QString RunNotice(const ManyFilesChoices& choices) {
    const QString folder = QString::fromStdString(choices.OutFolder);
    QString notice = !folder.isEmpty()
                         ? "Smaller PNG files are written into " + folder + "; the originals stay"
                     : choices.OriginalsToTrash
                         ? "Smaller PNG files replace their originals, which go to the trash"
                         : "Smaller PNG files replace their originals";
    switch (choices.Shrink.Strip) {
        case MetadataPolicy::Safe:
            notice += "; text, time and camera data go, colour, orientation and print size stay";
            break;
        case MetadataPolicy::All: notice += "; all metadata goes but the orientation"; break;
        case MetadataPolicy::None: notice += "; every chunk stays"; break;
    }
    if (choices.MakePngs) {
        notice += folder.isEmpty() ? "; GIF and BMP files get a PNG file beside them"
                                   : "; GIF and BMP files get a PNG file there";
    }
    return notice + ".";
}

}  // namespace tavlo
