#pragma once

#include <QPoint>
#include <QSize>

#include <cmath>

// Rounds to the nearest integer, a half going to the even neighbour (144.5 gives 144, 129.5 gives 130).
inline int roundHalfToEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// Where a window of `window` size sits when centred on a screen of `screen` size; negative when it does not fit.
inline QPoint centredPosition(QSize screen, QSize window) {
    return {roundHalfToEven((screen.width() - window.width()) * 0.5),
            roundHalfToEven((screen.height() - window.height()) * 0.5)};
}
