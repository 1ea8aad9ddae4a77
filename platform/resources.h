#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tavlo {

// Built-in resources: named blocks of bytes compiled into the program.
// A resource registers itself at start-up through a ResourceRegistration.
void RegisterResource(std::string_view name, std::span<const uint8_t> bytes);
// The bytes of the resource with that name, or an empty span when there is none.
std::span<const uint8_t> FindResource(std::string_view name);

struct ResourceRegistration {
    ResourceRegistration(std::string_view name, std::span<const uint8_t> bytes) {
        RegisterResource(name, bytes);
    }
};

}  // namespace tavlo
