#pragma once

#include <QFont>
#include <QHash>
#include <QObject>

#include <initializer_list>

class QLabel;
class QWidget;

// The captions of a window's labels and push buttons, drawn smaller than their font where a large desktop font
// would push them out of the room the window's fixed layout gives them: the controls keep their places and the
// text gives way. A caption that fits keeps the font the layout gave it, so the usual desktop fonts change
// nothing.
class CaptionFitter : public QObject {
public:
    // Learns the font each caption has from the layout; fits nothing yet.
    explicit CaptionFitter(QWidget& window);

    // Labels as wide as their caption, which may not reach past what holds them.
    void growWithCaption(std::initializer_list<QLabel*> labels);

    void fitAll();
    // After the control's caption has changed.
    void fit(QWidget& control);

protected:
    // The desktop's font has changed: every caption is fitted anew from its layout's font.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Caption {
        QFont layoutFont; // as the layout set it, holding only what the layout chose: the rest is inherited
        bool growsWithCaption = false;
    };

    // Whether the caption had to be drawn smaller.
    static bool shrinkUntilItFits(QWidget& control, const QFont& layoutFont);

    QWidget& window_;
    QHash<QWidget*, Caption> captions_;
};
