// The store's costs beside the same statements through the plain sqlite3 library: adding messages one
// save at a time as the app does, opening a long conversation, listing a long history and opening the
// store file. The two reads also run through QtSql alone, every value read once into a row of QVariants and
// nothing built from them: the least any store on QtSql pays. Each case alternates the store with its
// baselines in rounds until the ratios settle (see AlternatingRuns) and prints the medians and ratios with
// their 95% intervals; adding messages waits for the disk now and then, so its rounds settle on the processor
// time and also print the wall-clock time. Arguments name the cases to run (AddMessages, OpenConversation,
// ListOrders, OpenStore); none runs them all.

#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
#include "bench/AlternatingRuns.h"
#include "foundation/CnLoginInfo.h"
#include "platform/AppPaths.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace lantu;

namespace {

// Must equal the "1001" that bindOrder writes into every corpus order and that the plain order
// listing binds; otherwise the store and QtSql listings find fewer than kListedOrders rows and
// expect ends the run.
const QString kUid = QStringLiteral("1001");
constexpr int kAddedMessages = 2000;
constexpr int kConversationMessages = 5000;
// Every corpus order has this user and driver "d1", so the history listing returns all of them;
// the last one inserted also carries the whole conversation.
constexpr int kListedOrders = 2000;

// Created on first call and kept until exit; main makes it the app's root, so every store file,
// the corpus and the preferences live inside it and are deleted with it.
QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The counter is shared by every name, so each call gets a new empty folder: the first call
// freshPath("corpus") gives <dir>/corpus-1/data.sqlite, and a later freshPath("add-store") gives
// add-store-2, add-store-3 and so on.
QString freshPath(const char* name)
{
    static int counter = 0;
    const QString folder = workDir().path() + QStringLiteral("/%1-%2").arg(QLatin1String(name)).arg(++counter);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/data.sqlite");
}

// Wall-clock seconds with millisecond steps, used as a message's time and an order's activity
// time.
double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

// Counts only the calling thread's processor time, so time spent blocked on disk writes is left
// out.
double threadSeconds()
{
    timespec time {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The wall-clock time of work and the processor time it took, which leaves out waiting for the disk.
std::vector<double> wallAndProcessor(const std::function<void()>& work)
{
    // Read before the timed work and appended after it, so the processor time comes after the
    // wall-clock reading, in the order addMessages names its two measures.
    const double processor = threadSeconds();
    std::vector<double> seconds = AlternatingRuns::timed(work);
    seconds.push_back(threadSeconds() - processor);
    return seconds;
}

class Plain final
{
public:
    explicit Plain(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        exec("PRAGMA foreign_keys = ON");
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
    }
    ~Plain()
    {
        // Statements are finalized first because sqlite3_close will not close a connection that
        // still has prepared statements.
        for (auto& [sql, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    // Steps to the end, discarding any rows, then resets so the cached statement can run again, as
    // BEGIN and COMMIT do once per message in addMessages.
    void exec(const char* sql)
    {
        sqlite3_stmt* statement = prepared(sql);
        while (sqlite3_step(statement) == SQLITE_ROW) { }
        sqlite3_reset(statement);
    }
    // operator[] inserts a null entry for new text, which is then prepared in place; the same text
    // returns the same statement, whose earlier bindings stay until rebound. Plain owns the
    // statement.
    sqlite3_stmt* prepared(const std::string& sql)
    {
        sqlite3_stmt*& statement = m_statements[sql];
        if (!statement)
            sqlite3_prepare_v2(m_db, sql.c_str(), -1, &statement, nullptr);
        return statement;
    }
    sqlite3_int64 lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

private:
    sqlite3* m_db = nullptr;
    std::map<std::string, sqlite3_stmt*> m_statements;
};

// 26 columns, in the order bindOrder binds 1 to 26 and the kinds string in listOrders reads them;
// each name is quoted because "from" and "to" are SQL keywords.
const char* const kOrderColumns = "\"orderid\", \"userid\", \"from\", \"to\", \"orderdate\", \"lastmodifydate\", "
                                  "\"stime\", \"isdated\", \"pininfo\", \"tips\", \"lat\", \"lng\", \"paytype\", "
                                  "\"driverid\", \"drivermobile\", \"drivername\", \"taxino\", \"driverlevel\", "
                                  "\"driverlevelup\", \"integrity\", \"acceptNum\", \"goodNum\", \"promInfo\", "
                                  "\"unread\", \"comment\", \"evaluateReamrk\"";
// 13 columns, in the order bindMessage binds them and PlainMessage holds them after its id.
const char* const kMessageColumns = "\"msgside\", \"msgtype\", \"msgcontent\", \"msglocalpath\", \"additionalinfo\", "
                                    "\"date\", \"sortdate\", \"state\", \"isread\", \"hasgps\", \"lat\", \"lon\", "
                                    "\"histroyitem\"";

// Joined by appending: chains of std::string operator+ over long literals trip GCC 12's -Warray-bounds at -O2.
std::string sqlText(std::initializer_list<std::string_view> parts)
{
    std::string text;
    for (std::string_view part : parts)
        text.append(part);
    return text;
}

// One "?" per column: placeholders(3) gives "?, ?, ?"; the count must match the column list, 26 or
// 13.
std::string placeholders(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i ? ", ?" : "?";
    return text;
}

// SQLITE_STATIC makes sqlite keep the pointer without copying, so the text must outlive the step;
// literals do, and the corpus loop's orderId string lives until after step.
void bindText(sqlite3_stmt* statement, int index, const char* text)
{
    sqlite3_bind_text(statement, index, text, -1, SQLITE_STATIC);
}

// An accepted order row as the store writes it: every column, in the store's order.
void bindOrder(sqlite3_stmt* statement, const char* orderId, double activity, sqlite3_int64 unread)
{
    bindText(statement, 1, orderId);
    bindText(statement, 2, "1001");
    bindText(statement, 3, "人民广场");
    bindText(statement, 4, "虹桥机场");
    sqlite3_bind_double(statement, 5, 1700000000.0);
    sqlite3_bind_double(statement, 6, activity);
    sqlite3_bind_double(statement, 7, 1700000300.0);
    sqlite3_bind_int64(statement, 8, 0);
    sqlite3_bind_int64(statement, 9, 0);
    sqlite3_bind_int64(statement, 10, 5);
    sqlite3_bind_double(statement, 11, 31.23);
    sqlite3_bind_double(statement, 12, 121.47);
    sqlite3_bind_int64(statement, 13, 0);
    bindText(statement, 14, "d1");
    bindText(statement, 15, "13800000000");
    bindText(statement, 16, "王师傅");
    bindText(statement, 17, "沪A12345");
    sqlite3_bind_double(statement, 18, 4);
    sqlite3_bind_double(statement, 19, 100);
    sqlite3_bind_double(statement, 20, 98);
    sqlite3_bind_int64(statement, 21, 120);
    sqlite3_bind_int64(statement, 22, 110);
    bindText(statement, 23, "");
    sqlite3_bind_int64(statement, 24, unread);
    sqlite3_bind_null(statement, 25);
    sqlite3_bind_null(statement, 26);
}

void bindMessage(sqlite3_stmt* statement, double sortdate, sqlite3_int64 orderRowId)
{
    sqlite3_bind_int64(statement, 1, 1);
    sqlite3_bind_int64(statement, 2, 1);
    bindText(statement, 3, "师傅您好，我在路口等您");
    bindText(statement, 4, "");
    sqlite3_bind_double(statement, 5, 0);
    sqlite3_bind_double(statement, 6, sortdate);
    sqlite3_bind_double(statement, 7, sortdate);
    sqlite3_bind_int64(statement, 8, 1);
    sqlite3_bind_int64(statement, 9, 0);
    sqlite3_bind_int64(statement, 10, 0);
    sqlite3_bind_double(statement, 11, 0);
    sqlite3_bind_double(statement, 12, 0);
    sqlite3_bind_int64(statement, 13, orderRowId);
}

void step(sqlite3_stmt* statement)
{
    sqlite3_step(statement);
    sqlite3_reset(statement);
}

// A store file made by the store (so the schema is the store's) and filled through the plain library.
struct Corpus
{
    QString path;
    // Row id of the order that all kConversationMessages messages point to; 0 until the corpus is
    // built.
    qint64 conversationRowId = 0;
};

// Built once, on the first call, and shared by the three read cases. The store opens and closes
// the file first to lay down its schema, then the plain library writes every row in a single
// transaction.
const Corpus& corpus()
{
    static Corpus corpus = [] {
        Corpus made { freshPath("corpus"), 0 };
        {
            LocalStore store(made.path);
        }
        Plain plain(made.path);
        plain.exec("BEGIN");
        sqlite3_stmt* insertOrder = plain.prepared(
            sqlText({ "INSERT INTO \"HistroyList\" (", kOrderColumns, ") VALUES (", placeholders(26), ")" }));
        for (int i = 0; i < kListedOrders; ++i) {
            // Order ids run 800000 to 801999, activity rises one second per order, and unread
            // cycles 0, 1, 2.
            const std::string orderId = std::to_string(800000 + i);
            bindOrder(insertOrder, orderId.c_str(), 1700000000.0 + i, i % 3);
            step(insertOrder);
        }
        // After the loop this is the row id of the last order, i = 1999.
        made.conversationRowId = plain.lastInsertId();
        sqlite3_stmt* insertMessage = plain.prepared(
            sqlText({ "INSERT INTO \"ChatMessage\" (", kMessageColumns, ") VALUES (", placeholders(13), ")" }));
        for (int i = 0; i < kConversationMessages; ++i) {
            // sortdate rises with i, so the conversation's sort order matches insertion order.
            bindMessage(insertMessage, 1700000000.0 + i, made.conversationRowId);
            step(insertMessage);
        }
        plain.exec("COMMIT");
        return made;
    }();
    return corpus;
}

// Field order follows the 14 columns of kConversationSelect, id first; the brace initialisation in
// openConversation depends on it.
struct PlainMessage
{
    sqlite3_int64 id, side, type;
    std::string content, localPath;
    double additionalInfo, date, sortdate;
    sqlite3_int64 state;
    bool read, gps;
    double lat, lon;
    sqlite3_int64 order;
};

// Room for what the kinds string in listOrders asks of the 26 columns: ten texts, eight reals and
// eight integers.
struct PlainOrder
{
    sqlite3_int64 id;
    std::string texts[10];
    double reals[10];
    sqlite3_int64 integers[8];
};

// sqlite3_column_text is called before sqlite3_column_bytes so that the byte count is the text's;
// a NULL column, such as comment, becomes an empty string.
std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

// A wrong count exits with status 1, so no case times work that read the wrong rows.
void expect(bool met, const char* what)
{
    if (met)
        return;
    std::fprintf(stderr, "store_bench: %s\n", what);
    std::exit(1);
}

// Every row's values through QtSql alone, as the store's driver gives them, into rows of QVariants.
class QtSqlReader final
{
public:
    // Each reader gets its own connection name because addDatabase replaces a connection of the
    // same name; forward-only keeps QSqlQuery from caching rows already read.
    explicit QtSqlReader(const QString& sql)
        : m_connection(QStringLiteral("qtsql-floor-%1").arg(++s_readers))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        m_db.setDatabaseName(corpus().path);
        expect(m_db.open(), "QtSql could not open the corpus");
        m_query = QSqlQuery(m_db);
        m_query.setForwardOnly(true);
        expect(m_query.prepare(sql), "QtSql could not prepare its query");
    }
    // The query and database handles are released before removeDatabase, which Qt reports as still
    // in use while any handle remains.
    ~QtSqlReader()
    {
        m_query = QSqlQuery();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
    QtSqlReader(const QtSqlReader&) = delete;
    QtSqlReader& operator=(const QtSqlReader&) = delete;

    // Bindings are positional; each row's values are copied into QVariants, counted and thrown
    // away on return, and finish() frees the result before the next exec.
    size_t read(const QVariantList& bindings)
    {
        for (qsizetype i = 0; i < bindings.size(); ++i)
            m_query.bindValue(int(i), bindings[i]);
        m_query.exec();
        const int columns = m_query.record().count();
        std::vector<std::vector<QVariant>> rows;
        while (m_query.next()) {
            std::vector<QVariant> row(static_cast<size_t>(columns));
            for (int column = 0; column < columns; ++column)
                row[size_t(column)] = m_query.value(column);
            rows.push_back(std::move(row));
        }
        m_query.finish();
        return rows.size();
    }

private:
    static inline int s_readers = 0;
    QString m_connection;
    QSqlDatabase m_db;
    QSqlQuery m_query;
};

// Returns id plus the 13 message columns, oldest first, with id breaking ties.
const std::string kConversationSelect = sqlText({ "SELECT \"id\", ", kMessageColumns,
    " FROM \"ChatMessage\" WHERE \"histroyitem\" = ? ORDER BY \"sortdate\" ASC, \"id\" ASC" });
// Takes the user id and an order id to leave out; IS NOT also keeps rows whose orderid is NULL,
// and "100000" is not in the corpus, so all kListedOrders rows come back.
const std::string kOrdersSelect = sqlText({ "SELECT \"id\", ", kOrderColumns,
    " FROM \"HistroyList\" WHERE \"userid\" = ? AND \"orderid\" IS NOT ? AND \"driverid\" IS NOT NULL "
    "ORDER BY \"lastmodifydate\" DESC, \"id\" ASC" });

// Each round adds to a new store file, made before the timer starts and closed after it stops.
void addMessages()
{
    // Each round first releases the previous round's order and store, then builds a new file and
    // its order untimed; the store stays open until the next round or the end of the case.
    std::unique_ptr<StoreOperations> operations;
    std::shared_ptr<HistroyList> order;
    const auto store = [&] {
        order.reset();
        operations = std::make_unique<StoreOperations>(freshPath("add-store"));
        order = operations->addNewHistroyItemPassengerId(QStringLiteral("900001"), kUid);
        order->setDriverid(QStringLiteral("d1"));
        operations->managedObjectContext()->save();
        // Only the adding loop is timed; the order and its first save come before it.
        return wallAndProcessor([&] {
            for (int i = 0; i < kAddedMessages; ++i) {
                operations->addChatMessageWithSideWithTypeMediaPathAdditionalInfoGpsInfoUpTimeInHistroyItemIsReceive(
                    { .content = QStringLiteral("师傅您好，我在路口等您"),
                        .side = ChatMessage::SideDriver,
                        .type = ChatMessage::TypeText,
                        .additionalInfo = 0,
                        .upTime = now(),
                        .item = order,
                        .isReceive = true });
            }
        });
    };
    std::unique_ptr<Plain> plain;
    const auto sqlite = [&] {
        plain.reset();
        const QString path = freshPath("add-sqlite");
        {
            LocalStore made(path);
        }
        plain = std::make_unique<Plain>(path);
        sqlite3_stmt* insertOrder = plain->prepared(
            sqlText({ "INSERT INTO \"HistroyList\" (", kOrderColumns, ") VALUES (", placeholders(26), ")" }));
        // The plain order row is written with the current time and no unread messages, outside any
        // explicit transaction.
        bindOrder(insertOrder, "900001", now(), 0);
        step(insertOrder);
        const sqlite3_int64 orderRowId = plain->lastInsertId();
        sqlite3_stmt* insertMessage = plain->prepared(
            sqlText({ "INSERT INTO \"ChatMessage\" (", kMessageColumns, ") VALUES (", placeholders(13), ")" }));
        // What the store writes of the order for each received message: its activity time and unread count.
        sqlite3_stmt* updateOrder
            = plain->prepared("UPDATE \"HistroyList\" SET \"lastmodifydate\" = ?, \"unread\" = ? WHERE \"id\" = ?");
        return wallAndProcessor([&] {
            for (int i = 0; i < kAddedMessages; ++i) {
                const double stored = now();
                // One transaction per message, as the store saves once per message; unread goes 1,
                // 2, and so on, ending at 2000.
                plain->exec("BEGIN");
                bindMessage(insertMessage, stored, orderRowId);
                step(insertMessage);
                sqlite3_bind_double(updateOrder, 1, stored);
                sqlite3_bind_int64(updateOrder, 2, i + 1);
                sqlite3_bind_int64(updateOrder, 3, orderRowId);
                step(updateOrder);
                plain->exec("COMMIT");
            }
        });
    };
    // Per the file's heading, rounds settle on the processor time while the wall-clock time is
    // also printed.
    AlternatingRuns(QStringLiteral("AddMessages: %1 messages, one save each").arg(kAddedMessages).toStdString(),
        { { "add, wall-clock time", false }, { "add, processor time" } },
        { { "store", store }, { "plain sqlite3", sqlite } },
        // Even its processor time varies with the system's work for the writes: held to 3%.
        { .warmUpRounds = 1, .minRounds = 15, .precision = 0.03, .budgetSeconds = 60 })
        .run();
}

void openConversation()
{
    // Opened once, with the order looked up by its row id, so each round times only the fetch of
    // the messages.
    LocalStore store(corpus().path);
    const auto order = std::static_pointer_cast<HistroyList>(
        store.objectWithId(HistroyList::entityDescription(), corpus().conversationRowId));
    const auto ours = [&] {
        return AlternatingRuns::timed([&] {
            const auto messages = store.fetch<ChatMessage>(ChatMessage::conversationRequest(order));
            expect(messages.size() == kConversationMessages, "the store read a wrong number of messages");
        });
    };
    // Prepared once outside the timing, like the plain statement below, so each side times only
    // running its query.
    QtSqlReader reader(QString::fromStdString(kConversationSelect));
    const auto qtSql = [&] {
        return AlternatingRuns::timed([&] {
            expect(reader.read({ corpus().conversationRowId }) == size_t(kConversationMessages),
                "QtSql read a wrong number of messages");
        });
    };
    Plain plain(corpus().path);
    sqlite3_stmt* select = plain.prepared(kConversationSelect);
    const auto sqlite = [&] {
        return AlternatingRuns::timed([&] {
            std::vector<PlainMessage> messages;
            // Rebound every round; the reset after the loop lets the same statement run again.
            sqlite3_bind_int64(select, 1, corpus().conversationRowId);
            while (sqlite3_step(select) == SQLITE_ROW) {
                messages.push_back(
                    { sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2),
                        columnText(select, 3), columnText(select, 4), sqlite3_column_double(select, 5),
                        sqlite3_column_double(select, 6), sqlite3_column_double(select, 7),
                        sqlite3_column_int64(select, 8), sqlite3_column_int64(select, 9) != 0,
                        sqlite3_column_int64(select, 10) != 0, sqlite3_column_double(select, 11),
                        sqlite3_column_double(select, 12), sqlite3_column_int64(select, 13) });
            }
            sqlite3_reset(select);
            expect(messages.size() == size_t(kConversationMessages), "sqlite3 read a wrong number of messages");
        });
    };
    AlternatingRuns(QStringLiteral("OpenConversation: %1 messages").arg(kConversationMessages).toStdString(),
        { { "open" } }, { { "store", ours }, { "QtSql alone", qtSql }, { "plain sqlite3", sqlite } }, {})
        .run();
}

void listOrders()
{
    LocalStore store(corpus().path);
    // The store's own history request for kUid, timed alone; the store is opened once above.
    const auto ours = [&] {
        return AlternatingRuns::timed([&] {
            const auto orders = store.fetch<HistroyList>(HistroyList::historyRequest(kUid));
            expect(orders.size() == kListedOrders, "the store listed a wrong number of orders");
        });
    };
    QtSqlReader reader(QString::fromStdString(kOrdersSelect));
    const auto qtSql = [&] {
        return AlternatingRuns::timed([&] {
            expect(reader.read({ kUid, QStringLiteral("100000") }) == size_t(kListedOrders),
                "QtSql listed a wrong number of orders");
        });
    };
    Plain plain(corpus().path);
    sqlite3_stmt* select = plain.prepared(kOrdersSelect);
    // Column kinds in the store's order: t text, r real, i integer.
    static const char kinds[] = "ttttrrriiirrittttrrriitiit";
    const auto sqlite = [&] {
        return AlternatingRuns::timed([&] {
            std::vector<PlainOrder> orders;
            bindText(select, 1, "1001");
            bindText(select, 2, "100000");
            while (sqlite3_step(select) == SQLITE_ROW) {
                // Value-initialised so the array slots no column fills stay zero.
                PlainOrder order {};
                order.id = sqlite3_column_int64(select, 0);
                int texts = 0, reals = 0, integers = 0;
                // column + 1 because result column 0 is the id.
                for (int column = 0; column < 26; ++column) {
                    if (kinds[column] == 't')
                        order.texts[texts++] = columnText(select, column + 1);
                    else if (kinds[column] == 'r')
                        order.reals[reals++] = sqlite3_column_double(select, column + 1);
                    else
                        order.integers[integers++] = sqlite3_column_int64(select, column + 1);
                }
                orders.push_back(std::move(order));
            }
            sqlite3_reset(select);
            expect(orders.size() == size_t(kListedOrders), "sqlite3 listed a wrong number of orders");
        });
    };
    AlternatingRuns(QStringLiteral("ListOrders: %1 orders").arg(kListedOrders).toStdString(), { { "list" } },
        { { "store", ours }, { "QtSql alone", qtSql }, { "plain sqlite3", sqlite } }, {})
        .run();
}

void openStore()
{
    const auto ours = [] {
        return AlternatingRuns::timed([] {
            LocalStore store(corpus().path);
            expect(store.isAvailable(), "the store is unavailable");
        });
    };
    const auto sqlite = [] {
        return AlternatingRuns::timed([] {
            Plain plain(corpus().path);
            plain.exec("PRAGMA quick_check");
            plain.exec("PRAGMA user_version");
        });
    };
    AlternatingRuns("OpenStore", { { "open" } }, { { "store", ours }, { "plain sqlite3", sqlite } }, {}).run();
}

} // namespace

// The app's root, preferences and login are set before any case, so stores write into the
// temporary folder and the corpus orders match kUid.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Silences the store's info messages, which would otherwise print during timed rounds.
    QLoggingCategory::setFilterRules(QStringLiteral("lantu.store.info=false"));
    AppPaths::setRoot(workDir().path());
    UserDefaults defaults(workDir().path() + QStringLiteral("/preferences.plist"));
    UserDefaults::setStandardUserDefaults(&defaults);
    CnLoginInfo account;
    account.setUid(kUid);
    CnLoginInfo::setInstance(&account);

    const std::vector<std::pair<QString, void (*)()>> cases { { QStringLiteral("AddMessages"), addMessages },
        { QStringLiteral("OpenConversation"), openConversation }, { QStringLiteral("ListOrders"), listOrders },
        { QStringLiteral("OpenStore"), openStore } };
    // Any unknown name exits with status 2 before a case runs; known cases run in the list's order
    // whatever order they are named in, and a name given twice runs once.
    const QStringList chosen = app.arguments().mid(1);
    for (const QString& name : chosen) {
        if (std::none_of(cases.begin(), cases.end(), [&](const auto& known) { return known.first == name; })) {
            std::fprintf(stderr, "store_bench: no case %s\n", qPrintable(name));
            return 2;
        }
    }
    for (const auto& [name, run] : cases) {
        if (chosen.isEmpty() || chosen.contains(name))
            run();
    }

    // Cleared before the locals they point to are destroyed at the end of main.
    CnLoginInfo::setInstance(nullptr);
    UserDefaults::setStandardUserDefaults(nullptr);
    return 0;
}
