#pragma once

#include <QLoggingCategory>

namespace lantu {

// "lantu.signin": the sign-in and nickname screens, the wallet's sign-in and the URL call-backs. Codes,
// tokens and wallet values are never written to it.
Q_DECLARE_LOGGING_CATEGORY(lcSignIn)

} // namespace lantu
