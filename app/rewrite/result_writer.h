#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/rewrite/rewrite_outcome.h"
#include "platform/file_identity.h"
#include "platform/stream.h"

namespace tavlo {

class EncodedFile;

// Where and how a proven file is written.
struct WriteRequest {
    std::string Source;
    std::string Target;
    // The file as it was read, when the result replaces it.
    std::optional<FileIdentity> Original;
    // The result is a new file, which must not take the place of one that
    // somebody made meanwhile.
    bool MustBeNew = false;
    bool UpdateTime = false;
};

// Writes the file; Rewritten, or why it was not written.
RewriteResult WriteResult(const WriteRequest& request, const EncodedFile& file);

// Copies the file at source, byte for byte, to a new file at target, which
// never takes the place of one that is there; it gets the source's times
// unless updateTime. Rewritten, or why it was not copied.
RewriteResult CopyAsItIs(const std::string& source, const std::string& target, bool updateTime);

}  // namespace tavlo
