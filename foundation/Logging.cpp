/*
 * Defines the account logging category, named "lantu.account".
 */
#include "foundation/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcAccount, "lantu.account")

} // namespace lantu
