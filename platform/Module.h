#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// A module (the program or a library) and the resources it carries, found by type and identifier as
// on Windows. On Linux, whose program files carry no resources, a module is the table of resources the
// build embedded in it.

#ifdef _WIN32
struct HINSTANCE__;
using ModuleInstance = HINSTANCE__*; // an HMODULE
#else
struct EmbeddedResource {
    std::uint16_t type;
    std::uint16_t id;
    const unsigned char* data;
    std::size_t size;
};

struct EmbeddedResources {
    const EmbeddedResource* entries;
    std::size_t count;
};

using ModuleInstance = const EmbeddedResources*;
#endif

// Where a version record lives: resource type 16 (RT_VERSION), identifier 1.
constexpr std::uint16_t kVersionResourceType = 16;
constexpr std::uint16_t kVersionResourceId = 1;

struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// The bytes of `module`'s resource of `type` and `id`, or nothing when it has none. They live as long
// as the module.
std::optional<ResourceBytes> findModuleResource(ModuleInstance module, std::uint16_t type, std::uint16_t id);

// The program's own module.
ModuleInstance programInstance();
