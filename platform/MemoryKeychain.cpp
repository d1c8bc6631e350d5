#include "platform/MemoryKeychain.h"

namespace lantu {

std::optional<QString> MemoryKeychain::read(const QString& service, const QString& account)
{
    const auto it = m_items.constFind({ service, account });
    if (m_refusing || it == m_items.constEnd())
        return std::nullopt;
    return it.value();
}

bool MemoryKeychain::write(const QString& service, const QString& account, const QString& value)
{
    if (m_refusing)
        return false;
    m_items.insert({ service, account }, value);
    return true;
}

bool MemoryKeychain::remove(const QString& service, const QString& account)
{
    return !m_refusing && m_items.remove({ service, account }) > 0;
}

} // namespace lantu
