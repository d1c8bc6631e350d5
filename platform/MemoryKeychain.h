#pragma once

#include "platform/Keychain.h"

#include <QHash>
#include <QPair>

namespace lantu {

// A keychain that lives in memory only; for tests.
class MemoryKeychain final : public Keychain
{
public:
    std::optional<QString> read(const QString& service, const QString& account) override;
    bool write(const QString& service, const QString& account, const QString& value) override;
    bool remove(const QString& service, const QString& account) override;

    int count() const { return static_cast<int>(m_items.size()); }

private:
    QHash<QPair<QString, QString>, QString> m_items;
};

} // namespace lantu
