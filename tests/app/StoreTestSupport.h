/*
 * Helpers for store tests. RawDatabase opens its own named SQLite connection to a store file, so a
 * test can read or seed rows without going through LocalStore. makeOrder and makeMessage insert
 * HistroyList and ChatMessage objects into a LocalStore with only the fields the tests care about
 * set. orderIds reduces a list of order rows to their ids in list order, so query results can be
 * compared as plain string lists.
 */
#pragma once

#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

namespace lantu {

// A connection of its own to a store file, to look at or prepare the file behind the store's back.
class RawDatabase final
{
public:
    // Each instance registers under a fresh UUID, so several RawDatabase objects and the store's
    // own connection can live in one process without clashing in Qt's connection registry. A
    // failed open is not reported here; it shows up as errors from the later queries.
    explicit RawDatabase(const QString& path)
        : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~RawDatabase()
    {
        // database(m_name, false) fetches the connection without opening it again. The connection
        // is then closed and dropped from the registry by name.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Q_DISABLE_COPY_MOVE(RawDatabase)

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    // Values bind by position in list order to the ? placeholders. Returns true only when the
    // query ended without error; on failure it logs the SQL together with the error text.
    bool exec(const QString& sql, const QVariantList& bindings = {})
    {
        QSqlQuery query(db());
        query.prepare(sql);
        for (qsizetype i = 0; i < bindings.size(); ++i)
            query.bindValue(int(i), bindings[i]);
        if (!query.exec())
            qWarning() << sql << query.lastError().text();
        return query.lastError().type() == QSqlError::NoError;
    }

    // Returns column 0 of the first row. A failed query or an empty result both give an invalid
    // QVariant, so callers cannot tell these two apart.
    QVariant scalar(const QString& sql, const QVariantList& bindings = {})
    {
        QSqlQuery query(db());
        query.prepare(sql);
        for (qsizetype i = 0; i < bindings.size(); ++i)
            query.bindValue(int(i), bindings[i]);
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }

private:
    QString m_name;
};

// Sets the order's id and user id. The driver id defaults to empty and activity to 0, which goes
// into lastmodifydate.
inline std::shared_ptr<HistroyList> makeOrder(LocalStore& store, const QString& orderId, const QString& userId,
    const QString& driverId = QString(), double activity = 0)
{
    auto order = store.insertNewObject<HistroyList>();
    order->setOrderid(orderId);
    order->setUserid(userId);
    order->setDriverid(driverId);
    order->setLastmodifydate(activity);
    return order;
}

inline std::shared_ptr<ChatMessage> makeMessage(
    LocalStore& store, const std::shared_ptr<HistroyList>& order, int side, int type, bool read, double sortdate)
{
    // The message is linked to its order by setHistroyitem, after its side, type, read flag and
    // sortdate are set.
    auto message = store.insertNewObject<ChatMessage>();
    message->setMsgside(side);
    message->setMsgtype(type);
    message->setIsread(read);
    message->setSortdate(sortdate);
    message->setHistroyitem(order);
    return message;
}

inline QStringList orderIds(const QList<std::shared_ptr<HistroyList>>& rows)
{
    QStringList ids;
    for (const auto& row : rows)
        ids.append(row->orderid());
    return ids;
}

} // namespace lantu
