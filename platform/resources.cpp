#include "platform/resources.h"

#include <map>
#include <string>

namespace tavlo {

namespace {

std::map<std::string, std::span<const uint8_t>, std::less<>>& Registry() {
    static std::map<std::string, std::span<const uint8_t>, std::less<>> registry;
    return registry;
}

}  // namespace

void RegisterResource(std::string_view name, std::span<const uint8_t> bytes) {
    Registry()[std::string(name)] = bytes;
}

std::span<const uint8_t> FindResource(std::string_view name) {
    auto found = Registry().find(name);
    return found == Registry().end() ? std::span<const uint8_t>() : found->second;
}

}  // namespace tavlo
