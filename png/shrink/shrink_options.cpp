/*
 * Turns each metadata policy into its name, and a name back into its policy, through one table
 * kept in the enum's order.
 */
#include "png/shrink/shrink_options.h"

namespace tavlo {

namespace {

// In the order of MetadataPolicy.
constexpr const char* kPolicyNames[] = {"safe", "all", "none"};

}  // namespace

const char* NameOf(MetadataPolicy policy) {
    return kPolicyNames[int(policy)];
}

std::optional<MetadataPolicy> MetadataPolicyNamed(std::string_view name) {
    for (int i = 0; i < 3; ++i) {
        if (name == kPolicyNames[i]) return MetadataPolicy(i);
    }
    // Matching is exact, so an unknown or differently cased name, such as "Safe", gives nothing.
    return std::nullopt;
}

}  // namespace tavlo
