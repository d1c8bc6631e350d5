/*
 * Builds the request signature from three parts: an MD5 digest, the nonce mixed with the string
 * hash, and a CRC over both. Only the two-argument makeRequestSign reads settings and the random
 * generator; the three-argument one gives the same output for the same input.
 */
#include "foundation/net/RequestSign.h"

#include "foundation/net/ServiceSettings.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <zlib.h>

namespace lantu {

namespace {

constexpr int kNonceLength = 8;

QByteArray lowerHex(quint32 value)
{
    return QByteArray::number(value, 16);
}

QByteArray twoDigitHexLength(const QByteArray& text)
{
    // A length of 7 gives "07". Hex of a 32-bit value has at most 8 digits, so the result is
    // always two characters.
    return QByteArray::number(text.size(), 16).rightJustified(2, '0');
}

quint32 absoluteHash(qint32 hash)
{
    // Negating in unsigned arithmetic leaves INT_MIN's bit pattern as it is, which is what the
    // service expects for the one hash that has no positive counterpart.
    const quint32 bits = static_cast<quint32>(hash);
    // For example, a hash of -5 gives 5, and a positive hash is returned unchanged.
    return hash < 0 ? 0u - bits : bits;
}

} // namespace

qint32 hashStringPoly(QByteArrayView text, qint32 multiplier)
{
    quint32 hash = 0;
    for (const char c : text) {
        // Going through qint8 makes a byte such as 0xC3 count as -61, whether char is signed or
        // not.
        const qint32 byte = static_cast<qint8>(c);
        // Unsigned arithmetic wraps modulo 2^32 and avoids signed overflow; casting back gives the
        // signed result.
        hash = hash * static_cast<quint32>(multiplier) + static_cast<quint32>(byte);
    }
    return static_cast<qint32>(hash);
}

QByteArray makeRandomDigits()
{
    QByteArray digits(kNonceLength, '0');
    for (char& digit : digits)
        digit = static_cast<char>('0' + QRandomGenerator::global()->bounded(10));
    return digits;
}

QByteArray makeRequestSign(QByteArrayView text, QByteArrayView nonce, qint32 multiplier)
{
    const qint32 hash = hashStringPoly(text, multiplier);

    QByteArray digestInput = text.toByteArray();
    digestInput.append(nonce.data(), nonce.size());
    const QByteArray digest = QCryptographicHash::hash(digestInput, QCryptographicHash::Md5).toHex();

    // Eight digits are at most 99999999, which fits in 32 bits. A nonce that is not a number reads
    // as 0.
    const quint32 nonceValue = nonce.toByteArray().toUInt();
    const qint32 mixed = static_cast<qint32>(nonceValue ^ absoluteHash(hash));

    QByteArray crcInput = text.toByteArray();
    crcInput.append(digest);
    // Written as a signed decimal, so a mixed value with the top bit set appears with a minus
    // sign.
    crcInput.append(QByteArray::number(mixed));
    const auto* bytes = reinterpret_cast<const Bytef*>(crcInput.constData());
    // crc32_z(0, Z_NULL, 0) yields zlib's starting CRC value, which the real computation then
    // continues from.
    const quint32 crc
        = static_cast<quint32>(crc32_z(crc32_z(0, Z_NULL, 0), bytes, static_cast<size_t>(crcInput.size())));

    const QByteArray mixedHex = lowerHex(static_cast<quint32>(mixed));
    const QByteArray crcHex = lowerHex(crc);
    return digest + twoDigitHexLength(mixedHex) + mixedHex + crcHex + twoDigitHexLength(crcHex);
}

QByteArray makeRequestSign(QByteArrayView text)
{
    return makeRequestSign(text, makeRandomDigits(), ServiceSettings::signMultiplier());
}

} // namespace lantu
