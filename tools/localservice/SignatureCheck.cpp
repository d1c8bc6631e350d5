/*
 * Checks a request signature laid out as a 32-character MD5 hex digest, two hex digits giving the
 * length (1 to 8) of a hex mixed field, that field, then a hex CRC followed by two hex digits
 * giving the CRC text's length. The nonce is recovered by XOR-ing the mixed value with a hash of
 * the text. The digest must equal the MD5 of the text plus the nonce as eight decimal digits. The
 * CRC must equal the CRC-32 of the text, the digest and the mixed value written in signed decimal.
 */
#include "tools/localservice/SignatureCheck.h"

#include <QCryptographicHash>

#include <zlib.h>

namespace lantu {

namespace {

constexpr int kDigestLength = 32;
constexpr quint32 kLargestNonce = 99999999;

// Computes hash = hash * multiplier + byte with 32-bit wraparound, each byte sign-extended first,
// then returns the magnitude; the magnitude of INT_MIN, 2147483648, still fits the unsigned
// result.
quint32 absoluteStringHash(QByteArrayView text, qint32 multiplier)
{
    qint64 hash = 0;
    for (const char c : text) {
        const auto byte = static_cast<signed char>(c);
        hash = static_cast<qint32>(static_cast<quint32>(hash) * static_cast<quint32>(multiplier)
            + static_cast<quint32>(static_cast<qint32>(byte)));
    }
    return static_cast<quint32>(hash < 0 ? -hash : hash);
}

bool readHex(const QByteArray& text, quint32* value)
{
    bool ok = false;
    *value = text.toUInt(&ok, 16);
    // The round trip rejects uppercase digits and leading zeros, so each value has exactly one
    // accepted spelling.
    return ok && QByteArray::number(*value, 16) == text;
}

} // namespace

bool SignatureCheck::isValid(QByteArrayView text, const QByteArray& sign, qint32 multiplier)
{
    if (sign.size() < kDigestLength + 6)
        return false;
    const QByteArray digest = sign.left(kDigestLength);
    bool ok = false;
    const int mixedLength = sign.mid(kDigestLength, 2).toInt(&ok, 16);
    if (!ok || mixedLength < 1 || mixedLength > 8)
        return false;
    const QByteArray tail = sign.mid(kDigestLength + 2 + mixedLength);
    if (tail.size() < 3 || tail.right(2).toInt(&ok, 16) != tail.size() - 2 || !ok)
        return false;

    quint32 mixed = 0;
    quint32 crc = 0;
    if (!readHex(sign.mid(kDigestLength + 2, mixedLength), &mixed) || !readHex(tail.chopped(2), &crc))
        return false;
    const quint32 nonceValue = mixed ^ absoluteStringHash(text, multiplier);
    if (nonceValue > kLargestNonce)
        return false;
    const QByteArray nonce = QByteArray::number(nonceValue).rightJustified(8, '0');

    QByteArray digestInput = text.toByteArray();
    digestInput += nonce;
    if (QCryptographicHash::hash(digestInput, QCryptographicHash::Md5).toHex() != digest)
        return false;
    QByteArray crcInput = text.toByteArray();
    crcInput += digest;
    crcInput += QByteArray::number(static_cast<qint32>(mixed));
    const uLong expected = crc32(
        crc32(0, Z_NULL, 0), reinterpret_cast<const Bytef*>(crcInput.constData()), static_cast<uInt>(crcInput.size()));
    return expected == crc;
}

} // namespace lantu
