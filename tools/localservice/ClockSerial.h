#pragma once

#include <QString>
#include <QtGlobal>

namespace lantu {

// Numbers for the ids the local test service hands out and a client keeps or sees: orders, files, payment
// trades and pushed events. The real service never hands out an id twice, and a client keeps ids from one
// run of the service to the next, so a number is never below one above the last number of its kind handed
// out by any start of the service (kept in a small file in the app's data folder, which the service shares
// with the app), nor below the moment it is handed out in seconds since 2020 on the Scheduler's clock. The
// clock keeps the numbers unique when that file is gone, and of the real service's form: nine digits, below
// 2^31 for decades. Kept by the service that hands the ids out; main thread.
class ClockSerial final
{
public:
    // `kind` names the numbers in the file ("order", "file", ...); each kind counts on its own.
    explicit ClockSerial(const QString& kind);

    qint64 next();

    // The file that keeps the last number of each kind.
    static QString stateFile();

private:
    QString m_kind;
    // The last number this one handed out, in case the file cannot be read or written.
    qint64 m_last = 0;
};

} // namespace lantu
