#pragma once

#include "app/AddressMemory.h"

#include <QStringList>
#include <QTest>

namespace lantu {

// An address memory kept by the test: whether each part is to be downloaded, what the downloads stored and
// what was forgotten, in order. Base is AddressMemory or an interface that derives from it (RideServices).
template <typename Base> class RecordingAddressMemory : public Base
{
public:
    bool needAddr = true;
    bool needQuick = true;
    QVariant from;
    QVariant to;
    // Set once the quick-call places were stored.
    std::optional<std::optional<QVariantMap>> quick;
    QStringList cleared;

    bool needSynchronizeAddr() override { return needAddr; }
    bool needSynchronizeQuickLocation() override { return needQuick; }
    void setFromAddr(const QVariant& downloaded) override { from = downloaded; }
    void setToAddr(const QVariant& downloaded) override { to = downloaded; }
    void saveLocationSelIndex(const std::optional<QVariantMap>& place, int index) override
    {
        QCOMPARE(index, -1);
        quick = place;
    }
    void clearFromAddr() override { cleared.append(QStringLiteral("from")); }
    void clearToAddr() override { cleared.append(QStringLiteral("to")); }
    void clearQuickLocation() override { cleared.append(QStringLiteral("quick")); }
    void clearUserProfile() override { cleared.append(QStringLiteral("profile")); }
    // What is held, record by record: empty unless a test says otherwise; what was put back is recorded.
    QVariantMap records;
    QList<QVariantMap> putBack;
    QVariantMap passengersRecords() override { return records; }
    void putBackPassengersRecords(const QVariantMap& back) override { putBack.append(back); }
};

} // namespace lantu
