#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the platform layer.
Q_DECLARE_LOGGING_CATEGORY(lcKeychain) // "lantu.keychain": the system's secret store
Q_DECLARE_LOGGING_CATEGORY(lcPreferences) // "lantu.preferences": the user defaults file
Q_DECLARE_LOGGING_CATEGORY(lcMap) // "lantu.map": map tiles and the map search service
Q_DECLARE_LOGGING_CATEGORY(lcLocation) // "lantu.location": the location service
Q_DECLARE_LOGGING_CATEGORY(lcApplication) // "lantu.application": life cycle, windows, URLs, the desktop's services
Q_DECLARE_LOGGING_CATEGORY(lcKits) // "lantu.kits": the stand-ins for the outside kits (share, messenger, analytics)

Q_DECLARE_LOGGING_CATEGORY(lcAddressBook) // "lantu.addressbook": the address book file (never names or numbers)

} // namespace lantu
