// Throughput of the "M2" byte form: one typical object record of about twenty
// fields, and a reply carrying a batch of 1,000 such records in STD_OBJS.
#include "base/message.h"

#include <benchmark/benchmark.h>

namespace {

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

BENCHMARK(BM_RecordFlatten);
BENCHMARK(BM_RecordUnflatten);
BENCHMARK(BM_BatchFlatten)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchUnflatten)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
