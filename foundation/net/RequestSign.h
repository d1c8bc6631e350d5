#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace lantu {

// The signature that every service request carries in its query ("sign="). It is made from the exact
// bytes sent (the JSON body, or the shared form text for form commands) and a fresh eight-digit nonce:
//   D  = lowercase hex MD5 of text + nonce (32 characters)
//   V  = nonce as a number XOR |H|, H being hashStringPoly of the text (|INT_MIN| stays INT_MIN)
//   C  = CRC-32 (zlib) of text + D + V written as a signed decimal number
//   sign = D, length of hex(V) as two hex digits, hex(V), hex(C), length of hex(C) as two hex digits
// (hex values in lowercase, without leading zeros, read as unsigned 32-bit). The service recovers the
// nonce from V and checks D and C. The functions keep no state and may run on any thread.

// The 32-bit string hash: H = H * multiplier + byte over every byte, with wrapping arithmetic. Bytes are
// taken as signed (0x80 and above count negative) whatever the platform's char is.
qint32 hashStringPoly(QByteArrayView text, qint32 multiplier);

// Eight decimal digits from Qt's global generator, which is seeded from the system's entropy.
QByteArray makeRandomDigits();

// The signature of text with a given nonce (eight digits) and multiplier.
QByteArray makeRequestSign(QByteArrayView text, QByteArrayView nonce, qint32 multiplier);

// The signature of text with a fresh nonce and the configured multiplier.
QByteArray makeRequestSign(QByteArrayView text);

} // namespace lantu
