#pragma once

#include "app/Translation.h"

#include <QLocale>

#include <optional>

// The catalogue of a language installed for the object's lifetime; none: the default texts.
class InLanguage {
public:
    explicit InLanguage(const std::optional<QLocale>& language) {
        if (language)
            translation_.emplace(*language);
    }

private:
    std::optional<Translation> translation_;
};
