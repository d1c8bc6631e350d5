#include "ride/HomeViewController.h"

#include "foundation/CnHelper.h"
#include "platform/Localization.h"
#include "platform/views/Font.h"
#include "platform/views/Label.h"

namespace lantu {

HomeViewController::HomeViewController(QWidget* parent)
    : BaseViewController(parent)
{
}

void HomeViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    addHeadView(this);
    const int barHeight = CnHelper::getNavigationBarHeight();
    const int width = int(m_framerect.width());
    auto* title = new Label(m_viewHead);
    title->setGeometry(0, barHeight - 44, width, 44);
    title->setFont(Font::boldSystemFontOfSize(20));
    title->setTextColor(Qt::white);
    title->setTextAlignment(Qt::AlignCenter);
    title->setText(Localization::text("岚途打车"));
    title->show();
    m_stateLabel = new Label(this);
    m_stateLabel->setGeometry(0, barHeight + 20, width, 24);
    m_stateLabel->setFont(Font::systemFontOfSize(15));
    m_stateLabel->setTextColor(QColor(120, 120, 120));
    m_stateLabel->setTextAlignment(Qt::AlignCenter);
    m_stateLabel->show();
    showSignInState();
}

void HomeViewController::setIsLoggedIn(bool loggedIn)
{
    m_isLoggedIn = loggedIn;
    showSignInState();
}

void HomeViewController::showSignInState()
{
    if (m_stateLabel)
        m_stateLabel->setText(m_isLoggedIn ? Localization::text("已登录") : Localization::text("未登录"));
}

} // namespace lantu
