#pragma once

class QComboBox;

// Gives every item of the box's drop-down list the same height, in pixels, whatever the style would choose.
void setItemHeight(QComboBox& box, int height);
