// What a search with many results costs before the list shows: decoding the broker's reply
// (small acknowledgement, ArrayCollection, typed ReaAccount records by traits reference).
#include "Decoder.h"
#include "Encoder.h"
#include "Messages.h"
#include "ReaAccount.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>

// Every allocation of the process is counted, Qt's containers included (they call malloc, not
// operator new), so that one decode's count can be read off. glibc lets the program's own
// malloc stand in for its own.
extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t count, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);

namespace {
std::atomic<long long> allocations{0};
std::atomic<long long> allocatedBytes{0};
// Plain loads and stores: no locked instruction in every allocation of the timed loops. The
// decode runs on one thread; a count lost to another thread would only be missing.
void count(std::size_t size)
{
    allocations.store(allocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    allocatedBytes.store(allocatedBytes.load(std::memory_order_relaxed) + (long long)size,
                         std::memory_order_relaxed);
}
} // namespace

void *malloc(std::size_t size)
{
    count(size);
    return __libc_malloc(size);
}
void *calloc(std::size_t n, std::size_t size)
{
    count(n * size);
    return __libc_calloc(n, size);
}
void *realloc(void *p, std::size_t size)
{
    count(size);
    return __libc_realloc(p, size);
}
}

namespace {

constexpr int RecordCount = 10000;

const char *const Streets[] = {"OAK GROVE RD", "MAIN ST", "CEDAR FORK DR", "PINE VALLEY LN",
                               "HOLLY SPRINGS RD"};

QByteArray brokerReply(int count)
{
    QList<amf::Value> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The broker's member order for this class (its hash order), as in its replies.
        records.append(amf::Value(std::make_shared<amf::Object>(
            QString::fromLatin1(ReaAccount::Alias),
            QList<amf::Member>{
                {"owner", QStringLiteral("OWNER %1, FIRST M").arg(i)},
                {"address", QStringLiteral("%1 %2").arg(100 + i).arg(Streets[i % 5])},
                {"pin", QStringLiteral("1703 %1 %2")
                            .arg(i % 100, 2, 10, QLatin1Char('0'))
                            .arg(i, 4, 10, QLatin1Char('0'))},
                {"pinExt", i % 7 ? amf::Value("000") : amf::Value::null()},
                {"county", "TARV"},
                {"reid", QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'))}})));
    }
    amf::messages::Acknowledgement ack;
    ack.body = amf::messages::arrayCollection(records);
    ack.correlationId = amf::messages::createMessageId();
    ack.clientId = amf::messages::createMessageId();
    ack.timestamp = 1766800000000.0;
    amf::Packet packet;
    packet.bodies.append({"/1/onResult", QString(), amf::messages::acknowledge(ack)});
    return amf::Encoder::encodePacket(packet);
}

// Decodes the reply and counts what it holds; the value tree is freed on return.
int decodeOnce(const QByteArray &reply, const amf::Decoder::Options &options, bool typed,
               QString *error)
{
    const auto result = amf::Decoder::decodePacket(reply, options);
    if (!result.ok()) {
        *error = result.error;
        return 0;
    }
    const QList<amf::Value> items = result.value.bodies[0].value["body"].list();
    int found = 0;
    for (const amf::Value &item : items) {
        if (typed) {
            const auto record = std::dynamic_pointer_cast<ReaAccount>(item.object()->instance());
            found += record && record->reid();
        } else {
            found += item.object() != nullptr;
        }
    }
    return found;
}

void decodeReply(benchmark::State &state, bool typed)
{
    ReaAccount::_initRemoteClassAlias();
    const QByteArray reply = brokerReply(RecordCount);
    amf::Decoder::Options options;
    options.createRecords = typed;
    QString error;
    const qint64 allocationsBefore = allocations.load();
    const qint64 bytesBefore = allocatedBytes.load();
    if (decodeOnce(reply, options, typed, &error) != RecordCount) {
        state.SkipWithError(error.isEmpty() ? "records missing" : qPrintable(error));
        return;
    }
    state.counters["allocs/record"] = double(allocations.load() - allocationsBefore) / RecordCount;
    state.counters["alloc_MiB"] = double(allocatedBytes.load() - bytesBefore) / (1024.0 * 1024.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeOnce(reply, options, typed, &error));
    state.SetBytesProcessed(int64_t(state.iterations()) * reply.size());
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations()) * RecordCount, benchmark::Counter::kIsRate);
    state.counters["reply_KiB"] = double(reply.size()) / 1024.0;
}

void BM_DecodeAccountsIntoRecords(benchmark::State &state)
{
    decodeReply(state, true);
}

void BM_DecodeAccountsUntyped(benchmark::State &state)
{
    decodeReply(state, false);
}

// The local county services encode such replies for every search.
void BM_EncodeAccounts(benchmark::State &state)
{
    const QByteArray reply = brokerReply(RecordCount);
    // The value tree with its members: records decoded straight keep none.
    amf::Decoder::Options untyped;
    untyped.createRecords = false;
    const auto decoded = amf::Decoder::decodePacket(reply, untyped);
    for (auto _ : state)
        benchmark::DoNotOptimize(amf::Encoder::encodePacket(decoded.value));
    state.SetBytesProcessed(int64_t(state.iterations()) * reply.size());
    state.counters["records/s"] =
        benchmark::Counter(double(state.iterations()) * RecordCount, benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_DecodeAccountsIntoRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAccountsUntyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAccounts)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
