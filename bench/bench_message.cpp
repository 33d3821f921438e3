// Throughput of the "M2" byte form: one typical object record of about twenty
// fields, and a reply carrying a batch of 1,000 such records in STD_OBJS.
//
// The reader's goals: the batch unflattened natively within READ_VS_COPY times
// a plain copy of the same bytes into the same records (the least any reader
// that hands out records does, measured in the same run, so that the goal
// means the same on every machine), and under Wine within 1.5 times the
// native time. The native run prints the first as a SUMMARY line; every run
// prints its fastest batch read, which tools/bench.sh takes from the native
// and the Windows build run in turn for the second.
//   bench_message [--once] [benchmark options]
// --once runs every case for one iteration, so CI keeps the program working.
#include "base/message.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The most the reader may take in times the plain copy (the former 1,000 MB/s
// against the copy's 10,000 MB/s on the machine that goal was set on, at a
// quiet moment).
double const READ_VS_COPY = 10;

unsigned int const BATCH = 1000;

// A table row as the device sends it: ids and counters, flags, names and
// comments, an address, a counter pair and a short list.
kx::message makeRecord(unsigned int id) {
    kx::message r;
    r.setU32(kx::STD_ID, id);
    r.setU32(kx::STD_NEXTID, id + 1);
    for (unsigned int k = 1; k <= 7; ++k)
        r.setU32(kx::u32_id(k), id * 131 + k * 100000);
    r.setBool(kx::bool_id(0x10), id % 2 == 0);
    r.setBool(kx::bool_id(0x11), true);
    r.setBool(kx::bool_id(0x12), false);
    r.setString(kx::string_id(0x20), "ether1-uplink");
    r.setString(kx::string_id(0x21), "default");
    r.setString(kx::STD_DESCR, "link to the distribution switch in rack 4");
    r.setString(kx::string_id(0x22), "bridge-local");
    r.setU64(kx::u64_id(0x30), 0x123456789ull * id);
    r.setU64(kx::u64_id(0x31), 987654321ull * id);
    kx::addr6 a(0x0100a8c0u + (id << 24));
    r.setAddr6(kx::addr6_id(0x40), a);
    r.setU32Array(kx::u32_array_id(0x50), {1, 2, 3, 4});
    r.setRaw(kx::raw_id(0x60), {0x00, 0x0c, 0x42, 0x11, 0x22, 0x33});
    return r;
}

kx::message makeBatch() {
    kx::message reply;
    reply.setU32Array(kx::SYS_TO, {0, 7});
    reply.setU32Array(kx::SYS_FROM, {13, 4});
    reply.setU32(kx::SYS_TYPE, kx::TYPE_REPLY);
    reply.setU32(kx::SYS_STATUS, kx::STATUS_OK);
    reply.setU32(kx::SYS_REQID, 42);
    reply.setU32(kx::STD_GETALLID, BATCH);
    vector<vector<unsigned char>>& objs = reply.editMessageArray(kx::STD_OBJS);
    for (unsigned int i = 0; i < BATCH; ++i) {
        vector<unsigned char> form;
        makeRecord(i).flatten(form);
        objs.push_back(form);
    }
    return reply;
}

