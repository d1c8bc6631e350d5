// The store's costs beside the same statements through the plain sqlite3 library: adding messages one
// save at a time as the app does, opening a long conversation, listing a long history and opening the
// store file. The two reads also run through QtSql alone, every value read once into a row of QVariants and
// nothing built from them: the least any store on QtSql pays. Prints each one's ratio to plain sqlite3 at the end.

#include "app/StoreOperations.h"
#include "app/store/ChatMessage.h"
#include "app/store/HistroyList.h"
#include "app/store/LocalStore.h"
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
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

using namespace lantu;

namespace {

const QString kUid = QStringLiteral("1001");
constexpr int kAddedMessages = 10000;
constexpr int kConversationMessages = 5000;
constexpr int kListedOrders = 2000;

QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

QString freshPath(const char* name)
{
    static int counter = 0;
    const QString folder = workDir().path() + QStringLiteral("/%1-%2").arg(QLatin1String(name)).arg(++counter);
    QDir().mkpath(folder);
    return folder + QStringLiteral("/data.sqlite");
}

double now()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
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
        for (auto& [sql, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    void exec(const char* sql)
    {
        sqlite3_stmt* statement = prepared(sql);
        while (sqlite3_step(statement) == SQLITE_ROW) { }
        sqlite3_reset(statement);
    }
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

const char* const kOrderColumns = "\"orderid\", \"userid\", \"from\", \"to\", \"orderdate\", \"lastmodifydate\", "
                                  "\"stime\", \"isdated\", \"pininfo\", \"tips\", \"lat\", \"lng\", \"paytype\", "
                                  "\"driverid\", \"drivermobile\", \"drivername\", \"taxino\", \"driverlevel\", "
                                  "\"driverlevelup\", \"integrity\", \"acceptNum\", \"goodNum\", \"promInfo\", "
                                  "\"unread\", \"comment\", \"evaluateReamrk\"";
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

std::string placeholders(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += i ? ", ?" : "?";
    return text;
}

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
    qint64 conversationRowId = 0;
};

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
            const std::string orderId = std::to_string(800000 + i);
            bindOrder(insertOrder, orderId.c_str(), 1700000000.0 + i, i % 3);
            step(insertOrder);
        }
        made.conversationRowId = plain.lastInsertId();
        sqlite3_stmt* insertMessage = plain.prepared(
            sqlText({ "INSERT INTO \"ChatMessage\" (", kMessageColumns, ") VALUES (", placeholders(13), ")" }));
        for (int i = 0; i < kConversationMessages; ++i) {
            bindMessage(insertMessage, 1700000000.0 + i, made.conversationRowId);
            step(insertMessage);
        }
        plain.exec("COMMIT");
        return made;
    }();
    return corpus;
}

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

struct PlainOrder
{
    sqlite3_int64 id;
    std::string texts[10];
    double reals[10];
    sqlite3_int64 integers[8];
};

std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? std::string(text, size_t(sqlite3_column_bytes(statement, column))) : std::string();
}

void BM_AddMessages_Store(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto operations = std::make_unique<StoreOperations>(freshPath("add-store"));
        auto order = operations->addNewHistroyItemPassengerId(QStringLiteral("900001"), kUid);
        order->setDriverid(QStringLiteral("d1"));
        operations->managedObjectContext()->save();
        state.ResumeTiming();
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
        state.PauseTiming();
        order.reset();
        operations.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAddedMessages);
}

void BM_AddMessages_Sqlite(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshPath("add-sqlite");
        {
            LocalStore store(path);
        }
        auto plain = std::make_unique<Plain>(path);
        sqlite3_stmt* insertOrder = plain->prepared(
            sqlText({ "INSERT INTO \"HistroyList\" (", kOrderColumns, ") VALUES (", placeholders(26), ")" }));
        bindOrder(insertOrder, "900001", now(), 0);
        step(insertOrder);
        const sqlite3_int64 orderRowId = plain->lastInsertId();
        sqlite3_stmt* insertMessage = plain->prepared(
            sqlText({ "INSERT INTO \"ChatMessage\" (", kMessageColumns, ") VALUES (", placeholders(13), ")" }));
        // What the store writes of the order for each received message: its activity time and unread count.
        sqlite3_stmt* updateOrder
            = plain->prepared("UPDATE \"HistroyList\" SET \"lastmodifydate\" = ?, \"unread\" = ? WHERE \"id\" = ?");
        state.ResumeTiming();
        for (int i = 0; i < kAddedMessages; ++i) {
            const double stored = now();
            plain->exec("BEGIN");
            bindMessage(insertMessage, stored, orderRowId);
            step(insertMessage);
            sqlite3_bind_double(updateOrder, 1, stored);
            sqlite3_bind_int64(updateOrder, 2, i + 1);
            sqlite3_bind_int64(updateOrder, 3, orderRowId);
            step(updateOrder);
            plain->exec("COMMIT");
        }
        state.PauseTiming();
        plain.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kAddedMessages);
}

