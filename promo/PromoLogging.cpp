/*
 * Defines the "lantu.promo" logging category that its header declares.
 */
#include "promo/PromoLogging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcPromo, "lantu.promo")

} // namespace lantu
