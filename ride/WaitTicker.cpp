/*
 * Turns the waiting screen's periodic step into one line of text plus two flags, cycling through
 * the held lines and then the waited time, and folds each nearby-driver reply into a count line
 * placed first in that cycle.
 */
#include "ride/WaitTicker.h"

#include "ride/NearbyTaxiState.h"

#include <cmath>

namespace lantu {

namespace {

const QString kCountMark = QStringLiteral("您的用车信息");
constexpr int kPanelFrom = 11;
constexpr int kPanelTo = 59;
constexpr int kDriversEvery = 15;
constexpr int kDriversWithin = 5;
constexpr int kHundred = 101;

} // namespace

WaitTicker::WaitTicker(double startSeconds, std::function<int()> random)
    : m_startSeconds(startSeconds)
    , m_random(std::move(random))
{
}

WaitTicker::Step WaitTicker::step(double nowSeconds, const std::optional<QVariantMap>& clientConfig)
{
    // The index moves before it is read. With only the hint, steps show waited time, hint, waited
    // time and so on. Once a count line exists, they show count, hint, waited time.
    ++m_infoIndex;
    const int secs = int(std::max(0.0, std::trunc(nowSeconds - m_startSeconds)));
    Step step;
    if (m_infoIndex < m_lines.size()) {
        step.text = m_lines.at(m_infoIndex);
    } else {
        step.text = waitedText(secs);
        m_infoIndex = -1;
    }
    step.raisePanel = secs >= kPanelFrom && secs <= kPanelTo && panelAllowed(clientConfig);
    // Example: 17 s gives 2 and asks for drivers; 25 s gives 10 and does not.
    step.askDrivers = secs % 60 % kDriversEvery <= kDriversWithin;
    return step;
}

QList<QGeoCoordinate> WaitTicker::driversAnswered(const QVariant& result)
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines.at(i).contains(kCountMark)) {
            m_lines.removeAt(i);
            break;
        }
    }
    // Example: dripn 85 and random 37 give 85 + 17 = 102, so the hundred-plus wording is used.
    const int count = driverCount(result.toMap().value(QStringLiteral("dripn"))) + std::abs(m_random() % 20);
    m_lines.insert(0, countLine(count));
    return NearbyTaxiState::driversOf(result);
}

QString WaitTicker::waitedText(int seconds)
{
    return QStringLiteral("您已等待 %1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString WaitTicker::countLine(int count)
{
    if (count >= kHundred)
        return QStringLiteral("您的用车信息已经发送给上百位司机");
    return QStringLiteral("您的用车信息已经发送给%1位司机").arg(count);
}

int WaitTicker::driverCount(const QVariant& dripn)
{
    bool isNumber = false;
    const int count = dripn.toInt(&isNumber);
    return isNumber && count > 0 ? count : 0;
}

bool WaitTicker::panelAllowed(const std::optional<QVariantMap>& clientConfig)
{
    // No configuration lets the panel rise. A configuration without "penb" reads 0 and keeps the
    // panel down.
    return !clientConfig || clientConfig->value(QStringLiteral("penb")).toInt() >= 1;
}

} // namespace lantu
