#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>

#include <initializer_list>

class QLabel;
class QWidget;

// The captions of a window's labels and push buttons, and the choices of its drop-down lists, drawn smaller than
// their font where a large-text setting would push them out of the room the window's fixed layout gives them: the
// controls keep their places and the text gives way. A caption that fits keeps the font the layout gave it, so the
// usual desktop fonts, at any scale of the desktop, change nothing. The captions inside one group box are drawn at
// one size, the largest at which all of them fit.
class CaptionFitter : public QObject {
public:
    // Learns the font each caption has from the layout; fits nothing yet.
    explicit CaptionFitter(QWidget& window);

    // Labels as wide as their caption, which may not reach past what holds them.
    void growWithCaption(std::initializer_list<QLabel*> labels);

    void fitAll();
    // After the control's caption has changed: its group is fitted anew.
    void fit(QWidget& control);

protected:
    // The desktop's font has changed: every caption is fitted anew from its layout's font.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Caption {
        QFont layoutFont; // as the layout set it, holding only what the layout chose: the rest is inherited
        bool growsWithCaption = false;
    };

    // The captions drawn at one size with the control's: those of its group box, or its own alone.
    QList<QWidget*> groupOf(QWidget& control) const;
    // From the layout's fonts, all smaller by one step until every caption of the group fits.
    void fitTogether(const QList<QWidget*>& group);
    void adjustToCaption(QWidget& control);

    QWidget& window_;
    QHash<QWidget*, Caption> captions_;
};
