#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

namespace lantu {

// The service's side of the request signature: recovers the nonce from the XOR part and checks the digest
// and the CRC against the signed text. Written apart from the client's code so that a test of one
// against the other catches a fault on either side.
class SignatureCheck final
{
public:
    static bool isValid(QByteArrayView text, const QByteArray& sign, qint32 multiplier);

private:
    SignatureCheck() = delete;
};

} // namespace lantu
