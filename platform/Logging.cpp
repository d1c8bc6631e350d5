#include "platform/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcKeychain, "lantu.keychain")
Q_LOGGING_CATEGORY(lcPreferences, "lantu.preferences")

} // namespace lantu
