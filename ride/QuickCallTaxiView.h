#pragma once

#include "platform/DelegatePointer.h"
#include "platform/Scheduler.h"
#include "platform/views/Animation.h"
#include "platform/views/Button.h"
#include "ride/QuickCallTaxiDelegate.h"

#include <QPointer>
#include <QRect>
#include <QVariantMap>
#include <QWidget>

#include <array>

namespace lantu {

// The home screen's strip of three quick-call buttons near the foot of its map: home, work and frequent
// place (tags 150, 151, 152). Each button shows whether a place is stored for its type, rises into sight
// with a bounce once the home screen starts the show, and reports a tap to the delegate unless the same
// button was accepted within 1.5 s. Made and owned by the home screen, its delegate, which is held without
// ownership. Main thread only; the rise and its staggering go through the Scheduler.
class QuickCallTaxiView final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHomeTag = 150;
    static constexpr int kButtonSize = 50;
    static constexpr int kButtonGap = 20;
    static constexpr int kRise = 50;
    static constexpr int kBounces = 4;
    static constexpr qint64 kStaggerMs = 100;
    static constexpr qint64 kDebounceMs = 1500;

    QuickCallTaxiView(const QRect& frame, QuickCallTaxiDelegate* delegate, QWidget* parent = nullptr);
    ~QuickCallTaxiView() override;
    Q_DISABLE_COPY_MOVE(QuickCallTaxiView)

    QuickCallTaxiDelegate* quickCallDelegate() const { return m_quickCallDelegate.get(); }
    QRect showFrame() const { return m_showFrame; }
    bool isShowIng() const { return m_isShowIng; }
    void setIsShowIng(bool showing) { m_isShowIng = showing; }
    // A copy of the place of the home screen's latest quick call; the strip does not read it.
    QVariantMap currentLocation() const { return m_currentLocation; }
    void setCurrentLocation(const QVariantMap& place) { m_currentLocation = place; }

    // Starts the show after the delay (at once without one); each button rises over the duration.
    void showQuickButtonDelayDelayShow(double duration, double delay);
    // Brings the buttons of a type (0, 1, 2; -1 for all) in line with the stored places.
    void refreshQuickViews(int type);
    // The button of a type (0, 1, 2), or nothing.
    Button* button(int type) const;
    void QuickGo(Button* button);

private:
    void initViews();
    void showQuickButton(int type);
    void refreshButton(int type);

    DelegatePointer<QuickCallTaxiDelegate> m_quickCallDelegate;
    QRect m_showFrame;
    std::array<QPointer<Button>, 3> m_buttons;
    std::array<Animation, 3> m_rises;
    double m_aniDuration = 0;
    bool m_isShowIng = false;
    QVariantMap m_currentLocation;
    Scheduler::Handle m_delayedShow = 0;
    Scheduler::Handle m_nextRise = 0;
};

} // namespace lantu
