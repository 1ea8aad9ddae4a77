#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "platform/file_identity.h"
#include "png/shrink/shrink_options.h"

namespace tavlo {

// What a run leaves on a file that it made, or found, as small as it can: the
// program and the settings, and the state of the file right then, so that a
// later run can pass the file over after one status and one attribute read.
struct DoneRecord {
    // The program's version text: a record of another version covers nothing.
    std::string Version;
    // The settings of the run (the threads play no part).
    ShrinkOptions Settings;
    int64_t Size = 0;
    timespec ModificationTime{};
    // Writing the record moves the file's change time itself, so the record
    // holds the span that change time falls in: from the change time before
    // the record to a moment just after it. A change after that moment, even
    // one that keeps the size and sets the modification time back, lands
    // after the span; only one within it (a few hundredths of a second) could hide.
    timespec ChangeFrom{};
    timespec ChangeUntil{};
};

// The record as the text kept in the file's attribute, and back; nothing
// for a text that is not a whole record.
std::string FormatDoneRecord(const DoneRecord& record);
std::optional<DoneRecord> ParseDoneRecord(const std::string& text);

// Whether a file made as small as the recorded settings can make it is as
// small as the wanted ones can: the effort is at least as high, Zopfli was
// used when it is wanted, at least as many chunks were stripped (none <
// safe < all), interlacing was free to go unless it is to be kept, and the
// colour of clear pixels was free when it is wanted free.
bool AtLeastAsStrong(const ShrinkOptions& recorded, const ShrinkOptions& wanted);

// Whether a run of this version with the wanted settings may pass over the
// file, now in the state given: the record is of this version, its settings
// are at least as strong, and the file has the recorded size and modification
// time and a change time within the recorded span.
bool RecordCovers(const DoneRecord& record, const FileIdentity& file, const ShrinkOptions& wanted,
                  const std::string& version);

}  // namespace tavlo
