#pragma once

#include "foundation/net/CnNetworkEngineDelegate.h"
#include "platform/views/Image.h"
#include "platform/views/ViewController.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

namespace lantu {

class Button;
class ImageView;
class Label;

// The base of every screen: the green bar look, a white bold title and a busy title with a spinner, the
// bar buttons built from the app's bar pictures, a head view of its own for screens that hide the
// navigation bar, a back that refuses to leave while a progress HUD is up, the custom push and pop
// between the home screen and the others, and, when the screen goes away, no more service replies: screens
// are the askers of the service client and override the call-backs they need.
//
// The screen owns its title labels, its head view and the head view's buttons; bar buttons belong to its
// navigation item.
class BaseViewController : public ViewController, public CnNetworkEngineDelegate
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    // A picture-and-title button of the navigation bar. A null title makes an image-only button; empty
    // picture names take the default backgrounds; content is a picture beside the title, tip the name of a
    // badge over the button's corner. An invalid colour or no font means the default.
    struct RightBarButton
    {
        QString title;
        QString normal;
        QString down;
        QString content;
        QString tip;
        QColor titleColor;
        std::optional<QFont> titleFont;
        QColor shadowColor;
        Action action;
    };

    // A button of the head view that stands in for the navigation bar; a null superview means this screen.
    struct HeadBarButton
    {
        QString title;
        QString normal;
        QString down;
        QString content;
        QString tip;
        QWidget* superview = nullptr;
        Action action;
    };

    // How back leaves the screen: the navigation controller's animated pop, or the custom pop.
    static constexpr int kSkipTypePop = 0;
    static constexpr int kSkipTypeCustom = 4;
    static constexpr qint64 kCustomTransitionMs = 320;
    static constexpr int kRightButtonTag = 6000;
    static constexpr int kBusyIndicatorTag = 1000;
    static constexpr int kLeftTipTag = 5000;
    static constexpr int kRightTipTag = 5001;

    explicit BaseViewController(QWidget* parent = nullptr);
    ~BaseViewController() override;

    int skipType() const { return m_skipType; }
    void setSkipType(int skipType) { m_skipType = skipType; }

    // Takes the screen: pushes it with the custom transition (or deletes it when this screen is in no
    // navigation controller).
    void pushViewControllerCustom(BaseViewController* controller);
    // Pops the top screen with the custom transition. The bar is hidden only when the screen it returns to
    // has none (the home screen): a screen pushed over another screen with a bar leaves that bar in place.
    void popViewControllerAnimatedCustom();
    // Whether the navigation bar shows while this screen is on top; the custom pop reads it of the screen it
    // returns to, and the application object of the screen a jump home leaves on top.
    virtual bool showsNavigationBar() const { return true; }
    // Shows or hides the navigation's bar, without animation, as the screen says while it is on top; a screen
    // that is no BaseViewController (or none) has no bar.
    static void setNavigationBarFor(NavigationController* navigation, const ViewController* screen);

    void setTitleText(const QString& text);
    void startTitleBusy(const QString& text);
    void stopTitleBusy();

    // Bar buttons. A null title on a back button shows "返回" but measures nothing; image names may be
    // empty for the defaults.
    void setBackButtonItem(const QString& title = QString());
    void setBackButtonItemAction(const QString& title, Action action);
    void setBackButtonItemImg_normalImg_downImg_tip(
        const QString& title, const QString& normal, const QString& down, const QString& tip);
    void setLeftButtomItemAction(const QString& title, Action action);
    void setRightButtomItemAction(const QString& title, Action action);
    void setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
        const QString& title, const QString& normal, const QString& down, const QString& content, const QString& tip,
        const QColor& titleColor, const std::optional<QFont>& titleFont, const QColor& shadowColor, Action action);
    void setRightButtonItemImg_normalImg_downImg_contentImg_tipTitle_colorTitle_fontShadow_colorAction(
        const RightBarButton& button);
    void setRightButtomItemTitle(const QString& title);
    void setBackButtonItemNil();

    // The head view of screens that hide the navigation bar; a null superview means this screen.
    void addHeadView(QWidget* superview);
    void setTitleImageCustomSuperView(const QString& imageName, QWidget* superview);
    void setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(const QString& title,
        const QString& normal, const QString& down, const QString& content, const QString& tip, QWidget* superview,
        Action action);
    void setRightButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(const HeadBarButton& button);
    void setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(const QString& title,
        const QString& normal, const QString& down, const QString& content, const QString& tip, QWidget* superview,
        Action action);
    void setLeftButtonItemCustomImg_normalImg_downImg_contentImg_tipSuperViewAction(const HeadBarButton& button);
    void setLeftButtonNilCustom();
    void setRightButtonNilCustom();

public Q_SLOTS:
    void backTo();

protected:
    void viewDidLoad() override;
    void initBaseViews();

    QPointer<Label> m_titleLabel;
    QPointer<Label> m_busyTitleLabel;
    QPointer<QWidget> m_viewHead;
    QPointer<ImageView> m_imgvBg;
    QPointer<Button> m_btnLeft;
    QPointer<Button> m_btnRight;
    QRectF m_framerect;

private:
    struct BarButtonLook
    {
        QString normal;
        QString down;
        const char* defaultNormal;
        const char* defaultDown;
        QMarginsF capInsets;
    };

    static BarButtonLook backLook(const QString& normal = {}, const QString& down = {});
    static BarButtonLook plainLook(const QString& normal = {}, const QString& down = {});
    static const QColor& barTitleShadowColor();
    static Label* makeBarTitleLabel();
    static void applyBarButtonTitleStyle(Button* button);
    static void addTipImage(Button* button, const QString& tip, int tag);
    static void setBackgrounds(Button* button, const BarButtonLook& look);
    void connectAction(Button* button, Action action);
    QWidget* makeBarButton(qreal width, const BarButtonLook& look, Action action, Button** button);
    QWidget* makeTitledBarButton(const QString& title, Action action, Button** button);
    void installBackButton(const QString& title, const BarButtonLook& look, const QString& tip, Action action);
    Button* makeHeadButton(const HeadBarButton& look, int tipTag);

    int m_skipType = kSkipTypePop;
};

} // namespace lantu
