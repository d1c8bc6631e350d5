#pragma once

#include "platform/Scheduler.h"
#include "platform/views/ViewController.h"

#include <QPointer>

namespace lantu {

class ActivityIndicatorView;
class Button;
class ScrollView;

// The first-run guide: four full-screen pages in a paging strip (the tall pictures on screens taller than
// 480 points), the last one with the start button. The button marks this version's guide as seen at once
// and, one second later, has the application object put the home screen in its place; leaving the guide
// before that cancels the switch. Made by the application object as the window's root on the first start
// of a version.
class GuidesViewController final : public ViewController
{
    Q_OBJECT
public:
    static constexpr int kPageCount = 4;
    static constexpr qint64 kSwitchDelayMs = 1000;
    static constexpr int kButtonX = 101;
    static constexpr int kButtonWidth = 117;
    static constexpr int kButtonHeight = 36;

    explicit GuidesViewController(QWidget* parent = nullptr);
    ~GuidesViewController() override;

    // "guides1" to "guides4", or "guides1-568h" to "guides4-568h" for a view taller than 480 points.
    static QString pageImageName(int page, int viewHeight);
    // 330 on the short screen, 373 on any other.
    static int enterButtonY(int deviceType);

    ScrollView* guideScroll() const;
    Button* enterBtn() const;
    ActivityIndicatorView* aivWaiting() const;
    bool isSwitchPending() const { return Scheduler::instance()->isActive(m_pendingSwitch); }

    void startUse();
    void gotoHomeViewController();
    void viewWillDisappear(bool animated) override;

protected:
    void viewDidLoad() override;

private:
    void addLastPageControls(int width, int height);

    QPointer<ScrollView> m_guideScroll;
    QPointer<Button> m_enterBtn;
    QPointer<ActivityIndicatorView> m_aivWaiting;
    Scheduler::Handle m_pendingSwitch = 0;
};

} // namespace lantu
