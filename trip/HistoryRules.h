#pragma once

#include "platform/Error.h"

#include <QString>

namespace lantu {

class HistroyList;

// The history list's decisions, apart from the screen: what a tap on a row does, whether and how a row is
// deleted, and what a failed deletion or cancel leads to. Plain functions; main thread only.
class HistoryRules final
{
public:
    static inline const char* const kExpiredToast = "预约已过期";
    static inline const char* const kWaitingToast = "预约中，请耐心等待";
    static inline const char* const kSyncFailedToast = "同步失败";
    static inline const char* const kTakenToast = "取消失败，已有司机应答";

    struct Selection
    {
        bool openConversation = false;
        // Back to the screen that opened the list: the row is the conversation's own order.
        bool goBack = false;
        // Empty for none.
        QString toast;
    };

    enum class Deletion {
        Local, // no driver and its time has passed: gone at once, nothing sent
        Refused, // a booking still waiting for its time: cancel it instead
        OnService, // had a driver: deleted once the service agrees
    };

    enum class CancelFailure {
        DeleteAnyway, // the service no longer knows the order (3002, 3014)
        DriverComing, // a driver took it and the reply says who
        Taken, // a driver took it, the reply says nothing more: toast, then ask the order's state
        Nothing,
    };

    enum class CloseFailure { InvalidToken, SyncFailed };

    static Selection select(const HistroyList& row, const QString& screenOrderId, double nowSeconds);
    static Deletion deletion(const HistroyList& row, double nowSeconds);
    // For a reply of 30002 with a non-zero code; other failures only end the progress display.
    static CancelFailure cancelFailure(const Error& error);
    static CloseFailure closeFailure(const Error& error);

private:
    HistoryRules() = delete;
};

} // namespace lantu
