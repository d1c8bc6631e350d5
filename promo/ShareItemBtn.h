#pragma once

#include "platform/views/Button.h"

namespace lantu {

// A target of the share panel: its picture above its title, the picture inside the button less its
// image insets (top 4, bottom 20) and the title in the band the title insets leave (from 65 points down),
// black, in the 12-point system font. The picture follows the pressed state. Owned by the share panel.
class ShareItemBtn final : public Button
{
    Q_OBJECT
public:
    static inline const QMarginsF kTitleEdgeInsets { -55, 65, 0, 0 };
    static inline const QMarginsF kImageEdgeInsets { 0, 4, 0, 20 };

    explicit ShareItemBtn(QWidget* parent = nullptr);

    void setItemImage(const Image& image, State state);
    void setItemTitle(const QString& title);
    QString itemTitle() const { return m_title; }
    // Where the picture and the title are drawn, in the button's coordinates.
    QRectF imageRect() const;
    QRectF titleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMap<State, Image> m_itemImages;
    QString m_title;
};

} // namespace lantu
