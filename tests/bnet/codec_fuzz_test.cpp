// Random input with fixed seeds: nothing may crash, hang or read outside the data (run it under the
// sanitizers).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "bnet/hex_dump.h"
#include "bnet/packet.h"
#include "bnet/stream_cutter.h"

namespace quarvel {
namespace {

// Each of the count bytes is drawn on its own from 0 to 255 and stored as a char, so a count of
// zero gives an empty string.
std::string randomBytes(std::mt19937& rng, std::size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(rng));
    return bytes;
}

// Mostly well-formed packets so the cutter gets past the first header, with some garbage mixed in.
std::string randomStream(std::mt19937& rng) {
    std::string stream;
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<std::size_t> bodySize(0, 300);
    for (int i = 0; i < 50; ++i) {
        std::size_t size = bodySize(rng);
        // Roughly one draw in ten adds a run of raw bytes with no header, which can make the
        // cutter read a length from garbage.
        if (kind(rng) == 0) {
            stream += randomBytes(rng, size);
            continue;
        }
        // The length field counts the four header bytes too. For example, a body of 300 gives 304
        // (0x130), written low byte 0x30 first and then 0x01.
        std::size_t length = size + 4;
        stream += '\xFF';
        // The id is the loop index, so the ids run from 0 to 49.
        stream += static_cast<char>(i);
        stream += static_cast<char>(length & 0xFF);
        stream += static_cast<char>(length >> 8);
        stream += randomBytes(rng, size);
    }
    return stream;
}

TEST(CodecFuzzTest, CutterTakesRandomChunks) {
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<std::size_t> chunkSize(0, 700);
    for (int round = 0; round < 200; ++round) {
        std::size_t handedOn = 0;
        // Every packet the cutter hands on must be at least a header long and exactly as long as
        // its own length field says. The sizes are summed to check that no byte is lost.
        BnetStreamCutter cutter([&](std::string_view packet) {
            ASSERT_GE(packet.size(), 4u);
            std::size_t length = static_cast<uint8_t>(packet[2]) | static_cast<uint8_t>(packet[3]) << 8;
            ASSERT_EQ(packet.size(), length);
            handedOn += packet.size();
        });
        const std::string stream = randomStream(rng);
        std::size_t fed = 0;
        bool broken = false;
        for (std::size_t at = 0; at < stream.size() && !broken;) {
            // A chunk size of 0 gives an empty chunk. `at` does not move then, and the loop draws
            // a new size.
            std::string_view chunk = std::string_view(stream).substr(at, chunkSize(rng));
            at += chunk.size();
            fed += chunk.size();
            broken = cutter.feed(chunk) == CutOutcome::Broken;
        }
        // Once the cutter reports Broken it must hold nothing back. Otherwise every byte fed is
        // either handed on or still buffered.
        if (broken) {
            EXPECT_EQ(cutter.buffered(), 0u);
        } else {
            EXPECT_EQ(handedOn + cutter.buffered(), fed);
        }
    }
}

TEST(CodecFuzzTest, RandomReadsStayInsideThePacket) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> op(0, 7);
    std::uniform_int_distribution<std::size_t> size(0, 64);
    for (int round = 0; round < 2000; ++round) {
        Packet p(randomBytes(rng, size(rng)));
        // Even rounds throw PacketOverflowError on an overrun, and odd rounds do not throw, so
        // both modes meet the same kinds of reads.
        p.SetRaiseOverflowErrors(round % 2 == 0);
        for (int step = 0; step < 40; ++step) {
            const std::size_t before = p.Position();
            try {
                switch (op(rng)) {
                    case 0:
                        (void)p.GetByte();
                        break;
                    case 1:
                        (void)p.GetWORD();
                        break;
                    case 2:
                        (void)p.GetDWORD();
                        break;
                    case 3:
                        (void)p.GetString();
                        break;
                    case 4:
                        (void)p.GetFixedString(size(rng));
                        break;
                    case 5:
                        (void)p.GetStringArray(p.GetByte());
                        break;
                    case 6:
                        p.Skip(size(rng) % 8);
                        break;
                    default:
                        (void)HexDump(p.GetFixedString(size(rng)));
                        break;
                }
            } catch (const PacketOverflowError&) {
                // An overflow may only throw when raising was switched on for this round.
                ASSERT_TRUE(p.RaiseOverflowErrors());
            }
            // No read, failed or not, may move the position backwards.
            ASSERT_GE(p.Position(), before);
        }
    }
}

}  // namespace
}  // namespace quarvel
