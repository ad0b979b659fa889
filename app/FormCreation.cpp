/*
 * Guards a window's creation handler against std::exception only; anything else thrown reaches the
 * caller.
 */
#include "app/FormCreation.h"

#include "platform/qt/Platform.h"

#include <exception>

void runCreationHandler(const std::function<void()>& formCreate) {
    try {
        formCreate();
    } catch (const std::exception& error) {
        platform().showError(QString::fromLocal8Bit(error.what()));
    }
}