void BM_OpenConversation_Store(benchmark::State& state)
{
    LocalStore store(corpus().path);
    const auto order = std::static_pointer_cast<HistroyList>(
        store.objectWithId(HistroyList::entityDescription(), corpus().conversationRowId));
    for (auto _ : state) {
        const auto messages = store.fetch<ChatMessage>(ChatMessage::conversationRequest(order));
        if (messages.size() != kConversationMessages)
            state.SkipWithError("wrong number of messages");
        benchmark::DoNotOptimize(messages.last()->sortdate());
    }
}

void BM_OpenConversation_Sqlite(benchmark::State& state)
{
    Plain plain(corpus().path);
    sqlite3_stmt* select = plain.prepared(sqlText({ "SELECT \"id\", ", kMessageColumns,
        " FROM \"ChatMessage\" WHERE \"histroyitem\" = ? ORDER BY \"sortdate\" ASC, \"id\" ASC" }));
    for (auto _ : state) {
        std::vector<PlainMessage> messages;
        sqlite3_bind_int64(select, 1, corpus().conversationRowId);
        while (sqlite3_step(select) == SQLITE_ROW) {
            messages.push_back({ sqlite3_column_int64(select, 0), sqlite3_column_int64(select, 1),
                sqlite3_column_int64(select, 2), columnText(select, 3), columnText(select, 4),
                sqlite3_column_double(select, 5), sqlite3_column_double(select, 6), sqlite3_column_double(select, 7),
                sqlite3_column_int64(select, 8), sqlite3_column_int64(select, 9) != 0,
                sqlite3_column_int64(select, 10) != 0, sqlite3_column_double(select, 11),
                sqlite3_column_double(select, 12), sqlite3_column_int64(select, 13) });
        }
        sqlite3_reset(select);
        if (messages.size() != size_t(kConversationMessages))
            state.SkipWithError("wrong number of messages");
        benchmark::DoNotOptimize(messages.back().sortdate);
    }
}

void BM_ListOrders_Store(benchmark::State& state)
{
    LocalStore store(corpus().path);
    for (auto _ : state) {
        const auto orders = store.fetch<HistroyList>(HistroyList::historyRequest(kUid));
        if (orders.size() != kListedOrders)
            state.SkipWithError("wrong number of orders");
        benchmark::DoNotOptimize(orders.first()->lastmodifydate());
    }
}

