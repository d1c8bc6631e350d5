/*
 * Defines the logging categories declared in the header; each name is what logging rules use to
 * filter their messages.
 */
#include "platform/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcKeychain, "lantu.keychain")
Q_LOGGING_CATEGORY(lcPreferences, "lantu.preferences")
Q_LOGGING_CATEGORY(lcMap, "lantu.map")
Q_LOGGING_CATEGORY(lcLocation, "lantu.location")
Q_LOGGING_CATEGORY(lcApplication, "lantu.application")
Q_LOGGING_CATEGORY(lcKits, "lantu.kits")
Q_LOGGING_CATEGORY(lcAddressBook, "lantu.addressbook")

} // namespace lantu
