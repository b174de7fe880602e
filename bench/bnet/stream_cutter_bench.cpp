// Cutting a chat stream of equal packets, fed in 1460-byte chunks as a TCP link delivers them.
#include <benchmark/benchmark.h>

#include <string>

#include "bnet/stream_cutter.h"

namespace {

std::string streamOf(std::size_t packetSize, std::size_t packets) {
    std::string packet(packetSize, 'x');
    packet[0] = '\xFF';
    packet[1] = '\x0F';
    packet[2] = static_cast<char>(packetSize & 0xFF);
    packet[3] = static_cast<char>(packetSize >> 8);
    std::string stream;
    for (std::size_t i = 0; i < packets; ++i) stream += packet;
    return stream;
}

void BM_CutStream(benchmark::State& state) {
    const auto packetSize = static_cast<std::size_t>(state.range(0));
    const std::string stream = streamOf(packetSize, (1 << 20) / packetSize);
    std::size_t cut = 0;
    quarvel::BnetStreamCutter cutter([&](std::string_view packet) { cut += packet.size(); });
    for (auto _ : state) {
        for (std::size_t at = 0; at < stream.size(); at += 1460) {
            benchmark::DoNotOptimize(cutter.feed(std::string_view(stream).substr(at, 1460)));
        }
    }
    benchmark::DoNotOptimize(cut);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_CutStream)->RangeMultiplier(4)->Range(4, 16384);

}  // namespace
