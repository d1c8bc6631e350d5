// Feeds arbitrary bytes, cut into arbitrary writes and optionally behind a long run of filler, to the
// running app's hand-off socket as a later start (or any program of the user) would send them over a real
// local socket. Checks what the hand-off promises for each connection: the first line, trimmed, is handed
// on once when it is within the bound, nothing is handed on otherwise, and the connection is closed and
// released either way.
#include "platform/UrlHandOff.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>

using namespace lantu;

namespace {

// Event loop turns that a connection may take to close; a real one needs a handful.
constexpr int kMaxTurns = 100000;

struct HandOff
{
    QTemporaryDir dir;
    UrlHandOff handOff { dir.filePath(QStringLiteral("instance")) };
    QStringList received;

    HandOff()
    {
        check(dir.isValid() && handOff.listen());
        QObject::connect(&handOff, &UrlHandOff::received, &handOff, [this](const QString& url) { received << url; });
    }
};

HandOff* world = nullptr;

std::optional<QString> expected(const QByteArray& sent)
{
    const qsizetype end = sent.indexOf('\n');
    if (end < 0 || end > UrlHandOff::kMaxMessageBytes)
        return std::nullopt;
    return QString::fromUtf8(sent.left(end)).trimmed();
}

bool serverSocketsLeft()
{
    return !world->handOff.findChildren<QLocalSocket*>().isEmpty();
}

void turn()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    // Ends before the application, at the fuzzer's exit, and takes its temporary folder along.
    static HandOff instance;
    world = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // Filler before the bytes reaches past the bound, which no input of the fuzzer's length does.
    const qsizetype filler
        = input.ConsumeBool() ? input.ConsumeIntegralInRange<qsizetype>(0, UrlHandOff::kMaxMessageBytes + 16) : 0;
    world->received.clear();

    QLocalSocket client;
    client.connectToServer(world->handOff.serverName());
    check(client.waitForConnected(2000));
    QByteArray sent(filler, 'x');
    client.write(sent);
    while (input.remaining_bytes() > 0 && client.state() == QLocalSocket::ConnectedState) {
        const std::string piece = input.ConsumeRandomLengthString(512);
        client.write(piece.data(), qint64(piece.size()));
        sent.append(piece.data(), qsizetype(piece.size()));
        client.flush();
        turn();
    }
    client.disconnectFromServer();
    for (int turns = 0; (serverSocketsLeft() || client.state() != QLocalSocket::UnconnectedState); ++turns) {
        check(turns < kMaxTurns);
        turn();
    }

    const std::optional<QString> url = expected(sent);
    check(world->received.size() == (url ? 1 : 0));
    if (url)
        check(world->received.constFirst() == *url);
    return 0;
}
