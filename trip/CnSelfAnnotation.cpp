/*
 * A map pin whose title is read fresh from the current order's "from" field on each call.
 */
#include "trip/CnSelfAnnotation.h"

#include "foundation/CnLoginInfo.h"

namespace lantu {

CnSelfAnnotation::CnSelfAnnotation(const QGeoCoordinate& location, QObject* parent)
    : MapAnnotation(location, parent)
{
}

QString CnSelfAnnotation::title() const
{
    return CnLoginInfo::instance()->orderInfo().value(QStringLiteral("from")).toString();
}

} // namespace lantu
