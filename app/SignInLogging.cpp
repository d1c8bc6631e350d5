/*
 * Defines the "lantu.signin" category that the header declares.
 */
#include "app/SignInLogging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcSignIn, "lantu.signin")

} // namespace lantu
