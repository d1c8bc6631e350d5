/*
 * A DeviceInfo whose answers are plain public fields with fixed defaults, which a test overwrites
 * before the code under test asks for them.
 */
#pragma once

#include "platform/DeviceInfo.h"

namespace lantu {

// Device values a test sets as it needs them.
class FixedDeviceInfo final : public DeviceInfo
{
public:
    QString systemVersion() const override { return m_systemVersion; }
    QString model() const override { return m_model; }
    QString macAddress() const override { return m_macAddress; }
    QString bundleVersion() const override { return m_bundleVersion; }
    QStringList preferredLanguages() const override { return m_languages; }

    // Each getter above returns its field as it stands at the moment of the call, so a change made
    // after construction shows in the next answer.
    QString m_systemVersion = QStringLiteral("12.1.0");
    QString m_model = QStringLiteral("debian");
    QString m_macAddress = QStringLiteral("52:54:00:12:34:56");
    QString m_bundleVersion = QStringLiteral("2.3.0");
    QStringList m_languages { QStringLiteral("zh-Hans-CN") };
};

} // namespace lantu