void BM_RecordFlatten(benchmark::State& state) {
    kx::message record = makeRecord(7);
    vector<unsigned char> out;
    for (auto _ : state) {
        record.flatten(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
}

void BM_RecordUnflatten(benchmark::State& state) {
    vector<unsigned char> form;
    makeRecord(7).flatten(form);
    for (auto _ : state) {
        kx::message m(form);
        benchmark::DoNotOptimize(m.getU32(kx::STD_ID));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * (int64_t)form.size());
}

// The writer's side of a batch: each record flattened into STD_OBJS, then
// the reply itself.
void BM_BatchFlatten(benchmark::State& state) {
    vector<kx::message> records;
    for (unsigned int i = 0; i < BATCH; ++i)
        records.push_back(makeRecord(i));
    vector<unsigned char> out;
    for (auto _ : state) {
        kx::message reply;
        reply.setU32(kx::SYS_REQID, 42);
        vector<vector<unsigned char>>& objs = reply.editMessageArray(kx::STD_OBJS);
        objs.reserve(BATCH);
        for (unsigned int i = 0; i < BATCH; ++i) {
            objs.push_back(vector<unsigned char>());
            records[i].flatten(objs.back());
        }
        reply.flatten(out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetBytesProcessed(state.iterations() * (int64_t)out.size());
}

// The reader's side: the reply, then every record out of STD_OBJS, as an
// object map takes a batch in.
void BM_BatchUnflatten(benchmark::State& state) {
    vector<unsigned char> form;
    makeBatch().flatten(form);
    for (auto _ : state) {
        kx::message reply(form);
        vector<vector<unsigned char>> const& objs = reply.getMessageArrayRef(kx::STD_OBJS);
        unsigned int sum = 0;
        for (unsigned int i = 0; i < objs.size(); ++i) {
            kx::message record(objs[i]);
            sum += record.getU32(kx::STD_ID);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetBytesProcessed(state.iterations() * (int64_t)form.size());
}

// Where each record's bytes lie in the batch's byte form.
std::vector<std::pair<size_t, size_t>> recordSpans(vector<unsigned char> const& form) {
    std::vector<std::pair<size_t, size_t>> spans;
    kx::message reply(form);
    vector<vector<unsigned char>> const& objs = reply.getMessageArrayRef(kx::STD_OBJS);
    unsigned char const* at = form.data();
    unsigned char const* end = form.data() + form.size();
    for (unsigned int i = 0; i < objs.size(); ++i) {
        at = std::search(at, end, objs[i].data(), objs[i].data() + objs[i].size());
        spans.push_back(std::make_pair(size_t(at - form.data()), size_t(objs[i].size())));
        at += objs[i].size();
    }
    return spans;
}

// The reference for the reader: the batch's bytes copied, then each record's
// bytes copied out into a record of its own, with no field read.
void BM_BatchCopy(benchmark::State& state) {
    vector<unsigned char> form;
    makeBatch().flatten(form);
    std::vector<std::pair<size_t, size_t>> const spans = recordSpans(form);
    for (auto _ : state) {
        std::vector<unsigned char> whole(form.data(), form.data() + form.size());
        std::vector<std::vector<unsigned char>> records;
        records.reserve(spans.size());
        unsigned int sum = 0;
        for (std::pair<size_t, size_t> const& span : spans) {
            records.emplace_back(whole.data() + span.first,
                                 whole.data() + span.first + span.second);
            sum += records.back()[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * BATCH);
    state.SetBytesProcessed(state.iterations() * (int64_t)form.size());
}

BENCHMARK(BM_RecordFlatten);
BENCHMARK(BM_RecordUnflatten);
BENCHMARK(BM_BatchFlatten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchUnflatten)->Unit(benchmark::kMicrosecond)->Repetitions(5);
BENCHMARK(BM_BatchCopy)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Shows every run as the console does, and keeps the fastest batch read and
// the fastest plain copy.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    GoalReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(std::vector<Run> const& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (Run const& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes == run.counters.end())
                continue;
            if (run.benchmark_name().find("BM_BatchUnflatten") == 0)
                bestMbps = std::max(bestMbps, bytes->second.value / 1e6);
            else if (run.benchmark_name().find("BM_BatchCopy") == 0)
                bestCopyMbps = std::max(bestCopyMbps, bytes->second.value / 1e6);
        }
    }
    double bestMbps = 0;
    double bestCopyMbps = 0;
};

void summary(char const* name, double ours, double reference, double ratio, char const* goal,
             bool met) {
    printf("SUMMARY\t%s\t%.0f MB/s\t%.0f MB/s\t%.2fx\t%s\t%s\n", name, ours, reference, ratio, goal,
           met ? "met" : "missed");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    std::string const once = "--benchmark_min_time=0";
    for (int i = 0; i < argc; ++i) {
        if (!strcmp(argv[i], "--once"))
            args.push_back(const_cast<char*>(once.c_str()));
        else
            args.push_back(argv[i]);
    }
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double ours = reporter.bestMbps;
    if (ours <= 0)
        return 0; // the batch read was filtered out
    printf("batch read: best %.0f MB/s\n", ours);
    if (reporter.bestCopyMbps > 0)
        summary("message reader (batch of 1,000 records, time vs plain copy)", ours,
                reporter.bestCopyMbps, reporter.bestCopyMbps / ours, "<= 10.00x",
                reporter.bestCopyMbps / ours <= READ_VS_COPY);
    return 0;
}
