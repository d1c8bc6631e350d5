#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging category of the account extras: the older sign-in, the account and about screens.
Q_DECLARE_LOGGING_CATEGORY(lcPromo) // "lantu.promo"

} // namespace lantu
