#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/batch/batch_options.h"
#include "app/batch/input_files.h"
#include "app/batch/optimize_file.h"
#include "platform/file_identity.h"

namespace tavlo {

// The name of the extended attribute that holds a file's record.
extern const char* const kDoneRecordAttribute;

// The time after the start of a record's write within which the change it
// makes to the file's change time must fall. A later change of the file,
// of any kind, makes the record cover it no longer.
inline constexpr std::chrono::milliseconds kRecordWriteTime{20};

// The work earlier runs have done: a PNG file they left as small as settings
// at least as strong as this run's can make it is passed over, and each PNG
// file this run makes or finds as small as it can gets a record. Where the
// file system keeps no extended attributes nothing is recorded, and nothing
// is said of it.
class DoneFiles {
  public:
    // With force every file is worked on again, whatever its record says.
    DoneFiles(const FileSettings& settings, bool force);

    // The file's size when its record lets this run pass it over. Called
    // once for each file before it is worked on.
    std::optional<uint64_t> AlreadyDone(const InputFile& file);

    // Leaves a record on the file when the outcome leaves it as small as
    // this run can make it, and the file is still the one the run made or
    // found. Nothing in a dry run.
    void Record(const InputFile& file, const FileOutcome& outcome);

  private:
    bool StillTheResult(const FileIdentity& before, const FileIdentity& now,
                        const RewriteResult& result) const;
    void WriteRecord(const std::string& path, const FileIdentity& file) const;

    FileSettings settings_;
    bool force_;
    // Each file's state when AlreadyDone looked at it.
    std::unordered_map<std::string, FileIdentity> before_;
};

}  // namespace tavlo
