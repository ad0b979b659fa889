#include "platform/Registry.h"

// These systems have no registry: no key opens.
RegistryBackend& systemRegistry() {
    return registryWithoutKeys();
}
