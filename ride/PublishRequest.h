#pragma once

#include "foundation/net/ServiceCommand.h"
#include "platform/Error.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace lantu {

// The publishing screen's rules for sending a ride request: the address checks, the keys the request
// record gets, which command goes out, what a reply carries and how each failure is shown. Never
// instantiated.
class PublishRequest final
{
public:
    enum Mode { ModeText = 1, ModeVoice = 2 };
    static inline const QString kHistoryPlaceholder = QStringLiteral("您还没有最近使用过的起始地点记录");

    // Everything the screen holds that the request record takes.
    struct Inputs
    {
        int type = ModeText;
        QString from;
        QString to;
        double timeAfter = 300;
        qint64 publishingMs = 0;
        qint64 pickerMs = 0;
        int price = 0;
        bool carpoolEnabled = false;
    };

    // What a failure shows.
    enum class Failure {
        None,
        NetworkToast, // "网络异常，请检查"
        InvalidToken, // the application core signs the passenger out
        ServiceMessage, // an alert with the service's "msg"
        BookingTimeToast, // "您的预约时间不对哦，请检查您的本地时间"
        VoiceCityToast, // "您所在的城市目前不允许发语音单"
        PublishFailedToast, // "发布打车失败，请重试"
        PopularDestinations, // the popular destinations' own rule
    };

    // A published request: the new order and its polling period (0: no polling).
    struct Published
    {
        QString orderId;
        int pollingSeconds = 0;
    };

    // Only the ASCII blank goes: the service's texts keep every other character.
    static QString removeBlanks(const QString& text);
    // The toast that stops a text request (both texts already without blanks), or nothing when it may go.
    static std::optional<QString> textModeRefusal(const QString& from, const QString& to);
    // The record with the keys of a publication written in; "to" is "(请听语音)" for a spoken request.
    static QVariantMap withPublishKeys(QVariantMap record, const Inputs& inputs);
    // The command for the mode and time, or nothing for an unknown mode.
    static std::optional<ServiceCommand> command(int type, bool immediate);
    // The order of an accepted publication; a reply without an order id is no publication.
    static std::optional<Published> published(const QVariantMap& reply);
    static Failure failure(const Error& error);
    // The pick-up entries worth uploading: those with a text that is not the placeholder.
    static QVariantList uploadablePickUps(const QVariantList& historyList);

private:
    PublishRequest() = delete;
};

} // namespace lantu
