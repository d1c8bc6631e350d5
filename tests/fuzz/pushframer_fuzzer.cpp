// Feeds arbitrary bytes, cut into arbitrary reads, through the push framer and checks every result
// against a byte-by-byte model: the same messages in the same order, the same tail, the bound kept,
// and a sink that stops the read ends it there.
#include "foundation/net/PushFramer.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstdint>
#include <fuzzer/FuzzedDataProvider.h>
#include <vector>

using namespace lantu;

namespace {

struct Model
{
    qsizetype limit;
    QByteArray tail;
    std::vector<QByteArray> messages;

    // Returns the result the framer must give for the same read.
    PushFramer::Result feed(const QByteArray& bytes, size_t stopAfter)
    {
        for (char byte : bytes) {
            if (byte != PushFramer::kTerminator) {
                tail.append(byte);
                continue;
            }
            messages.push_back(tail);
            tail.clear();
            if (messages.size() == stopAfter)
                return PushFramer::Result::Stopped;
        }
        if (tail.size() > limit) {
            tail.clear();
            return PushFramer::Result::Overflow;
        }
        return PushFramer::Result::Ok;
    }
};

void checkRoundTrip(const QByteArray& message)
{
    check(PushFramer::canFrame(message));
    PushFramer framer;
    std::vector<QByteArray> out;
    framer.feed(PushFramer::frame(message), [&](const QByteArray& m) {
        out.push_back(m);
        return true;
    });
    check(out.size() == 1 && out.front() == message && framer.pending().isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const qsizetype limit
        = input.ConsumeBool() ? input.ConsumeIntegralInRange<qsizetype>(0, 64) : PushFramer::kDefaultLimit;
    // 0 never stops; otherwise the sink refuses the n-th message of the whole run.
    const size_t stopAfter = input.ConsumeIntegralInRange<size_t>(0, 8);

    PushFramer framer(limit);
    Model model { limit, {}, {} };
    std::vector<QByteArray> delivered;
    while (input.remaining_bytes() > 0) {
        const size_t readSize = input.ConsumeIntegralInRange<size_t>(0, 300);
        const std::vector<char> read = input.ConsumeBytes<char>(readSize);
        const QByteArray bytes(read.data(), static_cast<qsizetype>(read.size()));

        const auto result = framer.feed(bytes, [&](const QByteArray& message) {
            delivered.push_back(message);
            return delivered.size() != stopAfter;
        });
        const auto expected = model.feed(bytes, stopAfter);
        check(result == expected);
        if (result == PushFramer::Result::Stopped) {
            // The connection is gone; the next one starts clean.
            framer.reset();
            model.tail.clear();
        }
        check(delivered == model.messages);
        check(framer.pending() == model.tail);
        check(framer.pending().size() <= limit);
    }
    for (const QByteArray& message : delivered)
        checkRoundTrip(message);
    return 0;
}
