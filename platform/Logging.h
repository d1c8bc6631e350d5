#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the platform layer.
Q_DECLARE_LOGGING_CATEGORY(lcKeychain) // "lantu.keychain": the system's secret store
Q_DECLARE_LOGGING_CATEGORY(lcPreferences) // "lantu.preferences": the user defaults file

} // namespace lantu
