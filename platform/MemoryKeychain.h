#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QPair>

namespace lantu {

// A keychain that lives in memory only; for tests. It can be made to refuse every call, as a locked or
// missing Secret Service does: reads give nothing, writes and removals fail and change nothing.
class MemoryKeychain final : public Keychain
{
public:
    std::optional<QString> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& value) override;
    bool remove(const QString& service, const QString& account) override;

    int count() const { return static_cast<int>(m_items.size()); }
    void setRefusing(bool refusing) { m_refusing = refusing; }

private:
    QHash<QPair<QString, QString>, QString> m_items;
    bool m_refusing = false;
};

} // namespace lantu
