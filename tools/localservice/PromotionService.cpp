#include "tools/localservice/PromotionService.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace lantu {

PromotionService::PromotionService(QObject* parent)
    : QObject(parent)
{
}

std::optional<ScriptedReply> PromotionService::reply(const ReceivedRequest& request)
{
    switch (request.cmd) {
    case ServiceCommand::GetAdCatchOrders:
        return conversationAdverts(request);
    case ServiceCommand::ContactShare: {
        // "tmobs" is split on commas, skipping empty pieces, so "a,,b" counts 2 and a missing
        // value counts 0.
        const QStringList numbers
            = request.params.value(QStringLiteral("tmobs")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Only the count leaves this method; the numbers themselves are dropped here.
        Q_EMIT invitationSent(int(numbers.size()));
        return ScriptedReply::code(request.cmd, 0);
    }
    default:
        return std::nullopt;
    }
}

ScriptedReply PromotionService::conversationAdverts(const ReceivedRequest& request) const
{
    // Every advert address is built on this base, so they all follow the port set last.
    const QString base = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
    // The first advert has a subtitle, an icon and a 5-second interval. The second has neither
    // subtitle nor icon and a 3-second interval.
    const QVariantList adverts {
        QVariantMap {
            { QStringLiteral("advid"), 301 },
            { QStringLiteral("desc"), QStringLiteral("周三会员日，打车立减5元") },
            { QStringLiteral("subdesc"), QStringLiteral("每周三全天有效") },
            { QStringLiteral("btntext"), QStringLiteral("看看") },
            { QStringLiteral("icon"), QString(base + kIconPath) },
            { QStringLiteral("interval"), 5 },
            { QStringLiteral("advurl"), QString(base + QStringLiteral("/taxi/web/ad/301.htm")) },
        },
        QVariantMap {
            { QStringLiteral("advid"), 302 },
            { QStringLiteral("desc"), QStringLiteral("雨天出行，提前叫车") },
            { QStringLiteral("btntext"), QStringLiteral("知道了") },
            { QStringLiteral("interval"), 3 },
            { QStringLiteral("advurl"), QString(base + QStringLiteral("/taxi/web/ad/302.htm")) },
        },
    };
    return ScriptedReply::code(request.cmd, 0, QString(), QVariantMap { { QStringLiteral("advinfo"), adverts } });
}

// A small drawn badge, so the icon needs no file.
QByteArray PromotionService::iconBytes()
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the canvas is cleared before drawing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xf2, 0x8c, 0x28));
    painter.setPen(Qt::NoPen);
    // A rounded square inset 4 px on each side, with a white circle of diameter 36 centred at (40,
    // 40) drawn on top.
    painter.drawRoundedRect(QRectF(4, 4, 72, 72), 16, 16);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(22, 22, 36, 36));
    // Painting must be finished before the image is encoded.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encodes to PNG straight into the returned byte array through the buffer.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace lantu
