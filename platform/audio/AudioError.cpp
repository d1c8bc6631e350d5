/*
 * make builds an error in the audio domain, adding a description only for non-empty detail; is
 * matches domain and code.
 */
#include "platform/audio/AudioError.h"

namespace lantu {

Error AudioError::make(Code code, const QString& detail)
{
    QVariantMap userInfo;
    if (!detail.isEmpty())
        userInfo.insert(QStringLiteral("description"), detail);
    return Error { kDomain, qint64(code), userInfo };
}

bool AudioError::is(const Error& error, Code code)
{
    return error.domain == kDomain && error.code == qint64(code);
}

} // namespace lantu
