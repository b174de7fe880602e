// Speed of the version check (bytes per second over 10 MB of generated game files), the double password
// hash and one NLS logon's maths.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

#include "keyhash/keyhash_library.h"

namespace {

namespace fs = std::filesystem;
using namespace quarvel::keyhash;

// Three files of 5, 3 and 2 MB (odd sizes, so the padding path runs too), written once per run.
class GameFiles {
  public:
    GameFiles() {
        std::string pattern = (fs::temp_directory_path() / "keyhash-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        const std::array<std::size_t, 3> sizes = {5'000'003, 3'000'001, 2'485'757};
        for (std::size_t f = 0; f < 3; ++f) {
            std::vector<char> bytes(sizes[f]);
            std::uint32_t x = 0x12345678u + static_cast<std::uint32_t>(f);
            for (char& b : bytes) {
                x = x * 1664525u + 1013904223u;
                b = static_cast<char>(x >> 24);
            }
            paths_[f] = dir_ / ("file" + std::to_string(f + 1));
            std::ofstream(paths_[f], std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            total_ += sizes[f];
        }
    }
    ~GameFiles() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const std::array<fs::path, 3>& paths() const { return paths_; }
    std::size_t totalBytes() const { return total_; }

  private:
    fs::path dir_;
    std::array<fs::path, 3> paths_;
    std::size_t total_ = 0;
};

const GameFiles& gameFiles() {
    static const GameFiles files;
    return files;
}

void runCheckRevision(benchmark::State& state, const char* formula) {
    const GameFiles& files = gameFiles();
    const auto& p = files.paths();
    const MpqArchive archive = extractMPQNumber("ver-IX86-1.mpq");
    for (auto _ : state) {
        std::uint32_t checksum = 0;
        if (checkRevisionFlat(formula, p[0], p[1], p[2], archive, checksum) <= 0)
            state.SkipWithError("failed");
        benchmark::DoNotOptimize(checksum);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * files.totalBytes()));
}

void BM_CheckRevisionFlat(benchmark::State& state) {
    runCheckRevision(state, "A=3845581634 B=880823580 C=1363937103 4 A=A-S B=B-C C=C-A A=A-B");
}
BENCHMARK(BM_CheckRevisionFlat)->Unit(benchmark::kMillisecond);

// A formula outside the usual shape, interpreted operation by operation.
void BM_CheckRevisionFlatUncommonFormula(benchmark::State& state) {
    runCheckRevision(state, "A=3845581634 B=880823580 C=1363937103 4 A=S-A B=B-C C=C-A A=A-B");
}
BENCHMARK(BM_CheckRevisionFlatUncommonFormula)->Unit(benchmark::kMillisecond);

void BM_DoubleHashPassword(benchmark::State& state) {
    std::uint32_t token = 0;
    for (auto _ : state) benchmark::DoNotOptimize(doubleHashPassword("Secret123!", ++token, 0xDEADBEEF));
}
BENCHMARK(BM_DoubleHashPassword);

void BM_NlsLogon(benchmark::State& state) {
    KeyHashLibrary lib;
    std::array<std::uint8_t, 32> salt, serverKey, a;
    std::array<std::uint8_t, 20> m1;
    salt.fill(0x5A);
    serverKey.fill(0x33);
    for (auto _ : state) {
        const int handle = lib.nls_init("TestUser", "Password1");
        if (!lib.nls_get_A(handle, a) || !lib.nls_get_M1(handle, m1, serverKey, salt))
            state.SkipWithError("failed");
        lib.nls_free(handle);
        benchmark::DoNotOptimize(m1);
    }
}
BENCHMARK(BM_NlsLogon)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
