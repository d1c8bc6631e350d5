#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the foundation.
Q_DECLARE_LOGGING_CATEGORY(lcAccount) // "lantu.account": the signed-in passenger's state and its files

} // namespace lantu
