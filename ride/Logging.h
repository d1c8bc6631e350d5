#pragma once

#include <QLoggingCategory>

namespace lantu {

// The logging categories of the ride request.
Q_DECLARE_LOGGING_CATEGORY(lcHome) // "lantu.home": the home screen's map, position, requests and menus
Q_DECLARE_LOGGING_CATEGORY(lcPublish) // "lantu.publish": the publishing screen's requests and replies
Q_DECLARE_LOGGING_CATEGORY(lcWait) // "lantu.wait": the waiting screen's order, tip and cancel

} // namespace lantu