void BM_ListOrders_Sqlite(benchmark::State& state)
{
    Plain plain(corpus().path);
    sqlite3_stmt* select = plain.prepared(sqlText({ "SELECT \"id\", ", kOrderColumns,
        " FROM \"HistroyList\" WHERE \"userid\" = ? AND \"orderid\" IS NOT ? AND \"driverid\" IS NOT NULL "
        "ORDER BY \"lastmodifydate\" DESC, \"id\" ASC" }));
    // Column kinds in the store's order: t text, r real, i integer.
    static const char kinds[] = "ttttrrriiirrittttrrriitiit";
    for (auto _ : state) {
        std::vector<PlainOrder> orders;
        bindText(select, 1, "1001");
        bindText(select, 2, "100000");
        while (sqlite3_step(select) == SQLITE_ROW) {
            PlainOrder order {};
            order.id = sqlite3_column_int64(select, 0);
            int texts = 0, reals = 0, integers = 0;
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
        if (orders.size() != size_t(kListedOrders))
            state.SkipWithError("wrong number of orders");
        benchmark::DoNotOptimize(orders.front().reals[1]);
    }
}

// Every row's values through QtSql alone, as the store's driver gives them.
void readThroughQtSql(benchmark::State& state, const QString& sql, const QVariantList& bindings, int expectedRows)
{
    const QString connection = QStringLiteral("qtsql-floor");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(corpus().path);
        db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(sql);
        for (auto _ : state) {
            for (qsizetype i = 0; i < bindings.size(); ++i)
                query.bindValue(int(i), bindings[i]);
            query.exec();
            const int columns = query.record().count();
            std::vector<std::vector<QVariant>> rows;
            while (query.next()) {
                std::vector<QVariant> row(static_cast<size_t>(columns));
                for (int column = 0; column < columns; ++column)
                    row[size_t(column)] = query.value(column);
                rows.push_back(std::move(row));
            }
            query.finish();
            if (rows.size() != size_t(expectedRows))
                state.SkipWithError("wrong number of rows");
            benchmark::DoNotOptimize(rows.back().back());
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

void BM_OpenConversation_QtSql(benchmark::State& state)
{
    readThroughQtSql(state,
        QString::fromStdString(sqlText({ "SELECT \"id\", ", kMessageColumns,
            " FROM \"ChatMessage\" WHERE \"histroyitem\" = ? ORDER BY \"sortdate\" ASC, \"id\" ASC" })),
        { corpus().conversationRowId }, kConversationMessages);
}

void BM_ListOrders_QtSql(benchmark::State& state)
{
    readThroughQtSql(state,
        QString::fromStdString(sqlText({ "SELECT \"id\", ", kOrderColumns,
            " FROM \"HistroyList\" WHERE \"userid\" = ? AND \"orderid\" IS NOT ? AND \"driverid\" IS NOT NULL "
            "ORDER BY \"lastmodifydate\" DESC, \"id\" ASC" })),
        { kUid, QStringLiteral("100000") }, kListedOrders);
}

void BM_OpenStore_Store(benchmark::State& state)
{
    for (auto _ : state) {
        LocalStore store(corpus().path);
        if (!store.isAvailable())
            state.SkipWithError("store unavailable");
    }
}

void BM_OpenStore_Sqlite(benchmark::State& state)
{
    for (auto _ : state) {
        Plain plain(corpus().path);
        plain.exec("PRAGMA quick_check");
        plain.exec("PRAGMA user_version");
    }
}

// Prints the usual table, then each store benchmark's time over its plain twin's: wall-clock time, and
// processor time, which leaves out waiting for the disk. Medians over the repetitions when there are some.
class RatioReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median)
                continue;
            std::string family = run.run_name.function_name;
            Times& times = m_times[family];
            if (times.fromMedian && !median)
                continue;
            times = { run.real_accumulated_time / double(run.iterations),
                run.cpu_accumulated_time / double(run.iterations), median };
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        printRatios("store / plain sqlite3", "_Store", "store");
        printRatios("QtSql alone / plain sqlite3", "_QtSql", "qtsql");
    }

private:
    void printRatios(const char* title, const std::string& suffix, const char* label) const
    {
        std::printf("\n%s (ms per iteration):\n", title);
        std::printf("  %-18s %5s %-5s %10s %7s   %4s %-5s %10s %7s\n", "", "wall", label, "wall plain", "ratio", "cpu",
            label, "cpu plain", "ratio");
        for (const auto& [name, measured] : m_times) {
            const size_t at = name.find(suffix);
            if (at == std::string::npos)
                continue;
            const auto plain = m_times.find(name.substr(0, at) + "_Sqlite");
            if (plain == m_times.end() || plain->second.real <= 0 || plain->second.cpu <= 0)
                continue;
            std::printf("  %-18s %10.3f %10.3f %6.2fx   %10.3f %10.3f %6.2fx\n", name.substr(3, at - 3).c_str(),
                measured.real * 1e3, plain->second.real * 1e3, measured.real / plain->second.real, measured.cpu * 1e3,
                plain->second.cpu * 1e3, measured.cpu / plain->second.cpu);
        }
    }

    struct Times
    {
        double real = 0;
        double cpu = 0;
        bool fromMedian = false;
    };
    std::map<std::string, Times> m_times;
};

} // namespace

BENCHMARK(BM_AddMessages_Store)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_AddMessages_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(3);
BENCHMARK(BM_OpenConversation_Store)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenConversation_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListOrders_Store)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListOrders_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenConversation_QtSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListOrders_QtSql)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenStore_Store)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OpenStore_Sqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("lantu.store.info=false"));
    AppPaths::setRoot(workDir().path());
    UserDefaults defaults(workDir().path() + QStringLiteral("/preferences.plist"));
    UserDefaults::setStandardUserDefaults(&defaults);
    CnLoginInfo account;
    account.setUid(kUid);
    CnLoginInfo::setInstance(&account);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    CnLoginInfo::setInstance(nullptr);
    UserDefaults::setStandardUserDefaults(nullptr);
    return 0;
}
