// What a search with many results costs before the list shows: decoding the broker's reply
// (small acknowledgement, ArrayCollection, typed ReaAccount records by traits reference).
#include "Decoder.h"
#include "Encoder.h"
#include "Messages.h"
#include "ReaAccount.h"

#include <benchmark/benchmark.h>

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

void decodeReply(benchmark::State &state, bool typed)
{
    ReaAccount::_initRemoteClassAlias();
    const QByteArray reply = brokerReply(RecordCount);
    amf::Decoder::Options options;
    options.createRecords = typed;
    for (auto _ : state) {
        const auto result = amf::Decoder::decodePacket(reply, options);
        if (!result.ok()) {
            state.SkipWithError(qPrintable(result.error));
            break;
        }
        const QList<amf::Value> items = result.value.bodies[0].value["body"].list();
        int found = 0;
        for (const amf::Value &item : items)
            found += typed ? bool(std::dynamic_pointer_cast<ReaAccount>(item.object()->instance))
                           : item.object() != nullptr;
        if (found != RecordCount) {
            state.SkipWithError("records missing");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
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
    const auto decoded = amf::Decoder::decodePacket(reply);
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
