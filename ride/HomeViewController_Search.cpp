#include "ride/HomeViewController.h"

#include "foundation/CityConfigHelper.h"
#include "foundation/CnHelper.h"
#include "foundation/net/CnNetworkEngine.h"
#include "foundation/ui/CnTextField.h"
#include "platform/UserDefaults.h"
#include "platform/views/NavigationController.h"
#include "platform/views/Screen.h"
#include "ride/HomeScreenRules.h"
#include "ride/PinHelper.h"
#include "ride/QuickCallTaxiView.h"
#include "ride/SearchPanelRules.h"

namespace lantu {

namespace {

constexpr qint64 kSearchSlideMs = 300;

std::optional<QVariantList> listOf(const QVariantMap& places, const char* key)
{
    const QVariant value = places.value(QString::fromLatin1(key));
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toList();
}

} // namespace

// The panel covers the navigation bar too, so it lives in the navigation's view.
void HomeViewController::showSearchView(int index)
{
    const std::optional<QVariantList> saved
        = index == SearchPanelRules::kPickUpSlot ? std::nullopt : PinHelper::getQuickCallTaxiLocation(index);
    const SearchPanelRules::Flags flags = SearchPanelRules::flagsForSlot(index, saved);
    if (!m_searchView) {
        QWidget* host = navigationController() ? static_cast<QWidget*>(navigationController()) : this;
        const QRect screen = CnHelper::getDeviceSystemVersion() >= 7 ? Screen::bounds() : Screen::applicationFrame();
        const int y = CnHelper::getDeviceSystemVersion() >= 7 ? 0 : 20;
        m_searchView = new CnSearchView(
            QRect(screen.width(), y, screen.width(), screen.height()), flags.showCity, flags.showTip, flags.type, host);
        m_searchView->setSearch_delegate(this);
        m_searchView->setArrayCity(CityConfigHelper::getCityConfigArray().value_or(QVariantList()));
        m_searchView->raise();
    }
    m_searchView->setShowQuickTip(flags.showTip);
    m_searchView->setSelCity(m_city);
    m_searchView->setVisible(true);
    m_searchView->setSel_index(index);
    m_searchView->show();
    const QPointer<CnSearchView> panel = m_searchView;
    const int fromX = panel->x();
    m_searchSlide = Animation::run(
        panel, kSearchSlideMs, QEasingCurve::InOutQuad,
        [panel, fromX](qreal progress) { panel->move(qRound(fromX * (1 - progress)), panel->y()); },
        [panel] {
            if (panel && panel->ctfKey())
                panel->ctfKey()->setFocus();
        });
}

void HomeViewController::hideSearchView()
{
    if (!m_searchView)
        return;
    const QPointer<CnSearchView> panel = m_searchView;
    if (panel->ctfKey())
        panel->ctfKey()->clearFocus();
    panel->setSearch_delegate(nullptr);
    const int fromX = panel->x();
    const int toX = panel->parentWidget() ? panel->parentWidget()->width() : Screen::bounds().width();
    m_searchSlide = Animation::run(
        panel, kSearchSlideMs, QEasingCurve::InOutQuad,
        [panel, fromX, toX](qreal progress) { panel->move(qRound(fromX + (toX - fromX) * progress), panel->y()); },
        [this, panel] {
            if (!panel)
                return;
            panel->hide();
            panel->deleteLater();
            if (m_searchView == panel)
                m_searchView = nullptr;
        });
}

void HomeViewController::finishSelectPick(const QString&) { }

void HomeViewController::finishSelectLocationSel_indexWithType(
    const std::optional<QVariantMap>& place, int selIndex, int type)
{
    if (type == SearchPanelRules::kQuickCallType && place) {
        PinHelper::saveLocationSelIndex(place, selIndex);
        if (m_qcView)
            m_qcView->refreshQuickViews(selIndex);
        const QVariantMap places = UserDefaults::standardUserDefaults()->dictionaryForKey(PinHelper::kQuickLocationKey);
        CnNetworkEngine::sharedInstance()->uploadQuickTaxiWithWorkArrayWithFreqArrayDelegate(
            listOf(places, "homecfg"), listOf(places, "workarray"), listOf(places, "freqarray"), this);
        return;
    }
    if (type != SearchPanelRules::kPickUpType || !place)
        return;
    m_ctfFrom->setText(place->value(QStringLiteral("name")).toString());
    m_coordinate = QGeoCoordinate(
        place->value(QStringLiteral("lat")).toDouble(), place->value(QStringLiteral("lng")).toDouble());
    if (m_searchView)
        m_city = m_searchView->selCity();
    // Text, for this request only: the stored mode stays.
    m_orderMode = HomeScreenRules::TextMode;
    // A searched place is not the history entry chosen before, which publishing would otherwise rename.
    m_chooseFromDic.reset();
    gotoNext(nullptr);
}

} // namespace lantu
