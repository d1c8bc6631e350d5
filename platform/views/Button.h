#pragma once

#include "platform/views/Image.h"

#include <QAbstractButton>
#include <QColor>
#include <QMap>
#include <QMarginsF>
#include <QPointer>
#include <QRect>

namespace lantu {

class ImageView;
class Label;

// A tappable view with a background image, an image and a title per state; what a state leaves unset
// falls back to the normal state. The image and the title sit side by side, centred; the image and title
// edge insets each move their own part from there, by half the difference of opposite insets, as on the
// phone for centred content. clicked() is the touch-up-inside event.
//
// A badge (a small picture such as a tip over a corner) may reach past the button's edges, which a child
// widget cannot: Qt cuts every child off at its parent's rectangle. So the badge is a sibling stacked above
// the button in the button's parent, kept in step with the button's place, visibility and parent, and
// deleted with the button. Taps on it reach the button. A disabled button takes no presses: they reach
// what lies beneath it.
class Button : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State { Normal, Highlighted };

    explicit Button(QWidget* parent = nullptr);
    ~Button() override;

    void setBackgroundImage(const Image& image, State state);
    Image backgroundImage(State state) const { return m_backgrounds.value(state); }
    void setImage(const Image& image, State state);
    Image image(State state) const { return m_images.value(state); }
    void setTitle(const QString& title, State state);
    QString title(State state) const;
    void setTitleColor(const QColor& color, State state);
    QColor titleColor(State state) const;
    void setTitleShadowColor(const QColor& color, State state);
    QColor titleShadowColor(State state) const;
    void setTitleEdgeInsets(const QMarginsF& insets);
    QMarginsF titleEdgeInsets() const { return m_titleInsets; }
    void setImageEdgeInsets(const QMarginsF& insets);
    QMarginsF imageEdgeInsets() const { return m_imageInsets; }
    // Where the current image is drawn, in the button's coordinates; empty without an image.
    QRectF imageRect() const;

    // The label that shows the current title: its font and shadow offset are the button's.
    Label* titleLabel() const { return m_titleLabel; }
    State currentState() const;
    QString currentTitle() const { return title(currentState()); }

    // Shows the picture at `frame`, in the button's coordinates; a null picture takes the badge away.
    void setBadge(const Image& image, const QRect& frame);
    ImageView* badge() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    template <typename T> T forState(const QMap<State, T>& values, State state) const
    {
        return values.contains(state) ? values.value(state) : values.value(State::Normal);
    }
    bool passesOn(const QEvent* event) const;
    void refresh();
    Image currentImage() const;
    void placeBadge();
    static QPointF insetShift(const QMarginsF& insets);

    QMap<State, Image> m_backgrounds;
    QMap<State, Image> m_images;
    QMap<State, QString> m_titles;
    QMap<State, QColor> m_titleColors;
    QMap<State, QColor> m_titleShadowColors;
    QMarginsF m_titleInsets;
    QMarginsF m_imageInsets;
    Label* m_titleLabel;
    QPointer<ImageView> m_badge;
    QRect m_badgeFrame;
};

} // namespace lantu
