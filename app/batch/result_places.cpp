#include "app/batch/result_places.h"

#include <filesystem>
#include <map>

#include "app/open/image_file.h"
#include "platform/path.h"

namespace tavlo {

namespace fs = std::filesystem;

std::string ResultPath(const InputFile& file, const FileSettings& settings) {
    const bool png = ImageFileKindOf(file.Path) == ImageFileKind::Png;
    const std::string& base = settings.OutFolder.empty() ? file.Path : file.RelativePath;
    const std::string name = png ? base : ReplaceExtension(base, ".png");
    if (settings.OutFolder.empty()) return name;
    return (fs::path(settings.OutFolder) / name).string();
}

std::string CopyPath(const InputFile& file, const FileSettings& settings) {
    return (fs::path(settings.OutFolder) / file.RelativePath).string();
}

void MarkTakenResultPlaces(std::vector<InputFile>& files, const FileSettings& settings) {
    if (settings.OutFolder.empty()) return;
    std::map<std::string, const InputFile*> takers;
    for (InputFile& file : files) {
        const std::string place = fs::path(ResultPath(file, settings)).lexically_normal().string();
        const auto [taker, first] = takers.emplace(place, &file);
        if (!first) file.TargetTakenBy = taker->second->Path;
    }
}

bool PngMadeEarlier(const InputFile& file, const RewriteResult& result) {
    return ImageFileKindOf(file.Path) != ImageFileKind::Png &&
           result.Outcome == RewriteOutcome::TargetExists && result.Detail.empty();
}

}  // namespace tavlo
