#pragma once

#include <QPointer>
#include <QWidget>

namespace lantu {

// The shadow that the home content casts on the side menu it uncovers: a soft dark band along the
// content's edge, 5 points beyond its left edge (left menu) or its right edge (right menu). It follows the
// content wherever the content goes. Made by the home screen for its menu container, stacked between the
// menus and the content, and owned by the home screen's view.
class ContentShadowView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kOffset = 5;
    static constexpr int kSoftness = 6;

    ContentShadowView(QWidget* content, QWidget* parent);

    // Whether the shadow falls to the content's left (the left menu is open) or to its right.
    bool fallsLeft() const { return m_fallsLeft; }
    void setFallsLeft(bool left);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_content;
    bool m_fallsLeft = true;
};

} // namespace lantu
