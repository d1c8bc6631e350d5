#pragma once

#include "app/AddressMemory.h"

#include <QStringList>
#include <QTest>

namespace lantu {

// An address memory kept by the test: whether each part is to be downloaded, what the downloads stored and
// how often it was forgotten. Base is AddressMemory or an interface that derives from it (RideServices).
template <typename Base> class RecordingAddressMemory : public Base
{
public:
    bool needAddr = true;
    bool needQuick = true;
    QVariant from;
    QVariant to;
    // Set once the quick-call places were stored.
    std::optional<std::optional<QVariantMap>> quick;

    bool needSynchronizeAddr() override { return needAddr; }
    bool needSynchronizeQuickLocation() override { return needQuick; }
    void setFromAddr(const QVariant& downloaded) override { from = downloaded; }
    void setToAddr(const QVariant& downloaded) override { to = downloaded; }
    void saveLocationSelIndex(const std::optional<QVariantMap>& place, int index) override
    {
        QCOMPARE(index, -1);
        quick = place;
    }
    // What is held, record by record: empty unless a test says otherwise; what was put back is recorded, and each
    // time it was forgotten.
    QVariantMap records;
    QList<QVariantMap> putBack;
    int forgotten = 0;
    QVariantMap passengersRecords() override { return records; }
    void putBackPassengersRecords(const QVariantMap& back) override { putBack.append(back); }
    void forgetPassengersRecords() override { ++forgotten; }
};

} // namespace lantu
