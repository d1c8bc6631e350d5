#pragma once

#include "platform/views/Image.h"

#include <QLineEdit>

namespace lantu {

// The app's one-line text field: no frame, a stretched input-box picture behind it and text margins of its
// own inside its bounds (the text, the placeholder and the editing text all keep to the same rectangle).
// While it is not being edited, a text too wide for its rectangle shows its start and ends with an ellipsis.
// Used by the sign-in screen, the address search panel, the home pick-up field and the payment amount field.
class CnTextField : public QLineEdit
{
    Q_OBJECT
public:
    static constexpr qreal kDefaultTopBottomMargin = 5;
    static constexpr qreal kDefaultLeftRightMargin = 6;

    // The background picture ("input_box.png" when the name is empty) and the text's margins inside it.
    struct Look
    {
        QString bgImg;
        qreal dleft = kDefaultLeftRightMargin;
        qreal dright = kDefaultLeftRightMargin;
        qreal dtop = kDefaultTopBottomMargin;
        qreal dbuttom = kDefaultTopBottomMargin;
    };

    // A field from a layout: the defaults of a field made in code, placed by its owner.
    explicit CnTextField(QWidget* parent = nullptr);
    // Margins top 5, bottom 5, left 6, right 6 on "input_box".
    explicit CnTextField(const QRect& frame, QWidget* parent = nullptr);
    // The given margins on the named background ("input_box.png" when the name is empty).
    CnTextField(const QRect& frame, const QString& bgImg, qreal dleft, qreal dright, qreal dtop, qreal dbuttom,
        QWidget* parent = nullptr);
    CnTextField(const QRect& frame, const Look& look, QWidget* parent = nullptr);

    QRectF textRectForBounds(const QRectF& bounds) const;
    QRectF placeholderRectForBounds(const QRectF& bounds) const;
    QRectF editingRectForBounds(const QRectF& bounds) const;

    Image background() const { return m_background; }
    void setBackground(const Image& background);

    // How much of the text rectangle's right end a view laid over the field covers: a text not being edited
    // ends with its ellipsis before it.
    void setTrailingOverlayWidth(qreal width);
    qreal trailingOverlayWidth() const { return m_trailingOverlayWidth; }
    // The width the text shows in while it is not being edited.
    qreal shownTextWidth() const;
    // Whether the text shows cut short with an ellipsis now.
    bool showsEllipsis() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setUp(const QString& backgroundName);
    void applyTextRect();
    void paintEllipsis();

    qreal m_dtop = kDefaultTopBottomMargin;
    qreal m_dbuttom = kDefaultTopBottomMargin;
    qreal m_dleft = kDefaultLeftRightMargin;
    qreal m_dright = kDefaultLeftRightMargin;
    qreal m_trailingOverlayWidth = 0;
    Image m_background;
};

} // namespace lantu
