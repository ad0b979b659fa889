#pragma once

#include <functional>

class QWidget;

// Calls `handler` when the user clicks `widget`: the left button released inside it.
// For controls that, unlike buttons, have no click signal of their own: labels, group boxes.
void onClick(QWidget* widget, std::function<void()> handler);
