#include "app/batch/done_record.h"

#include <charconv>
#include <map>
#include <sstream>

namespace tavlo {

namespace {

int StripStrength(MetadataPolicy policy) {
    switch (policy) {
        case MetadataPolicy::None: return 0;
        case MetadataPolicy::Safe: return 1;
        case MetadataPolicy::All: return 2;
    }
    return 0;
}

std::string TimeText(const timespec& time) {
    std::string nanoseconds = std::to_string(time.tv_nsec);
    return std::to_string(time.tv_sec) + "." + std::string(9 - nanoseconds.size(), '0') +
           nanoseconds;
}

template <typename Number>
std::optional<Number> NumberOf(std::string_view text) {
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

std::optional<timespec> TimeOf(std::string_view text) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos || text.size() - dot != 10) return std::nullopt;
    const auto seconds = NumberOf<int64_t>(text.substr(0, dot));
    const auto nanoseconds = NumberOf<long>(text.substr(dot + 1));
    if (!seconds || !nanoseconds) return std::nullopt;
    timespec time{};
    time.tv_sec = time_t(*seconds);
    time.tv_nsec = *nanoseconds;
    return time;
}

std::optional<bool> FlagOf(const std::string& text) {
    if (text == "0" || text == "1") return text == "1";
    return std::nullopt;
}

// "key=value;key=value": each key once, no other words.
std::optional<std::map<std::string, std::string>> FieldsOf(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::istringstream stream(text);
    for (std::string field; std::getline(stream, field, ';');) {
        const size_t equals = field.find('=');
        if (equals == std::string::npos) return std::nullopt;
        if (!fields.emplace(field.substr(0, equals), field.substr(equals + 1)).second) {
            return std::nullopt;
        }
    }
    return fields;
}

bool Before(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

std::string FormatDoneRecord(const DoneRecord& record) {
    const ShrinkOptions& settings = record.Settings;
    // Written only when on, so that a record of the default settings stays
    // as earlier versions wrote it.
    const std::string alpha = settings.FreeClearColour ? ";alpha=1" : "";
    return "version=" + record.Version + ";effort=" + std::to_string(settings.Effort) +
           ";zopfli=" + (settings.Zopfli ? "1" : "0") + ";strip=" + NameOf(settings.Strip) +
           ";keep-interlace=" + (settings.KeepInterlace ? "1" : "0") + alpha +
           ";size=" + std::to_string(record.Size) + ";mtime=" + TimeText(record.ModificationTime) +
           ";ctime=" + TimeText(record.ChangeFrom) + "-" + TimeText(record.ChangeUntil);
}

std::optional<DoneRecord> ParseDoneRecord(const std::string& text) {
    const auto fields = FieldsOf(text);
    if (!fields) return std::nullopt;
    const bool alpha = fields->count("alpha") == 1;
    if (fields->size() != (alpha ? 9u : 8u) || (alpha && fields->at("alpha") != "1"))
        return std::nullopt;
    const auto field = [&](const char* key) {
        const auto found = fields->find(key);
        return found == fields->end() ? std::string() : found->second;
    };
    const std::string ctime = field("ctime");
    const size_t dash = ctime.find('-');
    const auto effort = NumberOf<int>(field("effort"));
    const auto zopfli = FlagOf(field("zopfli"));
    const auto strip = MetadataPolicyNamed(field("strip"));
    const auto keepInterlace = FlagOf(field("keep-interlace"));
    const auto size = NumberOf<int64_t>(field("size"));
    const auto mtime = TimeOf(field("mtime"));
    const auto from = TimeOf(std::string_view(ctime).substr(0, dash));
    const auto until =
        dash == std::string::npos ? std::nullopt : TimeOf(std::string_view(ctime).substr(dash + 1));
    if (field("version").empty() || !effort || !zopfli || !strip || !keepInterlace || !size ||
        !mtime || !from || !until) {
        return std::nullopt;
    }
    DoneRecord record;
    record.Version = field("version");
    record.Settings.Effort = *effort;
    record.Settings.Zopfli = *zopfli;
    record.Settings.Strip = *strip;
    record.Settings.KeepInterlace = *keepInterlace;
    record.Settings.FreeClearColour = alpha;
    record.Size = *size;
    record.ModificationTime = *mtime;
    record.ChangeFrom = *from;
    record.ChangeUntil = *until;
    return record;
}

bool AtLeastAsStrong(const ShrinkOptions& recorded, const ShrinkOptions& wanted) {
    return recorded.Effort >= wanted.Effort && (recorded.Zopfli || !wanted.Zopfli) &&
           StripStrength(recorded.Strip) >= StripStrength(wanted.Strip) &&
           (!recorded.KeepInterlace || wanted.KeepInterlace) &&
           (recorded.FreeClearColour || !wanted.FreeClearColour);
}

bool RecordCovers(const DoneRecord& record, const FileIdentity& file, const ShrinkOptions& wanted,
                  const std::string& version) {
    return record.Version == version && AtLeastAsStrong(record.Settings, wanted) &&
           record.Size == file.Size && SameTime(record.ModificationTime, file.ModificationTime) &&
           !Before(file.ChangeTime, record.ChangeFrom) &&
           !Before(record.ChangeUntil, file.ChangeTime);
}

}  // namespace tavlo
