#include "platform/Registry.h"

// These systems have no registry; nothing of theirs is read from one.
RegistryBackend& systemRegistry() {
    return registryWithoutKeys();
}
