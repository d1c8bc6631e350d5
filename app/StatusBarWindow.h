#pragma once

#include "platform/views/Animation.h"

#include <QRect>
#include <QWidget>

namespace lantu {

class ImageView;
class Label;

// The new-message banner: a black strip over the right part of the window's top (120 by 20 points at
// x 200), hidden until the first notice, that counts the new messages of an order other than the one on
// screen ("您有3条新消息", "您有9+条新消息"), the text sliding up into it. Clearing parks the text below the
// strip and leaves the strip as it was; the whole banner can be hidden and shown again. It is a child of
// the main window that keeps itself above the window's screens and lets clicks through. Made by the
// application object at start-up; lives for the whole run.
class StatusBarWindow final : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRect kFrame { 200, 0, 120, 20 };
    static constexpr QRect kIconShown { 0, 2, 16, 16 };
    static constexpr QRect kIconParked { 0, 22, 16, 16 };
    static constexpr QRect kLabelShown { 20, 0, 100, 20 };
    static constexpr QRect kLabelParked { 20, 20, 100, 20 };
    static constexpr qint64 kSlideMs = 500;

    // The banner over the window, at the frame (in the window's points).
    StatusBarWindow(const QRect& frame, QWidget* window);

    // The notice itself is not shown, only the count.
    void showNoticeMsgCount(const QString& notice, quint32 count);
    void clearNotice();
    void enableWindow(bool enabled);
    static QString noticeText(quint32 count);

    QWidget* pannelView() const { return m_pannelView; }
    ImageView* iconView() const { return m_iconView; }
    Label* labelView() const { return m_labelView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_pannelView;
    ImageView* m_iconView;
    Label* m_labelView;
    Animation m_slide;
};

} // namespace lantu
