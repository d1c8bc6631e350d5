/*
 * Defines the three logging categories declared in ride/Logging.h.
 */
#include "ride/Logging.h"

namespace lantu {

Q_LOGGING_CATEGORY(lcHome, "lantu.home")
Q_LOGGING_CATEGORY(lcPublish, "lantu.publish")
Q_LOGGING_CATEGORY(lcWait, "lantu.wait")

} // namespace lantu
