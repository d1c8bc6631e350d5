#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The service's client configuration as the home screen keeps it: the one received is stored whole under
// "clientConfig"; without one, the stored one, or the defaults (tip offered in steps of 5 yuan titled
// "小费金额", no carpool), which are never stored. Also when a reported city means asking for the city's
// configuration and advertisements again. Never instantiated; main thread only.
class ClientConfigStore final
{
public:
    static inline const QString kStoreKey = QStringLiteral("clientConfig");

    enum class CityChange {
        Ignored, // an empty city: the previous one stays
        First, // the first city: the quick-call buttons may show, and its data is asked for
        Changed, // another city: its data is asked for
        Same, // only the record's "city" is written again
    };

    // The configuration to hold: the received one (stored at once), or the stored one or the defaults.
    static QVariantMap getClientConfig(const std::optional<QVariantMap>& received);
    // A reply's "result" as a configuration: only a dictionary the preferences can hold is one (not one nested
    // deeper than they are read); anything else leaves the configuration held as it is.
    static std::optional<QVariantMap> configurationOf(const QVariant& result);
    static QVariantMap defaults();
    static CityChange cityChange(const std::optional<QString>& current, const QString& reported);

private:
    ClientConfigStore() = delete;
};

} // namespace lantu
