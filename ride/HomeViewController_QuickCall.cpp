#include "ride/HomeViewController.h"

#include "ride/QuickCallTaxiView.h"

namespace lantu {

namespace {

constexpr double kShowSeconds = 0.6;

} // namespace

void HomeViewController::refreshQuickCallTaxiView(int type)
{
    if (m_qcView)
        m_qcView->refreshQuickViews(type);
}

// The buttons show once a city is known (their places are that city's), and only once.
void HomeViewController::showQuickCallTaxi()
{
    if (!m_city.isEmpty() && m_qcView && !m_qcView->isShowIng())
        m_qcView->showQuickButtonDelayDelayShow(kShowSeconds, 0);
}

} // namespace lantu
