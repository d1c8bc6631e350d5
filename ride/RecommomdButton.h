#pragma once

#include "platform/views/Button.h"

namespace lantu {

class ImageView;
class Label;

// The recommended-apps button at the foot of the right side menu, dressed like a menu row: a line on top,
// icon, title, and at the right a new-item badge or an arrow, and an unused count label. Made and owned by
// the right side menu; main thread.
class RecommomdButton final : public Button
{
    Q_OBJECT
public:
    explicit RecommomdButton(const QRect& frame, QWidget* parent = nullptr);

    ImageView* img_head() const { return m_imgHead; }
    Label* lb_text() const { return m_lbText; }
    ImageView* imgv_check() const { return m_imgvCheck; }
    ImageView* imgv_line() const { return m_imgvLine; }
    Label* lbUnRead() const { return m_lbUnRead; }

private:
    ImageView* m_imgHead = nullptr;
    Label* m_lbText = nullptr;
    ImageView* m_imgvCheck = nullptr;
    ImageView* m_imgvLine = nullptr;
    Label* m_lbUnRead = nullptr;
};

} // namespace lantu
