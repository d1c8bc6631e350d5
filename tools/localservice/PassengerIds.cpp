/*
 * Hashes the country code, number and attempt, joined by '#', with SHA-256, and reduces the digest
 * to an eight-digit id.
 */
#include "tools/localservice/PassengerIds.h"

#include <QCryptographicHash>
#include <QtEndian>

namespace lantu {

namespace {

constexpr quint64 kLowest = 10'000'000;
constexpr quint64 kSpan = 90'000'000;

} // namespace

QString PassengerIds::forMobile(const QString& countryCode, const QString& number, int attempt)
{
    const QByteArray key
        = (countryCode + QLatin1Char('#') + number + QLatin1Char('#') + QString::number(attempt)).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    // The first eight digest bytes, read big-endian, modulo 90,000,000 plus 10,000,000 give
    // 10,000,000 to 99,999,999.
    return QString::number(kLowest + qFromBigEndian<quint64>(digest.constData()) % kSpan);
}

} // namespace lantu
