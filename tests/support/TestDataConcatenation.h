#pragma once

#include <QStringBuilder>
#include <QTest>

// With QT_USE_QSTRINGBUILDER, a + b of byte arrays or strings is a lazy QStringBuilder, which QTestData takes
// as a type of its own and refuses for a QByteArray or QString column. A row's value goes in as what the
// concatenation makes.
template <typename A, typename B> QTestData& operator<<(QTestData& data, const QStringBuilder<A, B>& value)
{
    return data << typename QConcatenable<QStringBuilder<A, B>>::ConvertTo(value);
}
