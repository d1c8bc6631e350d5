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
#include "ride/QuickCallPlaceRows.h"
#include "ride/QuickCallTaxiView.h"
#include "ride/SearchPanelRules.h"
#include "ride/SearchPanelSlide.h"

#include <utility>

namespace lantu {

// The panel covers the navigation bar too, so it lives in the navigation's view. A panel is built for one
// kind of search (the pick-up, or a quick-call place): a call for the other kind while it is on its way out
// is taken once it has gone, and one while it is on its way in or shown waits for no panel, or the place
// picked there would be saved as the wrong kind. A panel of the same kind sliding out comes back, with its
// delegate again.
void HomeViewController::showSearchView(int index)
{
    const std::optional<QVariantList> saved
        = index == SearchPanelRules::kPickUpSlot ? std::nullopt : PinHelper::getQuickCallTaxiLocation(index);
    const SearchPanelRules::Flags flags = SearchPanelRules::flagsForSlot(index, saved);
    if (m_searchView && m_searchView->searchType() != flags.type) {
        // The panel loses its delegate as it starts to slide out.
        if (!m_searchView->search_delegate())
            m_searchAfterSlideOut = index;
        return;
    }
    m_searchAfterSlideOut.reset();
    if (!m_searchView) {
        QWidget* host = navigationController() ? static_cast<QWidget*>(navigationController()) : this;
        m_searchView
            = new CnSearchView(SearchPanelSlide::startFrame(), flags.showCity, flags.showTip, flags.type, host);
        m_searchView->setArrayCity(CityConfigHelper::getCityConfigArray().value_or(QVariantList()));
        m_searchView->raise();
    }
    m_searchView->setSearch_delegate(this);
    m_searchView->setShowQuickTip(flags.showTip);
    m_searchView->setSelCity(m_city);
    m_searchView->setVisible(true);
    m_searchView->setSel_index(index);
    m_searchView->show();
    m_searchSlide = SearchPanelSlide::slideIn(m_searchView);
}

void HomeViewController::hideSearchView()
{
    if (!m_searchView)
        return;
    const QPointer<CnSearchView> panel = m_searchView;
    panel->setSearch_delegate(nullptr);
    m_searchSlide = SearchPanelSlide::slideOut(panel, [this, panel] {
        panel->hide();
        panel->deleteLater();
        if (m_searchView == panel)
            m_searchView = nullptr;
        if (const std::optional<int> next = std::exchange(m_searchAfterSlideOut, std::nullopt))
            showSearchView(*next);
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
        QuickCallPlaceRows::uploadPlaces(this);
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
